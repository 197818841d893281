import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every savings account kept here: member, number, scheme, balance; the total of the
// active ones. A row opens the account's ledger; a new account needs the right to manage.
Page {
    id: page
    objectName: "savingsAccountListScreen"
    background: Rectangle { color: AppColors.canvas }

    SamitySavingsController { id: ctl; onNotice: (text, kind) => snack.show(text, kind) }

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function openLedger(accountId) { openScreen("SavingsLedgerScreen", "সঞ্চয় খতিয়ান", "Savings ledger", { accountId: accountId }) }
    function newAccount() { openScreen("OpenSavingsAccountScreen", "সঞ্চয় হিসাব খুলুন", "Open savings account", {}) }
    function clearSearch() { search.text = "" }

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
                spacing: 12
                Text { text: qsTr("ui_samity.hub.savings"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
                Item { Layout.fillWidth: true }
                TextField {
                    id: search
                    objectName: "savingsSearch"
                    Layout.preferredWidth: 320
                    font.pixelSize: AppTheme.fieldSize
                    maximumLength: TextLimits.search
                    placeholderText: qsTr("ui_samity.savings_list.search_hint")
                    leftPadding: 40
                    onTextChanged: ctl.search = text
                    background: Rectangle { radius: 8; color: AppColors.secondary }
                    MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppColors.mutedForeground }
                    ToolButton {
                        visible: search.text.length > 0
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_samity.common.clear")
                        contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.mutedForeground }
                        onClicked: page.clearSearch()
                    }
                }
                Button {
                    objectName: "newSavingsAccount"
                    visible: ctl.canManage
                    highlighted: true
                    text: qsTr("auto.new_account")
                    onClicked: page.newAccount()
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 10; visible: ctl.loading }
                ErrorRetry {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 480)
                    visible: !ctl.loading && ctl.loadError.length > 0
                    title: qsTr("ui_samity.common.list_error")
                    detail: ctl.loadError
                    onRetry: ctl.retry()
                }
                EmptyState {
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.shownCount === 0
                    icon: search.text.trim().length > 0 ? "search_off" : "savings"
                    message: search.text.trim().length > 0 ? I18n.fill(qsTr("auto.no_match_for_query"), { query: search.text }) : qsTr("ui_samity.savings_list.none_yet")
                    hasAction: search.text.trim().length > 0
                    actionLabel: qsTr("ui_samity.common.clear_search")
                    onAction: page.clearSearch()
                }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    anchors.topMargin: 0
                    spacing: 12
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.shownCount > 0
                    RowLayout {
                        spacing: 12
                        LayoutRepeater {
                            model: [{ label: qsTr("ui_samity.savings_list.total_active"), value: ctl.totalActive },
                                    { label: I18n.fill(qsTr("auto.accounts_count"), { count: ctl.shownCount }), value: Fmt.count(ctl.shownCount) }]
                            AppCard {
                                required property var modelData
                                Layout.preferredWidth: 220
                                ColumnLayout {
                                    spacing: 4
                                    Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; text: modelData.value; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                                }
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        clip: true
                        ListView {
                            id: table
                            objectName: "savingsRows"
                            anchors.fill: parent
                            anchors.margins: 1
                            model: ctl.accounts
                            readonly property real unit: (width - 32 - 110) / 9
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
                                        model: [{ key: "ui_samity.common.member", w: 3 }, { key: "auto.account_number", w: 2 }, { key: "ui_samity.open_savings.scheme", w: 2 },
                                                { key: "auto.balance", w: 2, right: true }]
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
                                    Item { Layout.preferredWidth: 110 }
                                }
                            }
                            delegate: ItemDelegate {
                                id: row
                                required property var modelData
                                width: table.width
                                height: 52
                                onClicked: page.openLedger(row.modelData.id)
                                background: Rectangle { color: row.hovered ? AppColors.secondary : AppColors.card; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border } }
                                contentItem: RowLayout {
                                    spacing: 0
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 3; text: row.modelData.member; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; text: row.modelData.accountNo; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; text: row.modelData.scheme; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2; horizontalAlignment: Text.AlignRight; text: row.modelData.balance; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    Item {
                                        Layout.preferredWidth: 110
                                        implicitHeight: 28
                                        StatusBadge { anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; visible: !row.modelData.active; label: row.modelData.statusLabel; tone: AppColors.mutedForeground }
                                    }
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
