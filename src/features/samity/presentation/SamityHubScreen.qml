import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The cooperative's home: its key figures from this device's records, the pending
// loan applications, and one tile per task screen the user may open. Tiles and the
// menu open the same screens (through the menu's own entries, whose permission decides).
Page {
    id: page
    objectName: "samityHub"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityHubController { id: ctl }

    readonly property var tiles: [
        { id: "samity.members", label: qsTr("ui_samity.hub.members"), icon: "groups", tone: AppColors.primary,
          keys: ["samity.member.view", "samity.member.manage"] },
        { id: "samity.savings", label: qsTr("ui_samity.hub.savings"), icon: "savings", tone: AppColors.success,
          keys: ["samity.savings.view", "samity.savings.manage"] },
        { id: "samity.maturity", label: qsTr("ui_samity.hub.maturity"), icon: "event", tone: AppColors.warning,
          keys: ["samity.savings.view", "samity.savings.manage"] },
        { id: "samity.loans", label: qsTr("ui_samity.hub.loans"), icon: "request_quote", tone: AppColors.warning,
          keys: ["samity.loan.view", "samity.loan.manage"] },
        { id: "samity.collection", label: qsTr("ui_samity.hub.daily_collection"), icon: "payments", tone: AppColors.primary,
          keys: ["samity.report.view"] },
        { id: "samity.overdue", label: qsTr("ui_samity.hub.overdue"), icon: "schedule", tone: AppColors.destructive,
          keys: ["samity.report.view"] },
        { id: "samity.setup", label: qsTr("ui_samity.hub.reference"), icon: "account_balance", tone: AppColors.inkNavy,
          keys: ["samity.member.manage", "samity.savings.manage"] }
    ]
    // Re-read whenever the profile changes.
    readonly property var visibleTiles: Access.revision >= 0 ? tiles.filter(t => Access.canAny(t.keys)) : []
    readonly property bool showPending: ctl.pendingLoans > 0 && Access.revision >= 0
                                        && Access.canAny(["samity.loan.view", "samity.loan.manage"])

    function open(menuId) {
        const spec = AppMenu.screenFor(menuId)
        if (page.StackView.view && spec.url)
            page.StackView.view.push(spec.url, spec.properties || {})
    }

    header: ToolBar {
        Material.background: AppColors.card
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            Text {
                Layout.fillWidth: true
                text: qsTr("ui_samity.hub.title")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            SamityRefreshButton { objectName: "hubRefresh"; emptyMessage: qsTr("ui_samity.refresh.nothing_new"); snackHost: Snacks }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: Math.min(scroller.width - 48, 1200)
            spacing: 12
            GradientSummaryCard {
                Layout.fillWidth: true
                implicitHeight: figures.implicitHeight + 32
                ColumnLayout {
                    id: figures
                    width: parent.width
                    spacing: 10
                    Text { text: qsTr("ui_samity.hub.status"); color: "white"; font.pixelSize: AppTheme.subtitleSize; font.bold: true }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 24
                        rowSpacing: 10
                        LayoutRepeater {
                            model: [
                                { label: qsTr("ui_samity.hub.active_members"), value: ctl.activeMembersText },
                                { label: qsTr("ui_samity.hub.total_savings"), value: ctl.savingsText },
                                { label: qsTr("ui_samity.hub.loan_outstanding"), value: ctl.outstandingText },
                                { label: qsTr("ui_samity.hub.live_loans"), value: ctl.liveLoansText }
                            ]
                            Column {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 2
                                Text { textFormat: Text.PlainText; text: modelData.label; color: "white"; opacity: 0.8; font.pixelSize: AppTheme.smallSize }
                                Text { textFormat: Text.PlainText; text: modelData.value; color: "white"; font.pixelSize: AppTheme.titleLargeSize; font.bold: true }
                            }
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("ui_samity.hub.local_note")
                color: AppColors.mutedForeground
                wrapMode: Text.WordWrap
                font.pixelSize: AppTheme.smallSize
            }
            AppCard {
                objectName: "samityPendingCard"
                Layout.fillWidth: true
                visible: page.showPending
                tappable: true
                onTapped: page.open("samity.loans")
                RowLayout {
                    width: parent.width
                    spacing: 12
                    MaterialIcon { name: "pending_actions"; size: 24; color: AppColors.warning }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: I18n.fill(qsTr("auto.pending_loan_applications"), { count: ctl.pendingLoansText })
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                        wrapMode: Text.WordWrap
                    }
                    MaterialIcon { name: "chevron_right"; size: 22; color: AppColors.mutedForeground }
                }
            }
            SectionHeader { Layout.fillWidth: true; title: qsTr("ui_samity.hub.tasks") }
            Flow {
                id: grid
                objectName: "samityHubTiles"
                Layout.fillWidth: true
                // Cells at most 220 wide, width to height 1.45, gaps of 12.
                readonly property int cells: Math.max(1, Math.ceil((content.width + 12) / (220 + 12)))
                readonly property real cellWidth: (content.width - 12 * (cells - 1)) / cells
                spacing: 12
                Repeater {
                    model: page.visibleTiles
                    AppCard {
                        required property var modelData
                        objectName: "samityTile_" + modelData.id
                        width: grid.cellWidth
                        height: grid.cellWidth / 1.45
                        tappable: true
                        onTapped: page.open(modelData.id)
                        Column {
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 8
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 48; height: 48; radius: 24
                                color: Qt.rgba(modelData.tone.r, modelData.tone.g, modelData.tone.b, 0.12)
                                MaterialIcon { anchors.centerIn: parent; name: modelData.icon; size: 24; color: modelData.tone }
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: modelData.label
                                wrapMode: Text.WordWrap
                                color: AppColors.foreground
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
            EmptyState {
                objectName: "samityHubNoAccess"
                Layout.fillWidth: true
                visible: page.visibleTiles.length === 0
                icon: "lock"
                message: qsTr("ui_samity.hub.no_access")
            }
        }
    }
}
