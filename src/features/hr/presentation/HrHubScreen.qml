import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The HR area's entry: the active staff and pending leave figures, then one card per
// HR screen in a fixed order. The hub hides nothing: each screen decides what its user
// may do. A card's page is pushed over the hub.
Page {
    id: page
    objectName: "hrHubScreen"
    background: Rectangle { color: AppColors.canvas }

    HrHubController { id: ctl }

    function openScreen(typeName, titleBn, titleEn) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    // Constant, so the grid is never rebuilt while it lays out; texts and colours are
    // read in each card, so they follow the language and the theme.
    readonly property var cards: [
        { key: "auto.my_hr", sub: "auto.my_hr_menu_subtitle", icon: "badge", tone: "primary", type: "MyHrScreen", bn: "আমার এইচআর", en: "My HR" },
        { key: "ui_hr.hub.employees", sub: "ui_hr.hub.employees_sub", icon: "person", tone: "primary", type: "EmployeeListScreen", bn: "কর্মী", en: "Employees" },
        { key: "ui_hr.hub.attendance", sub: "ui_hr.hub.attendance_sub", icon: "how_to_reg", tone: "success", type: "AttendanceScreen", bn: "হাজিরা", en: "Attendance" },
        { key: "ui_hr.hub.leave", sub: "ui_hr.hub.leave_sub", icon: "beach_access", tone: "warning", type: "LeaveScreen", bn: "ছুটি", en: "Leaves" },
        { key: "ui_hr.hub.payroll", sub: "ui_hr.hub.payroll_sub", icon: "request_quote", tone: "primary", type: "PayrollScreen", bn: "বেতন / পেরোল", en: "Payroll" },
        { key: "ui_hr.hub.advance", sub: "ui_hr.hub.advance_sub", icon: "price_check", tone: "warning", type: "AdvanceListScreen", bn: "কর্মীর অগ্রিম", en: "Staff Advances" },
        { key: "ui_hr.hub.wage_ledger", sub: "ui_hr.hub.wage_ledger_sub", icon: "menu_book", tone: "success", type: "WageBalanceScreen", bn: "কর্মীর খাতা (মজুরি)", en: "Wage Ledger" },
        { key: "ui_hr.hub.statutory", sub: "ui_hr.hub.statutory_sub", icon: "gavel", tone: "destructive", type: "StatutoryScreen", bn: "সরকারি জমা (TDS/PF)", en: "TDS / PF Deposits" },
        { key: "ui_hr.hub.advanced", sub: "ui_hr.hub.advanced_sub", icon: "workspace_premium", tone: "primary", type: "HrAdvancedHubScreen", bn: "উন্নত মানবসম্পদ", en: "Advanced HR" },
        { key: "ui_hr.hub.reports", sub: "ui_hr.hub.reports_sub", icon: "analytics", tone: "success", type: "HrReportsScreen", bn: "মানবসম্পদ রিপোর্ট", en: "HR Reports" },
        { key: "ui_hr.hub.settings", sub: "ui_hr.hub.settings_sub", icon: "manage_accounts", tone: "muted", type: "HrSettingsScreen", bn: "মানবসম্পদ সেটিংস", en: "HR Settings" }
    ]
    function toneOf(name) {
        return name === "success" ? AppColors.success : name === "warning" ? AppColors.warning
             : name === "destructive" ? AppColors.destructive : name === "muted" ? AppColors.mutedForeground : AppColors.primary
    }

    component StatCard: AppCard {
        id: stat
        property string label: ""
        property string value: ""
        property string icon: ""
        property color tone: AppColors.primary
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        RowLayout {
            width: parent.width
            spacing: 12
            Rectangle {
                implicitWidth: 44; implicitHeight: 44; radius: 10
                color: Qt.alpha(stat.tone, 0.14)
                MaterialIcon { anchors.centerIn: parent; name: stat.icon; size: 24; color: stat.tone }
            }
            ColumnLayout {
                spacing: 2
                Text { textFormat: Text.PlainText; objectName: "figure"; text: stat.value; font.pixelSize: AppTheme.headlineSize; font.bold: true; color: stat.tone }
                Text { textFormat: Text.PlainText; text: stat.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            }
            Item { Layout.fillWidth: true }
        }
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: qsTr("auto.hr_and_payroll")
            font.pixelSize: AppTheme.appBarTitleSize
            font.bold: true
            color: AppColors.foreground
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: parent.width
            height: column.implicitHeight + 32
            maxWidth: 1400
            ColumnLayout {
                id: column
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    StatCard { objectName: "activeStaffCard"; label: qsTr("ui_hr.hub.active_staff"); value: ctl.activeStaff; icon: "groups"; tone: AppColors.success }
                    StatCard { objectName: "pendingLeaveCard"; label: qsTr("ui_hr.hub.pending_leave"); value: ctl.pendingLeave; icon: "pending_actions"; tone: AppColors.warning }
                }
                Text {
                    Layout.topMargin: 8
                    text: qsTr("auto.management")
                    font.pixelSize: AppTheme.captionSize
                    font.bold: true
                    font.capitalization: Font.AllUppercase
                    color: AppColors.mutedForeground
                }
                // A flow of equal cards: the column count follows the page's width, never
                // the grid's own (a layout whose columns follow its own width lays itself
                // out again while it lays out).
                Flow {
                    id: grid
                    objectName: "hubGrid"
                    Layout.fillWidth: true
                    readonly property int columns: Math.max(1, Math.floor(column.width / 300))
                    readonly property real cardWidth: (column.width - (columns - 1) * spacing) / columns
                    spacing: 12
                    Repeater {
                        model: page.cards
                        AppCard {
                            required property var modelData
                            required property int index
                            objectName: "hubCard_" + modelData.type
                            width: grid.cardWidth
                            tappable: true
                            onTapped: page.openScreen(modelData.type, modelData.bn, modelData.en)
                            RowLayout {
                                width: parent.width
                                spacing: 12
                                Rectangle {
                                    readonly property color tone: page.toneOf(modelData.tone)
                                    implicitWidth: 44; implicitHeight: 44; radius: 10
                                    color: Qt.alpha(tone, 0.12)
                                    MaterialIcon { anchors.centerIn: parent; name: modelData.icon; size: 24; color: parent.tone }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: qsTr(modelData.key); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: qsTr(modelData.sub)
                                        font.pixelSize: AppTheme.captionSize
                                        color: AppColors.mutedForeground
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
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
