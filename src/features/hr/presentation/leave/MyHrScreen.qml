import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The signed-in user's own HR record from the server: this month's attendance, leave
// balances, recent payslips, and an application for leave.
Page {
    id: page
    objectName: "myHrScreen"
    background: Rectangle { color: AppColors.canvas }

    MyHrController { id: ctl }

    SkeletonList { anchors.fill: parent; anchors.margins: 24; rowCount: 8; visible: ctl.loading }
    Text {
        objectName: "myHrNotLinked"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: ctl.failed
        text: qsTr("auto.my_hr_not_linked")
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: AppTheme.bodyLargeSize
        color: AppColors.mutedForeground
    }

    ScrollView {
        anchors.fill: parent
        visible: !ctl.loading && !ctl.failed
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            x: Math.max(24, (parent.width - width) / 2)
            y: 24
            width: Math.min(parent.width - 48, 960)
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { textFormat: Text.PlainText; text: ctl.name; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; visible: ctl.designation.length > 0; text: ctl.designation; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                }
                RefreshAction { refresh: function () { ctl.refresh() } }
                IconTextButton {
                    objectName: "applyForLeave"
                    highlighted: true
                    iconName: "add"
                    text: qsTr("auto.apply_for_leave")
                    onClicked: applyDialog.openFor(ctl.employeeId)
                }
            }
            Text { text: qsTr("auto.this_months_attendance"); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.primary }
            Flow {
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: ctl.attendance
                    delegate: Rectangle {
                        required property var modelData
                        width: 120
                        height: 64
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: Fmt.count(modelData.count); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                LayoutRepeater {
                    model: [
                        { heading: qsTr("auto.leave_balance"), rows: ctl.balances, empty: qsTr("auto.no_leave_data"), balances: true },
                        { heading: qsTr("auto.recent_payslips"), rows: ctl.payslips, empty: qsTr("auto.no_payslips_yet"), balances: false }
                    ]
                    delegate: ColumnLayout {
                        id: panel
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 8
                        Text { textFormat: Text.PlainText; text: panel.modelData.heading; font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.primary }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: lines.implicitHeight + 16
                            radius: AppTheme.cardRadius
                            color: AppColors.card
                            border.color: AppColors.border
                            ColumnLayout {
                                id: lines
                                x: 12
                                y: 8
                                width: parent.width - 24
                                spacing: 0
                                Text { textFormat: Text.PlainText; visible: panel.modelData.rows.length === 0; text: panel.modelData.empty; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground; Layout.topMargin: 8; Layout.bottomMargin: 8 }
                                LayoutRepeater {
                                    model: panel.modelData.rows
                                    delegate: RowLayout {
                                        required property var modelData
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: lines.width
                                        Layout.topMargin: 6
                                        Layout.bottomMargin: 6
                                        ColumnLayout {
                                            spacing: 1
                                            Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(modelData.title); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                            Text {
                                                textFormat: Text.PlainText
                                                visible: panel.modelData.balances ? modelData.accrued : true
                                                text: panel.modelData.balances ? qsTr("auto.leave_accrued") : modelData.status
                                                font.pixelSize: AppTheme.smallSize
                                                color: AppColors.mutedForeground
                                            }
                                        }
                                        Item { Layout.fillWidth: true }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: panel.modelData.balances ? Fmt.localiseDigits(modelData.figure) : Fmt.money(modelData.net)
                                            font.bold: true
                                            font.pixelSize: AppTheme.bodySize
                                            color: panel.modelData.balances ? (modelData.left ? AppColors.success : AppColors.destructive) : AppColors.foreground
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ApplyLeaveDialog {
        id: applyDialog
        onNotice: (text, kind) => snack.show(text, kind)
    }

    SnackBarHost { id: snack }
}
