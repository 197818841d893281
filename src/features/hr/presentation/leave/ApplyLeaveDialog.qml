import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The user's own application for leave, sent to the server at once; the page reloads
// with the new balances when it is taken. A failure keeps the dialog and its inputs.
TitledDialog {
    id: dialog
    objectName: "applyLeaveDialog"
    signal notice(string text, string kind)
    property string employeeId: ""
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 96 : 480, 480)
    title: qsTr("auto.apply_for_leave")

    function openFor(id) {
        employeeId = id
        formLoader.active = false
        formLoader.active = true
        open()
    }

    readonly property var types: ["annual", "sick", "casual", "maternity", "unpaid"]

    Loader {
        id: formLoader
        width: parent.width
        sourceComponent: ColumnLayout {
            id: form
            spacing: 12
            ApplyLeaveController {
                id: ctl
                employeeId: dialog.employeeId
                onNotice: (text, kind) => dialog.notice(text, kind)
                onSaved: dialog.close()
            }
            Text { text: qsTr("auto.leave_type"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            ElidedComboBox {
                objectName: "applyLeaveType"
                Layout.fillWidth: true
                model: dialog.types.map(t => ({ code: t, label: qsTr("ui_hr.labels.leave_" + t) }))
                textRole: "label"
                valueRole: "code"
                Component.onCompleted: currentIndex = 0
                onActivated: ctl.leaveType = currentValue
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: [{ start: true, label: qsTr("auto.start_date") }, { start: false, label: qsTr("auto.end_date") }]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 4
                        Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        IconTextButton {
                            objectName: modelData.start ? "applyStart" : "applyEnd"
                            Layout.fillWidth: true
                            outlined: true
                            tone: AppColors.foreground
                            iconName: "event"
                            text: modelData.start ? ctl.startLabel : ctl.endLabel
                            onClicked: {
                                const now = Fmt.today()
                                picker.forStart = modelData.start
                                picker.minimumDate = new Date(now.getTime() - 30 * 86400000)
                                picker.maximumDate = new Date(now.getTime() + 365 * 86400000)
                                picker.selectedDate = modelData.start ? ctl.startDate : ctl.endDate
                                picker.open()
                            }
                        }
                    }
                }
            }
            TextArea {
                id: reason
                objectName: "applyReason"
                Layout.fillWidth: true
                Layout.preferredHeight: 64
                wrapMode: TextEdit.Wrap
                placeholderText: qsTr("auto.reason_optional")
                font.pixelSize: AppTheme.fieldSize
                onTextChanged: if (text.length > TextLimits.note) remove(TextLimits.note, text.length)
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button { flat: true; text: qsTr("auto.canceled"); onClicked: dialog.close() }
                Button {
                    objectName: "applySubmit"
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? "" : qsTr("auto.submit")
                    BusyIndicator { anchors.centerIn: parent; width: 20; height: 20; running: ctl.busy; visible: ctl.busy }
                    onClicked: ctl.submit(reason.text)
                }
            }
            DatePickerDialog {
                id: picker
                property bool forStart: true
                onPicked: (value) => forStart ? ctl.pickStart(value) : ctl.pickEnd(value)
            }
        }
    }
}
