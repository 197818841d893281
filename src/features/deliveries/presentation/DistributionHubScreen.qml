import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The dealer distribution hub, online only: four figures, the ways to the dues and the
// orders, and the top dealers. It stays beneath the two lists and reads the dashboard
// again after a payment or a delivery made there. Counts stay in Western digits.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    header: ToolBar {
        Material.background: AppColors.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.distribution"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.refresh() }
        }
    }

    DistributionHubController {
        id: ctl
        objectName: "distributionHubController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    component Stat: Rectangle {
        id: stat
        property string label: ""
        property string value: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: statColumn.implicitHeight + 28
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: statColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: stat.label; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: stat.value; elide: Text.ElideRight; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: stat.tone }
        }
    }
    component NavCard: Rectangle {
        id: nav
        property string iconName: ""
        property color tone: AppColors.primary
        property string title: ""
        property string subtitle: ""
        property string target: ""
        Layout.fillWidth: true
        implicitHeight: navRow.implicitHeight + 28
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        RowLayout {
            id: navRow
            anchors.fill: parent
            anchors.margins: 14
            spacing: 12
            Rectangle {
                implicitWidth: 44; implicitHeight: 44; radius: 22
                color: Qt.alpha(nav.tone, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: nav.iconName; size: 22; color: nav.tone }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: nav.title; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: nav.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            }
            MaterialIcon { name: "chevron_right"; size: 22; color: AppColors.mutedForeground }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl(nav.target))
        }
    }

    SkeletonList {
        anchors.fill: parent
        anchors.margins: 24
        visible: ctl.loading
        rowCount: 5
    }
    ErrorRetry {
        objectName: "hubError"
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        detail: ctl.loadError
        onRetry: ctl.refresh()
    }
    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length === 0
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width - 48
                x: 24
                y: 20
                spacing: 16
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Stat { objectName: "activeDealers"; label: qsTr("auto.active_dealers"); value: Fmt.count(ctl.activeDistributors); tone: AppColors.primary }
                    Stat { objectName: "outstanding"; label: qsTr("auto.total_outstanding_dues"); value: Fmt.money(ctl.totalReceivable); tone: AppColors.destructive }
                    Stat { objectName: "monthSales"; label: qsTr("auto.this_months_sales"); value: Fmt.money(ctl.monthSales); tone: AppColors.success }
                    Stat { objectName: "pendingOrders"; label: qsTr("auto.pending_orders"); value: Fmt.count(ctl.pendingOrders); tone: AppColors.warning }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        NavCard {
                            objectName: "duesCard"
                            iconName: "account_balance_wallet"; tone: AppColors.destructive
                            title: qsTr("auto.collect_dues"); subtitle: qsTr("auto.dues_by_dealer")
                            target: "DistReceivablesScreen.qml"
                        }
                        NavCard {
                            objectName: "ordersCard"
                            iconName: "local_shipping"; tone: AppColors.primary
                            title: qsTr("auto.orders")
                            subtitle: I18n.fill(qsTr("auto.awaiting_delivery_count"), { count: Fmt.count(ctl.pendingOrders) })
                            target: "DistOrdersScreen.qml"
                        }
                        Text {
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: qsTr("auto.new_order_dealer_web_only")
                            font.pixelSize: AppTheme.captionSize
                            color: AppColors.mutedForeground
                        }
                    }
                    Rectangle {
                        objectName: "topDealers"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.alignment: Qt.AlignTop
                        visible: ctl.topDealers.length > 0
                        implicitHeight: topColumn.implicitHeight + 28
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        ColumnLayout {
                            id: topColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 14
                            spacing: 8
                            Text { text: qsTr("auto.top_dealers"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                            LayoutRepeater {
                                model: ctl.topDealers
                                delegate: RowLayout {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    spacing: 8
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.name; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; visible: modelData.area.length > 0; text: modelData.area; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                    }
                                    ColumnLayout {
                                        spacing: 0
                                        Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: I18n.fill(qsTr("auto.sales_amount"), { amount: Fmt.money(modelData.sales) }); font.pixelSize: AppTheme.captionSize; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; visible: modelData.balance > 0; text: I18n.fill(qsTr("auto.due_amount"), { amount: Fmt.money(modelData.balance) }); font.pixelSize: AppTheme.captionSize; color: AppColors.destructive }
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
