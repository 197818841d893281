import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One employee's overview, a column of cards: identity, service book with documents,
// and, once the server knows the employee, leave balances, this month's attendance,
// advances, salary history, reviews, training, the app login and leaving. The cards
// read; the writes are the edit dialog, the service book, the unlink and leaving.
Page {
    id: page
    objectName: "employeeProfileScreen"
    property var employeeId: 0
    background: Rectangle { color: AppColors.canvas }

    EmployeeProfileController {
        id: ctl
        employeeId: page.employeeId
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    readonly property var emp: ctl.employee
    function openEdit() { editDialog.openFor(page.employeeId) }
    function openServiceBookForm() { bookCard.edit() }
    function openSettlement() { leavingCard.showSettlement() }
    function openTerminate() { leavingCard.startTerminate() }
    readonly property bool synced: !!emp.synced

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.emp.displayName || ""; font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
            Button {
                objectName: "editEmployeeButton"
                flat: true
                text: qsTr("auto.edit")
                font.pixelSize: AppTheme.labelSize
                onClicked: page.openEdit()
            }
        }
    }

    component CardTitle: Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
    component Muted: Text { textFormat: Text.PlainText; Layout.fillWidth: true; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.Wrap }
    component KeyValue: RowLayout {
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        spacing: 8
        Text { textFormat: Text.PlainText; Layout.preferredWidth: 150; text: parent.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.value; font.pixelSize: AppTheme.smallSize; font.weight: Font.DemiBold; color: AppColors.foreground; wrapMode: Text.Wrap }
    }
    // A server value's card: a placeholder bar while loading, the HR error text on failure.
    component FetchCard: AppCard {
        id: fc
        property string title: ""
        property var card: ({})
        default property alias body: bodyHolder.data
        property alias trailing: trailingHolder.data
        readonly property bool ready: card.state === "ready"
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                CardTitle { Layout.fillWidth: true; text: fc.title }
                Item { id: trailingHolder; implicitWidth: childrenRect.width; implicitHeight: childrenRect.height }
            }
            SkeletonBox { visible: fc.card.state === "loading"; Layout.fillWidth: true; implicitHeight: 14 }
            Muted { visible: fc.card.state === "failed"; text: fc.card.error || "" }
            ColumnLayout { id: bodyHolder; visible: fc.ready; Layout.fillWidth: true; spacing: 6 }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            AppCard {
                objectName: "identityCard"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.emp.displayName || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
                        StatusBadge { label: page.emp.statusLabel || ""; tone: page.emp.status === "active" ? AppColors.success : AppColors.mutedForeground }
                    }
                    LayoutRepeater {
                        model: page.emp.identity || []
                        KeyValue { required property var modelData; label: modelData.label; value: modelData.value }
                    }
                }
            }

            ServiceBookCard { id: bookCard; Layout.fillWidth: true; employee: page.emp }

            AppCard {
                objectName: "notSyncedNotice"
                visible: !page.synced
                Layout.fillWidth: true
                RowLayout {
                    width: parent.width
                    spacing: 8
                    MaterialIcon { name: "cloud_upload"; size: 18; color: AppColors.mutedForeground }
                    Muted { text: qsTr("ui_hr.profile.not_synced") }
                }
            }

            ColumnLayout {
                objectName: "serverCards"
                visible: page.synced
                Layout.fillWidth: true
                spacing: 12

                FetchCard {
                    objectName: "leaveBalanceCard"
                    title: I18n.fill(qsTr("auto.leave_balance_year"), { year: Fmt.localiseDigits(String(ctl.year)) })
                    card: ctl.leaveBalances
                    Muted { visible: (ctl.leaveBalances.items || []).length === 0; text: qsTr("ui_hr.profile.no_leave_types") }
                    Repeater {
                        model: ctl.leaveBalances.items || []
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; text: modelData.value; font.pixelSize: AppTheme.smallSize; font.bold: true; color: modelData.exhausted ? AppColors.destructive : AppColors.foreground }
                        }
                    }
                }

                FetchCard {
                    objectName: "attendanceCard"
                    title: qsTr("ui_hr.profile.this_month_attendance")
                    card: ctl.attendance
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: ctl.attendance.items || []
                            StatusBadge {
                                required property var modelData
                                label: modelData.label
                                tone: modelData.tone === "success" ? AppColors.success : modelData.tone === "destructive" ? AppColors.destructive
                                    : modelData.tone === "warning" ? AppColors.warning : AppColors.mutedForeground
                            }
                        }
                    }
                }

                AppCard {
                    objectName: "advancesCard"
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        CardTitle { text: qsTr("ui_hr.profile.advances") }
                        Muted { visible: !!ctl.advances.empty; text: qsTr("ui_hr.profile.no_advances") }
                        RowLayout {
                            visible: !ctl.advances.empty
                            Layout.fillWidth: true
                            Text { Layout.fillWidth: true; text: qsTr("ui_hr.profile.total_outstanding"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; text: ctl.advances.outstanding || ""; font.pixelSize: AppTheme.smallSize; font.bold: true; color: ctl.advances.owing ? AppColors.warning : AppColors.success }
                        }
                        LayoutRepeater {
                            model: ctl.advances.items || []
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Muted { text: modelData.left }
                                Text { textFormat: Text.PlainText; text: modelData.amount; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                            }
                        }
                    }
                }

                FetchCard {
                    objectName: "salaryHistoryCard"
                    title: qsTr("ui_hr.profile.salary_history")
                    card: ctl.salaryHistory
                    Muted { visible: (ctl.salaryHistory.items || []).length === 0; text: qsTr("ui_hr.profile.salary_unchanged") }
                    Repeater {
                        model: ctl.salaryHistory.items || []
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Text { textFormat: Text.PlainText; text: modelData.date; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; visible: modelData.reason.length > 0; text: modelData.reason; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            }
                            Text { textFormat: Text.PlainText; text: modelData.change; font.pixelSize: AppTheme.smallSize; font.weight: Font.DemiBold; color: modelData.lower ? AppColors.destructive : AppColors.success }
                        }
                    }
                }

                AppCard {
                    objectName: "reviewsCard"
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        CardTitle { text: qsTr("ui_hr.profile.performance") }
                        Muted { visible: ctl.reviews.length === 0; text: qsTr("ui_hr.profile.no_reviews") }
                        LayoutRepeater {
                            model: ctl.reviews
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.text; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; text: modelData.stars; font.pixelSize: AppTheme.smallSize; color: AppColors.warning }
                            }
                        }
                    }
                }

                AppCard {
                    objectName: "trainingCard"
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        spacing: 6
                        CardTitle { text: qsTr("ui_hr.profile.training") }
                        Muted { visible: ctl.training.length === 0; text: qsTr("ui_hr.profile.no_training") }
                        LayoutRepeater {
                            model: ctl.training
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.title; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground; elide: Text.ElideRight }
                                Text { textFormat: Text.PlainText; text: modelData.status; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            }
                        }
                    }
                }

                FetchCard {
                    objectName: "linkedUserCard"
                    title: qsTr("ui_hr.profile.app_login")
                    card: ctl.linkedUser
                    trailing: PermissionGate {
                        permission: "hr.employee.manage"
                        Button {
                            objectName: "unlinkButton"
                            visible: !!ctl.linkedUser.linked
                            flat: true
                            enabled: !ctl.busy
                            text: qsTr("ui_hr.profile.unlink")
                            font.pixelSize: AppTheme.labelSize
                            onClicked: ctl.unlink()
                        }
                    }
                    Muted { visible: !ctl.linkedUser.linked; text: qsTr("ui_hr.profile.no_login") }
                    Text { textFormat: Text.PlainText; visible: !!ctl.linkedUser.linked; text: ctl.linkedUser.fullName || ""; font.pixelSize: AppTheme.smallSize; font.weight: Font.DemiBold; color: AppColors.foreground }
                    Muted { visible: !!ctl.linkedUser.linked; text: ctl.linkedUser.email || "" }
                    Text { visible: !!ctl.linkedUser.linked && ctl.linkedUser.active === false; text: qsTr("ui_hr.profile.login_inactive"); font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
                }

                LeavingCard { id: leavingCard; Layout.fillWidth: true; employee: page.emp }
            }
        }
    }

    EditEmployeeDialog { id: editDialog; objectName: "editEmployeeDialog" }
}
