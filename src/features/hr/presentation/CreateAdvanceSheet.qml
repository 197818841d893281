import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The advance issue sheet: one employee (the HR employee picker), the amount, the date,
// an optional instalment, the payment source and a note. The issue is an online write
// of the advances screen's controller, which keeps the sheet open and busy until the
// server answered; a tap outside or Escape closes it otherwise.
TitledDialog {
    id: sheet
    objectName: "advanceIssueSheet"
    property AdvanceListController controller: null
    property var employee: null // the picker's employee map, or null
    property date date: Fmt.today()
    property string method: "cash"
    readonly property bool busy: controller !== null && controller.busy
    readonly property bool canSave: controller !== null && !busy && employee !== null
                                    && controller.canSave(employee, amount.text)

    function openFresh() {
        employee = null; date = Fmt.today(); method = "cash"; methodBox.currentIndex = 0
        amount.text = ""; instalment.text = ""; note.text = ""
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 520
    title: qsTr("ui_hr.create_advance.title")
    closePolicy: busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)

    DatePickerDialog {
        id: datePicker
        minimumDate: new Date(2020, 0, 1)
        maximumDate: Fmt.tomorrow()
        onPicked: (d) => sheet.date = d
    }

    ColumnLayout {
        width: 480
        spacing: 8
        EmployeeField {
            id: employeeField
            objectName: "advanceEmployee"
            Layout.fillWidth: true
            label: qsTr("ui_hr.create_advance.employee")
            value: sheet.employee
            onChanged: (e) => sheet.employee = e
        }
        RowLayout {
            Layout.fillWidth: true
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: amount; objectName: "advanceAmount"; Layout.fillWidth: true; onTextChanged: Fmt.showTypedDigits(amount); placeholderText: qsTr("ui_hr.create_advance.amount"); inputMethodHints: Qt.ImhFormattedNumbersOnly }
            Button { Layout.fillWidth: true; flat: true; text: qsTr("ui_hr.create_advance.date") + ": " + Fmt.date(sheet.date); onClicked: { datePicker.selectedDate = sheet.date; datePicker.open() } }
        }
        Text { textFormat: Text.PlainText; visible: HrPayText.typedAmountError(amount.text).length > 0; text: HrPayText.typedAmountError(amount.text); font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
        TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: instalment; objectName: "advanceInstalment"; Layout.fillWidth: true; onTextChanged: Fmt.showTypedDigits(instalment); placeholderText: qsTr("ui_hr.create_advance.instalment"); inputMethodHints: Qt.ImhFormattedNumbersOnly }
        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.create_advance.instalment_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        Label { text: qsTr("auto.payment_source") }
        ComboBox { font.pixelSize: AppTheme.fieldSize; id: methodBox; Layout.fillWidth: true; model: HrPayText.methods("advance"); textRole: "label"; valueRole: "code"; onActivated: sheet.method = currentValue }
        TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.note; id: note; objectName: "advanceNote"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.create_advance.note") }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoCol.implicitHeight + 20
            radius: 8
            color: Qt.alpha(AppColors.primary, 0.08)
            Column {
                id: infoCol
                anchors.fill: parent
                anchors.margins: 10
                spacing: 4
                Text { width: parent.width; wrapMode: Text.Wrap; text: qsTr("ui_hr.create_advance.not_expense"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                Text { width: parent.width; wrapMode: Text.Wrap; text: qsTr("ui_hr.create_advance.needs_internet"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: !sheet.busy && !!sheet.employee && HrPayText.heldWrite("hr.advance.issue:" + sheet.employee.remoteId)
            wrapMode: Text.Wrap
            text: qsTr("ui_hr.payroll.in_doubt")
            font.pixelSize: AppTheme.smallSize
            color: AppColors.warning
        }
        Button {
            objectName: "advanceSubmit"
            Layout.fillWidth: true
            highlighted: true
            enabled: sheet.canSave
            text: sheet.busy ? qsTr("ui_hr.common.saving") : qsTr("ui_hr.create_advance.submit")
            onClicked: sheet.controller.issue(sheet.employee, amount.text, sheet.date, instalment.text, sheet.method, note.text)
        }
    }
}
