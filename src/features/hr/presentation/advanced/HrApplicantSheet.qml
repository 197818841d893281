import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new job applicant: name, phone, position, expected salary and a note. Saved
// locally as "applied", then queued.
HrSheetFrame {
    id: sheet
    objectName: "hrApplicantSheet"
    signal notice(string text, string kind)
    sheetTitle: qsTr("ui_hr.advanced_sheets.applicant_title")
    footnote: qsTr("ui_hr.advanced_sheets.applicant_footnote")
    canSave: name.text.trim().length > 0 && position.text.trim().length > 0
    saving: ctl.busy
    onSave: ctl.saveApplicant(name.text, phone.text, position.text, salary.text, note.text)

    function openNew() {
        name.text = ""; phone.text = ""; position.text = ""; salary.text = ""; note.text = ""
        open()
    }

    HrAdvancedSheetController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    RowLayout {
        Layout.fillWidth: true
        TextField { id: name; font.pixelSize: AppTheme.fieldSize; objectName: "applicantName"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.advanced_sheets.name") }
        TextField { id: phone; font.pixelSize: AppTheme.fieldSize; objectName: "applicantPhone"; Layout.fillWidth: true; maximumLength: TextLimits.phone; inputMethodHints: Qt.ImhDialableCharactersOnly; placeholderText: qsTr("ui_hr.advanced_sheets.phone") }
    }
    RowLayout {
        Layout.fillWidth: true
        TextField { id: position; font.pixelSize: AppTheme.fieldSize; objectName: "applicantPosition"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.advanced_sheets.position") }
        ColumnLayout {
            Layout.fillWidth: true
            TextField { id: salary; font.pixelSize: AppTheme.fieldSize; objectName: "applicantSalary"; Layout.fillWidth: true; maximumLength: 16; inputMethodHints: Qt.ImhFormattedNumbersOnly; placeholderText: qsTr("ui_hr.advanced_sheets.expected_salary"); onTextChanged: Fmt.showTypedDigits(salary) }
            Text { textFormat: Text.PlainText; visible: !!ctl.fieldErrors.salary; text: ctl.fieldErrors.salary || ""; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        }
    }
    TextArea { id: note; font.pixelSize: AppTheme.fieldSize; objectName: "applicantNote"; Layout.fillWidth: true; Layout.preferredHeight: 56; wrapMode: TextEdit.Wrap; placeholderText: qsTr("ui_hr.advanced_sheets.note"); onTextChanged: if (text.length > TextLimits.note) remove(TextLimits.note, text.length) }
}
