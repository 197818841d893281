import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Leaving: whether the employee has left, the termination as of a chosen last working
// day (online; "hr.employee.manage"), and the server's final settlement, read only.
AppCard {
    id: root
    objectName: "leavingCard"
    property var employee: ({})
    property date chosenDay: Fmt.today()
    function showSettlement() { ctl.openSettlement(); settlement.open() }
    function startTerminate() { dayPicker.selectedDate = Fmt.today(); dayPicker.open() }

    LeavingController {
        id: ctl
        remoteId: root.employee.remoteId || ""
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        Text { text: qsTr("ui_hr.profile.separation"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: root.employee.terminated ? I18n.fill(qsTr("ui_hr.profile.terminated_on"), { date: root.employee.terminatedOn || "—" })
                                           : qsTr("ui_hr.profile.settlement_hint")
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        RowLayout {
            spacing: 8
            Button {
                objectName: "settlementButton"
                text: qsTr("ui_hr.profile.final_settlement")
                font.pixelSize: AppTheme.labelSize
                onClicked: root.showSettlement()
            }
            PermissionGate {
                permission: "hr.employee.manage"
                visible: !root.employee.terminated && allowed
                Button {
                    objectName: "terminateButton"
                    flat: true
                    enabled: !ctl.busy
                    text: qsTr("ui_hr.profile.separation")
                    font.pixelSize: AppTheme.labelSize
                    Material.foreground: AppColors.destructive
                    onClicked: root.startTerminate()
                }
            }
        }
    }

    DatePickerDialog {
        id: dayPicker
        objectName: "lastDayPicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(Date.now() + 365 * 86400000)
        onPicked: (value) => { root.chosenDay = value; confirm.open() }
    }

    TitledDialog {
        id: confirm
        objectName: "terminateDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 440
        title: qsTr("ui_hr.profile.terminate_title")
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("ui_hr.profile.terminate_body"), { name: root.employee.displayName || "", date: Fmt.date(root.chosenDay) })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.no"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "confirmTerminate"; flat: true; text: qsTr("ui_hr.common.yes"); Material.foreground: AppColors.destructive; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.terminate(root.chosenDay)
    }

    DesktopSheet {
        id: settlement
        objectName: "settlementSheet"
        preferredWidth: 520
        onClosed: ctl.closeSettlement()
        ColumnLayout {
            width: parent.width
            implicitWidth: 480
            spacing: 8
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.settlement.state === "loading"; running: visible }
            Text {
                textFormat: Text.PlainText
                visible: ctl.settlement.state === "failed"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: ctl.settlement.error || ""
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            ColumnLayout {
                visible: ctl.settlement.state === "ready"
                Layout.fillWidth: true
                spacing: 8
                Text { text: qsTr("ui_hr.profile.final_settlement"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                LayoutRepeater {
                    model: ctl.settlement.lines || []
                    RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                        Text { textFormat: Text.PlainText; text: modelData.amount; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                RowLayout {
                    Layout.fillWidth: true
                    Text { Layout.fillWidth: true; text: qsTr("ui_hr.profile.total_payable"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; objectName: "netPayable"; text: ctl.settlement.net || ""; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.primary }
                }
                Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.profile.not_paid_note"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            }
        }
    }
}
