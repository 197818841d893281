import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The fields the new-employee form and the edit dialog share, in their sections. The
// controller (AddEmployeeController or EditEmployeeController) gives the departments,
// the gross and the reasons under the fields; `values()` gives what the form holds.
ColumnLayout {
    id: root
    property var controller: null
    // The edit dialog offers "—" (no department) and shows the field once the list has
    // loaded; the new-employee form has no "—" and no field without a department.
    property bool editing: false
    property bool showJoinDate: !editing
    property date joinDate: Fmt.today()
    property real departmentId: 0
    property string employmentType: "permanent"
    property string bankingMethod: ""
    readonly property var errors: controller ? controller.fieldErrors : ({})
    readonly property var departmentList: controller ? controller.departments : []
    readonly property var departmentChoices: editing ? [{ value: 0, label: "—" }].concat(departmentList) : departmentList
    readonly property bool departmentShown: !!controller && controller.departmentsReady && (editing || departmentList.length > 0)
    readonly property var types: [{ code: "permanent", label: qsTr("auto.permanent") }, { code: "contract", label: qsTr("auto.contract") },
                                  { code: "part_time", label: qsTr("auto.part_time") }, { code: "intern", label: qsTr("auto.intern") }]
    readonly property var methods: [{ code: "", label: qsTr("auto.no") }, { code: "bkash", label: "bKash" }, { code: "nagad", label: "Nagad" }, { code: "rocket", label: "Rocket" }]
    spacing: 10

    function fill(v) {
        fullName.text = v.fullName || ""
        fullNameBn.text = v.fullNameBn || ""
        nid.text = v.nid || ""
        mobile.text = v.mobile || ""
        email.text = v.email || ""
        designation.text = v.designation || ""
        basic.text = v.basic || ""
        houseRent.text = v.houseRent || ""
        medical.text = v.medical || ""
        transport.text = v.transport || ""
        bankAccount.text = v.bankAccount || ""
        bankingNo.text = v.mobileBankingNo || ""
        departmentId = v.departmentId || 0
        employmentType = v.employmentType || "permanent"
        bankingMethod = v.mobileBankingMethod || ""
    }
    // The national ID is a code: shown in the page's digits, handed on in Latin ones.
    function values() {
        return { fullName: fullName.text, fullNameBn: fullNameBn.text, nid: Fmt.latinDigits(nid.text), mobile: mobile.text, email: email.text,
                 designation: designation.text, basic: basic.text, houseRent: houseRent.text, medical: medical.text,
                 transport: transport.text, bankAccount: bankAccount.text, mobileBankingNo: bankingNo.text,
                 departmentId: departmentId, employmentType: employmentType, mobileBankingMethod: bankingMethod, joinDate: joinDate }
    }

    component Heading: Text { textFormat: Text.PlainText; Layout.topMargin: 6; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.primary }
    component Field: ColumnLayout {
        id: fieldBox
        property alias text: input.text
        property alias label: input.placeholderText
        property alias hints: input.inputMethodHints
        property alias maxLength: input.maximumLength
        property string errorKey: ""
        readonly property string error: root.errors[errorKey] || ""
        Layout.fillWidth: true
        spacing: 2
        // The label stays above the field once it holds a value.
        Text { textFormat: Text.PlainText; text: input.placeholderText; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight; Layout.fillWidth: true }
        TextField {
            id: input
            objectName: fieldBox.objectName + "Input"
            Layout.fillWidth: true
            maximumLength: TextLimits.name
            font.pixelSize: AppTheme.fieldSize
        }
        Text { textFormat: Text.PlainText; visible: fieldBox.error.length > 0; Layout.fillWidth: true; wrapMode: Text.Wrap; text: fieldBox.error; font.pixelSize: AppTheme.captionSize; color: AppColors.destructive }
    }
    component Choice: ColumnLayout {
        id: choice
        property alias label: caption.text
        property var options: []
        property int chosen: -1
        signal picked(int index)
        Layout.fillWidth: true
        spacing: 2
        Text { id: caption; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        ElidedComboBox {
            objectName: choice.objectName + "Box"
            Layout.fillWidth: true
            textRole: "label"
            model: choice.options
            currentIndex: choice.chosen
            onActivated: (i) => choice.picked(i)
        }
    }

    Heading { visible: !root.editing; text: qsTr("ui_hr.add_employee.personal_info") }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Field { id: fullName; objectName: "fullName"; label: qsTr("ui_hr.add_employee.full_name"); errorKey: "fullName" }
        Field { id: fullNameBn; objectName: "fullNameBn"; label: qsTr("auto.name_bengali") }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Field { id: nid; objectName: "nid"; label: qsTr("ui_hr.add_employee.nid"); hints: Qt.ImhDigitsOnly; maxLength: TextLimits.code; onTextChanged: Fmt.showTypedDigits(nid) }
        Field { id: mobile; objectName: "mobile"; label: root.editing ? qsTr("ui_hr.profile.mobile") : qsTr("ui_hr.add_employee.mobile"); hints: Qt.ImhDialableCharactersOnly; maxLength: TextLimits.phone }
    }
    Field { id: email; objectName: "email"; label: qsTr("ui_hr.add_employee.email"); hints: Qt.ImhEmailCharactersOnly; maxLength: TextLimits.email }

    Heading { visible: !root.editing; text: qsTr("ui_hr.add_employee.job_info") }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Choice {
            objectName: "departmentChoice"
            visible: root.departmentShown
            label: qsTr("ui_hr.add_employee.department")
            options: root.departmentChoices
            chosen: {
                for (let i = 0; i < root.departmentChoices.length; ++i)
                    if (root.departmentChoices[i].value === root.departmentId)
                        return i
                return root.editing ? 0 : -1
            }
            onPicked: (i) => root.departmentId = root.departmentChoices[i].value
        }
        Field { id: designation; objectName: "designation"; label: qsTr("ui_hr.add_employee.designation") }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Choice {
            objectName: "typeChoice"
            label: qsTr("ui_hr.profile.type")
            options: root.types
            chosen: Math.max(0, root.types.findIndex(t => t.code === root.employmentType))
            onPicked: (i) => root.employmentType = root.types[i].code
        }
        ColumnLayout {
            visible: root.showJoinDate
            Layout.fillWidth: true
            spacing: 2
            Text { text: qsTr("ui_hr.add_employee.join_date"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            Button {
                objectName: "joinDateButton"
                Layout.fillWidth: true
                flat: true
                text: Fmt.date(root.joinDate)
                font.pixelSize: AppTheme.fieldSize
                onClicked: { joinPicker.selectedDate = root.joinDate; joinPicker.open() }
            }
        }
    }

    Heading { text: qsTr("ui_hr.add_employee.salary_structure") }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Field { id: basic; objectName: "basic"; label: qsTr("ui_hr.advanced_sheets.basic"); hints: Qt.ImhFormattedNumbersOnly; maxLength: TextLimits.number; errorKey: "basic"; onTextChanged: Fmt.showTypedDigits(basic) }
        Field { id: houseRent; objectName: "houseRent"; label: qsTr("ui_hr.add_employee.house_rent"); hints: Qt.ImhFormattedNumbersOnly; maxLength: TextLimits.number; errorKey: "houseRent"; onTextChanged: Fmt.showTypedDigits(houseRent) }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Field { id: medical; objectName: "medical"; label: qsTr("ui_hr.add_employee.medical"); hints: Qt.ImhFormattedNumbersOnly; maxLength: TextLimits.number; errorKey: "medical"; onTextChanged: Fmt.showTypedDigits(medical) }
        Field { id: transport; objectName: "transport"; label: qsTr("ui_hr.labels.transport"); hints: Qt.ImhFormattedNumbersOnly; maxLength: TextLimits.number; errorKey: "transport"; onTextChanged: Fmt.showTypedDigits(transport) }
    }
    Rectangle {
        objectName: "grossBox"
        Layout.fillWidth: true
        implicitHeight: 56
        radius: 8
        color: Qt.alpha(AppColors.primary, 0.08)
        RowLayout {
            anchors.fill: parent
            anchors.margins: 12
            Text { Layout.fillWidth: true; text: qsTr("auto.gross_monthly_salary"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                objectName: "grossValue"
                text: root.controller ? root.controller.gross(basic.text, houseRent.text, medical.text, transport.text) : ""
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.primary
            }
        }
    }

    Heading { text: qsTr("ui_hr.add_employee.payment_info") }
    Field { id: bankAccount; objectName: "bankAccount"; label: qsTr("ui_hr.add_employee.bank_account"); maxLength: TextLimits.code }
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Choice {
            objectName: "bankingChoice"
            label: root.editing ? qsTr("ui_hr.labels.mobile_banking") : qsTr("ui_hr.add_employee.mobile_banking")
            options: root.methods
            chosen: Math.max(0, root.methods.findIndex(m => m.code === root.bankingMethod))
            onPicked: (i) => root.bankingMethod = root.methods[i].code
        }
        Field { id: bankingNo; objectName: "bankingNo"; visible: root.bankingMethod.length > 0; label: qsTr("ui_hr.add_employee.mobile_banking_no"); hints: Qt.ImhDialableCharactersOnly; maxLength: TextLimits.phone }
    }

    DatePickerDialog {
        id: joinPicker
        minimumDate: new Date(2000, 0, 1)
        maximumDate: Fmt.today()
        onPicked: (value) => root.joinDate = value
    }
}
