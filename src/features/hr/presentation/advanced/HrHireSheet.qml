import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The hire of an applicant the server knows, online: basic salary, join date and
// designation. The server makes the employee; the applicant here turns "hired".
HrSheetFrame {
    id: sheet
    objectName: "hrHireSheet"
    signal notice(string text, string kind)
    property var applicant: ({})
    property date joinDate: Fmt.today()
    sheetTitle: I18n.fill(qsTr("ui_hr.advanced_sheets.hire_title"), { name: applicant.name || "" })
    saveLabel: qsTr("ui_hr.advanced_sheets.hire_save")
    footnote: qsTr("ui_hr.advanced_sheets.hire_footnote")
    canSave: ctl.salaryAccepted(basic.text)
    saving: ctl.busy
    onSave: ctl.hire(applicant.id, applicant.name || "", basic.text, designation.text, joinDate)

    function openFor(a) {
        applicant = a
        ctl.pickApplicant(a.id)
        joinDate = Fmt.today()
        basic.text = ctl.wholeSalary(a.expectedSalary)
        designation.text = a.position || ""
        open()
    }

    HrAdvancedSheetController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    RowLayout {
        Layout.fillWidth: true
        TextField { id: basic; font.pixelSize: AppTheme.fieldSize; objectName: "hireBasic"; Layout.fillWidth: true; maximumLength: 16; inputMethodHints: Qt.ImhFormattedNumbersOnly; placeholderText: qsTr("ui_hr.advanced_sheets.basic"); onTextChanged: Fmt.showTypedDigits(basic) }
        IconTextButton {
            objectName: "hireJoinDate"
            Layout.fillWidth: true
            outlined: true
            tone: AppColors.foreground
            iconName: "event"
            text: qsTr("ui_hr.advanced_sheets.join_date") + ": " + Fmt.date(sheet.joinDate)
            onClicked: {
                picker.minimumDate = new Date(2020, 0, 1)
                picker.maximumDate = new Date(2100, 0, 1)
                picker.selectedDate = sheet.joinDate
                picker.open()
            }
        }
    }
    TextField { id: designation; font.pixelSize: AppTheme.fieldSize; objectName: "hireDesignation"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.add_employee.designation") }
    DatePickerDialog {
        id: picker
        onPicked: (value) => sheet.joinDate = value
    }
}
