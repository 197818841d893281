import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One account's deposits and withdrawals with the balance after each and whether each
// has reached the server; a deposit or withdrawal, and the full ledger from the server.
Page {
    id: page
    objectName: "savingsLedgerScreen"
    property int accountId: 0
    background: Rectangle { color: AppColors.canvas }

    SamitySavingsController { id: ctl; accountId: page.accountId; onNotice: (text, kind) => snack.show(text, kind) }
    readonly property var account: ctl.account

    function openTransaction() {
        const spec = AppMenu.resolveType("SavingsTransactionScreen", "জমা / উত্তোলন", "Deposit / withdraw", { accountId: page.accountId, initialType: "deposit" })
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                Text { text: qsTr("ui_samity.ledger.title"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
                Item { Layout.fillWidth: true }
                SamityRefreshButton {
                    objectName: "ledgerRefresh"
                    visible: ctl.accountLoaded && (page.account.remoteId || "").length > 0
                    action: "ledger"
                    remoteId: page.account.remoteId || ""
                    tooltip: qsTr("ui_samity.ledger.fetch_full")
                    emptyMessage: qsTr("ui_samity.ledger.nothing_new")
                    snackHost: snack
                }
                Button {
                    objectName: "ledgerDepositWithdraw"
                    visible: ctl.accountLoaded && page.account.active === true && ctl.canTransact
                    highlighted: true
                    Material.accent: AppTheme.readable(AppColors.success, "white")
                    text: qsTr("ui_samity.ledger.deposit_withdraw")
                    onClicked: page.openTransaction()
                }
            }
            GradientSummaryCard {
                visible: ctl.accountLoaded
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                ColumnLayout {
                    spacing: 4
                    Text { textFormat: Text.PlainText; text: (page.account.scheme || "") + " · " + (page.account.statusLabel || ""); font.pixelSize: AppTheme.bodySize; color: "white" }
                    Text { textFormat: Text.PlainText; text: page.account.balance || ""; font.pixelSize: AppTheme.headlineSize; font.bold: true; color: "white" }
                    Text { textFormat: Text.PlainText; text: page.account.openedLine || ""; font.pixelSize: AppTheme.smallSize; color: "white"; opacity: 0.85 }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 10; visible: ctl.ledgerLoading }
                EmptyState { anchors.centerIn: parent; visible: !ctl.ledgerLoading && ctl.ledger.length === 0; icon: "receipt_long"; message: qsTr("ui_samity.common.no_txns_yet") }
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 16
                    anchors.topMargin: 0
                    visible: ctl.ledger.length > 0
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    clip: true
                    ListView {
                        id: table
                        objectName: "ledgerRows"
                        anchors.fill: parent
                        anchors.margins: 1
                        model: ctl.ledger
                        readonly property real unit: (width - 32 - 40) / 11
                        ScrollBar.vertical: DesktopScrollBar {}
                        header: Rectangle {
                            width: table.width
                            height: 44
                            color: AppColors.secondary
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 0
                                Repeater {
                                    model: [{ key: "ui_samity.common.date", w: 2 }, { key: "ui_samity.reference.type", w: 2 }, { key: "auto.notes", w: 3 },
                                            { key: "ui_samity.common.amount", w: 2, right: true }, { key: "auto.balance", w: 2, right: true }]
                                    Text {
                                        textFormat: Text.PlainText
                                        required property var modelData
                                        Layout.preferredWidth: table.unit * modelData.w
                                        horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                                        text: qsTr(modelData.key)
                                        font.pixelSize: AppTheme.smallSize
                                        font.bold: true
                                        color: AppColors.mutedForeground
                                    }
                                }
                                Item { Layout.preferredWidth: 40 }
                            }
                        }
                        delegate: Rectangle {
                            id: row
                            required property var modelData
                            width: table.width
                            height: 48
                            color: AppColors.card
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 16
                                spacing: 0
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; text: row.modelData.date; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; text: row.modelData.type; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                // A refused entry shows why in place of its notes.
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 3; text: row.modelData.refusal || row.modelData.notes; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: row.modelData.refusal ? AppColors.destructive : AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; horizontalAlignment: Text.AlignRight; text: row.modelData.amount; font.bold: true; font.pixelSize: AppTheme.bodySize; color: row.modelData.deposit ? AppColors.success : AppColors.destructive }
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; horizontalAlignment: Text.AlignRight; text: row.modelData.balanceAfter; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Item {
                                    Layout.preferredWidth: 40
                                    implicitHeight: 20
                                    MaterialIcon { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; name: row.modelData.refusal ? "error" : (row.modelData.synced ? "cloud_done" : "cloud_queue"); size: 18; color: row.modelData.refusal ? AppColors.destructive : (row.modelData.synced ? AppColors.success : AppColors.mutedForeground) }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
