import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new training record of an employee the server knows: name, provider, date,
// duration, cost and status. Saved locally, then queued.
HrSheetFrame {
    id: sheet
    objectName: "hrTrainingSheet"
    signal notice(string text, string kind)
    property var employee: null // the picker's employee map
    property date trainingDate: Fmt.today()
    property alias employeeField: employeeField
    sheetTitle: qsTr("ui_hr.advanced_sheets.training_title")
    canSave: !!employee && !!employee.remoteId && title_.text.trim().length > 0
    saving: ctl.busy
    onSave: ctl.saveTraining(employee, title_.text, provider.text, trainingDate, duration.text, cost.text, status.currentValue || "planned")

    function openNew() {
        employee = null; trainingDate = Fmt.today()
        title_.text = ""; provider.text = ""; duration.text = ""; cost.text = ""; status.currentIndex = 0
        open()
    }

    HrAdvancedSheetController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    EmployeeField {
        id: employeeField
        objectName: "trainingEmployee"
        Layout.fillWidth: true
        label: qsTr("ui_hr.advanced_sheets.employee")
        value: sheet.employee
        onChanged: (e) => sheet.employee = e
    }
    TextField { id: title_; font.pixelSize: AppTheme.fieldSize; objectName: "trainingName"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.advanced_sheets.training_name") }
    RowLayout {
        Layout.fillWidth: true
        TextField { id: provider; font.pixelSize: AppTheme.fieldSize; objectName: "trainingProvider"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.advanced_sheets.provider") }
        IconTextButton {
            objectName: "trainingDate"
            Layout.fillWidth: true
            outlined: true
            tone: AppColors.foreground
            iconName: "event"
            text: qsTr("ui_hr.advanced_sheets.date") + ": " + Fmt.date(sheet.trainingDate)
            onClicked: {
                picker.minimumDate = new Date(2020, 0, 1)
                picker.maximumDate = new Date(2100, 0, 1)
                picker.selectedDate = sheet.trainingDate
                picker.open()
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            TextField { id: duration; font.pixelSize: AppTheme.fieldSize; objectName: "trainingDuration"; Layout.fillWidth: true; maximumLength: 8; inputMethodHints: Qt.ImhFormattedNumbersOnly; placeholderText: qsTr("ui_hr.advanced_sheets.duration"); onTextChanged: Fmt.showTypedDigits(duration) }
            Text { textFormat: Text.PlainText; visible: !!ctl.fieldErrors.duration; text: ctl.fieldErrors.duration || ""; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        }
        ColumnLayout {
            Layout.fillWidth: true
            TextField { id: cost; font.pixelSize: AppTheme.fieldSize; objectName: "trainingCost"; Layout.fillWidth: true; maximumLength: 16; inputMethodHints: Qt.ImhFormattedNumbersOnly; placeholderText: qsTr("ui_hr.advanced_sheets.cost"); onTextChanged: Fmt.showTypedDigits(cost) }
            Text { textFormat: Text.PlainText; visible: !!ctl.fieldErrors.cost; text: ctl.fieldErrors.cost || ""; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        }
    }
    Text { text: qsTr("ui_hr.advanced_sheets.status"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    ElidedComboBox {
        id: status
        objectName: "trainingStatus"
        Layout.fillWidth: true
        model: [{ code: "planned", label: qsTr("ui_hr.labels.training_planned") }, { code: "completed", label: qsTr("ui_hr.labels.training_completed") },
                { code: "cancelled", label: qsTr("ui_hr.labels.training_cancelled") }]
        textRole: "label"
        valueRole: "code"
        Component.onCompleted: currentIndex = 0
    }
    DatePickerDialog {
        id: picker
        onPicked: (value) => sheet.trainingDate = value
    }
}
