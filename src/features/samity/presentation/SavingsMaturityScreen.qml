import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The savings accounts in three buckets: matured, maturing within 30 days, and no longer
// active; each with its total, its count and its accounts.
Page {
    id: page
    objectName: "samityMaturity"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityMaturityController { id: ctl }

    readonly property var buckets: [
        { label: qsTr("ui_samity.maturity.tab_matured"), head: qsTr("ui_samity.maturity.head_matured"), tone: AppColors.destructive,
          icon: "check_circle_outline", empty: qsTr("ui_samity.maturity.empty_matured") },
        { label: qsTr("ui_samity.maturity.tab_due_soon"), head: qsTr("ui_samity.maturity.head_due_soon"), tone: AppColors.warning,
          icon: "event_available", empty: I18n.fill(qsTr("ui_samity.maturity.empty_due_soon"), { days: Fmt.count(30) }) },
        { label: qsTr("auto.settled"), head: qsTr("ui_samity.maturity.head_settled"), tone: AppColors.mutedForeground,
          icon: "inventory_2", empty: qsTr("ui_samity.maturity.empty_settled") }
    ]
    readonly property var current: buckets[ctl.bucket]

    header: ToolBar {
        Material.background: AppColors.card
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            Text {
                Layout.fillWidth: true
                text: qsTr("auto.maturity")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            SamityRefreshButton { objectName: "maturityRefresh"; emptyMessage: qsTr("ui_samity.maturity.unchanged"); snackHost: Snacks }
        }
    }

    ColumnLayout {
        width: Math.min(parent.width - 48, 1400)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 24
        anchors.bottomMargin: 24
        spacing: 12
        Row {
            spacing: 0
            Repeater {
                model: page.buckets
                Rectangle {
                    id: seg
                    required property var modelData
                    required property int index
                    readonly property bool chosen: ctl.bucket === index
                    objectName: "maturityBucket" + index
                    width: segText.implicitWidth + 32
                    height: 34
                    color: chosen ? AppTheme.chipSelectedFill : AppColors.card
                    border.color: AppColors.border
                    radius: 6
                    Text {
                        textFormat: Text.PlainText
                        id: segText
                        anchors.centerIn: parent
                        text: seg.modelData.label
                        color: seg.chosen ? AppColors.primary : AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                        font.weight: seg.chosen ? Font.DemiBold : Font.Normal
                    }
                    TapHandler { onTapped: ctl.bucket = seg.index }
                }
            }
        }
        SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
        ErrorRetry {
            objectName: "maturityError"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length > 0
            title: qsTr("ui_samity.common.list_error")
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        EmptyState {
            objectName: "maturityEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
            icon: page.current.icon
            message: page.current.empty
        }
        RowLayout {
            Layout.fillWidth: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
            spacing: 12
            StatTile { Layout.fillWidth: true; Layout.preferredWidth: 1; label: page.current.head; value: ctl.totalText; tone: page.current.tone }
            StatTile { Layout.fillWidth: true; Layout.preferredWidth: 1; label: I18n.fill(qsTr("auto.n_accounts"), { count: Fmt.count(ctl.count) }); value: Fmt.count(ctl.count) }
        }
        RowLayout {
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0 && ctl.bucket !== 2
            spacing: 6
            MaterialIcon { name: "info"; size: 16; color: AppColors.mutedForeground }
            Text { text: qsTr("ui_samity.maturity.close_note"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
        }
        LedgerTable {
            id: table
            objectName: "maturityTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
            columns: [
                { label: qsTr("ui_samity.common.member"), flex: 3, align: "left" },
                { label: qsTr("auto.account_number"), flex: 2, align: "left" },
                { label: qsTr("ui_samity.open_savings.scheme"), flex: 2, align: "left" },
                { label: qsTr("auto.balance"), flex: 2, align: "right" },
                { label: ctl.bucket === 2 ? qsTr("ui_samity.common.status") : qsTr("auto.maturity"), flex: 2, align: "left" }
            ]
            rowCount: ctl.count
            rowTapEnabled: true
            // Opens the tapped row's own account (its id read from the row shown).
            onRowTapped: (r) => {
                const row = ctl.rows[r]
                if (!row || !page.StackView.view)
                    return
                const spec = AppMenu.resolveType("SavingsLedgerScreen", "সঞ্চয় খতিয়ান", "Savings ledger", { accountId: row.id })
                page.StackView.view.push(spec.url, spec.properties)
            }
            cellText: (r, c) => {
                const row = ctl.rows[r]
                return row ? [row.member, row.accountNo, row.scheme, row.balance, row.last][c] : ""
            }
        }
    }
}
