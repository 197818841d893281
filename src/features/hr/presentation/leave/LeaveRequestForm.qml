import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The leave screen's side form: an active employee, a type, the two days and a reason;
// saved locally as a pending request. A fresh form each time the panel opens.
Item {
    id: form
    objectName: "leaveRequestForm"
    signal notice(string text, string kind)
    signal saved()
    implicitWidth: 380
    implicitHeight: column.implicitHeight + 40

    LeaveFormController {
        id: ctl
        onNotice: (text, kind) => form.notice(text, kind)
        onSaved: form.saved()
    }

    readonly property var types: [
        { code: "casual", label: qsTr("ui_hr.leave.type_casual") },
        { code: "sick", label: qsTr("ui_hr.leave.type_sick") },
        { code: "annual", label: qsTr("ui_hr.leave.type_annual") },
        { code: "maternity", label: qsTr("ui_hr.leave.type_maternity") },
        { code: "unpaid", label: qsTr("auto.leave_without_pay") }
    ]

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 14
            Text { text: qsTr("auto.leave_application"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            ProgressBar { Layout.fillWidth: true; indeterminate: true; visible: !ctl.employeesReady }
            ElidedComboBox {
                id: employeeBox
                objectName: "leaveEmployee"
                Layout.fillWidth: true
                visible: ctl.employeesReady
                model: ctl.employees
                textRole: "name"
                valueRole: "id"
                // The box shows the form's employee, also when its list is replaced (a
                // switch of language words the names again): a new list makes the box take
                // its first entry by the control's own rule, while the form keeps its pick.
                readonly property int chosen: ctl.employees.findIndex(e => e.id === ctl.employeeId)
                currentIndex: chosen
                onModelChanged: currentIndex = Qt.binding(() => chosen)
                displayText: currentIndex < 0 ? qsTr("ui_hr.common.employee") : currentText
                onActivated: ctl.employeeId = currentValue
            }
            ElidedComboBox {
                objectName: "leaveType"
                Layout.fillWidth: true
                model: form.types
                textRole: "label"
                valueRole: "code"
                Component.onCompleted: currentIndex = 0
                onActivated: ctl.leaveType = currentValue
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                IconTextButton {
                    objectName: "leaveStart"
                    Layout.fillWidth: true
                    outlined: true
                    iconName: "event"
                    text: Fmt.localiseDigits(ctl.startLabel)
                    onClicked: {
                        picker.forStart = true
                        picker.minimumDate = new Date(2020, 0, 1)
                        picker.maximumDate = new Date(2030, 0, 1)
                        picker.selectedDate = ctl.startDate
                        picker.open()
                    }
                }
                IconTextButton {
                    objectName: "leaveEnd"
                    Layout.fillWidth: true
                    outlined: true
                    iconName: "event"
                    text: Fmt.localiseDigits(ctl.endLabel)
                    onClicked: {
                        picker.forStart = false
                        picker.minimumDate = ctl.startDate
                        picker.maximumDate = new Date(2030, 0, 1)
                        picker.selectedDate = ctl.endDate
                        picker.open()
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "leaveDayCount"
                text: I18n.fill(ctl.dayCount === 1 ? qsTr("ui_hr.leave.total_days_one") : qsTr("ui_hr.leave.total_days"), { days: Fmt.count(ctl.dayCount) })
                font.bold: true
                font.pixelSize: AppTheme.bodyLargeSize
                color: AppColors.primary
            }
            TextArea {
                id: reason
                objectName: "leaveReason"
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("ui_hr.leave.reason")
                font.pixelSize: AppTheme.fieldSize
                onTextChanged: if (text.length > TextLimits.note) remove(TextLimits.note, text.length)
            }
            Button {
                objectName: "submitLeave"
                Layout.fillWidth: true
                highlighted: true
                enabled: ctl.canSubmit
                text: ctl.busy ? "" : qsTr("auto.submit_the_application")
                BusyIndicator { anchors.centerIn: parent; width: 20; height: 20; running: ctl.busy; visible: ctl.busy }
                onClicked: ctl.submit(reason.text)
            }
        }
    }

    DatePickerDialog {
        id: picker
        property bool forStart: true
        onPicked: (value) => forStart ? ctl.pickStart(value) : ctl.pickEnd(value)
    }
}
