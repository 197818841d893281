import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The online store's entry page: the order figures at a glance and one card for each
// administration screen the user may open. Every figure follows the local tables.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    EcommerceHubController { id: ctl }

    function open(file) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(file))
    }

    component HubCard: Rectangle {
        id: card
        property string icon: ""
        property string title: ""
        property string subtitle: ""
        property int badge: 0
        property string target: ""
        width: 250
        height: 150
        radius: 12
        color: AppColors.background
        border.color: hover.hovered ? AppColors.primary : AppColors.border
        HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: page.open(card.target) }
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 14
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    implicitWidth: 40; implicitHeight: 40; radius: 20
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                    MaterialIcon { anchors.centerIn: parent; name: card.icon; size: 20; color: AppColors.primary }
                }
                Item { Layout.fillWidth: true }
                StatusBadge { visible: card.badge > 0; label: Fmt.count(card.badge); tone: AppColors.warning }
            }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.subtitle; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
            Item { Layout.fillHeight: true }
        }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ContentWidth {
            width: parent.width
            implicitHeight: body.implicitHeight + 48
            ColumnLayout {
                id: body
                x: 24; y: 24
                width: parent.width - 48
                spacing: 16
                Text { text: qsTr("ui_ecommerce.hub.title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Rectangle {
                        objectName: "salesBanner"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 800
                        implicitHeight: 110
                        radius: 12
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: AppColors.primary }
                            GradientStop { position: 1; color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.7) }
                        }
                        ColumnLayout {
                            anchors.fill: parent; anchors.margins: 16; spacing: 2
                            Text { text: qsTr("ui_ecommerce.hub.total_sales"); color: "white"; font.pixelSize: AppTheme.captionSize }
                            Text { textFormat: Text.PlainText; objectName: "salesTotal"; text: Fmt.money(ctl.salesTotal); color: "white"; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true }
                            Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_ecommerce.hub.orders_summary"), {total: Fmt.count(ctl.orderCount), open: Fmt.count(ctl.openCount)}); color: "white"; font.pixelSize: AppTheme.captionSize }
                        }
                    }
                    StatTile { Layout.fillWidth: false; Layout.preferredWidth: 160; label: qsTr("auto.new_order"); value: Fmt.count(ctl.newCount); tone: AppColors.warning }
                    StatTile { Layout.fillWidth: false; Layout.preferredWidth: 160; label: qsTr("auto.processing"); value: Fmt.count(ctl.openCount); tone: AppColors.primary }
                }
                SectionHeader { Layout.fillWidth: true; title: qsTr("ui_ecommerce.hub.management") }
                Flow {
                    objectName: "cards"
                    Layout.fillWidth: true
                    spacing: 12
                    HubCard { objectName: "ordersCard"; icon: "receipt"; title: qsTr("ui_ecommerce.hub.orders"); subtitle: qsTr("ui_ecommerce.hub.orders_sub"); badge: ctl.newCount; target: "OnlineOrdersScreen.qml" }
                    HubCard { objectName: "couponsCard"; visible: ctl.canManage; icon: "local_offer"; title: qsTr("ui_ecommerce.hub.coupons"); subtitle: qsTr("ui_ecommerce.hub.coupons_sub"); target: "CouponsScreen.qml" }
                    HubCard { objectName: "variantsCard"; icon: "style"; title: qsTr("ui_ecommerce.hub.variants"); subtitle: qsTr("ui_ecommerce.hub.variants_sub"); target: "StoreVariantsScreen.qml" }
                    HubCard { objectName: "productsCard"; visible: ctl.canPublish; icon: "storefront"; title: qsTr("ui_ecommerce.hub.products"); subtitle: qsTr("ui_ecommerce.hub.products_sub"); target: "OnlineProductsScreen.qml" }
                    HubCard { objectName: "brandsCard"; visible: ctl.canManage; icon: "sell"; title: qsTr("ui_ecommerce.hub.brands"); subtitle: qsTr("ui_ecommerce.hub.brands_sub"); target: "BrandsScreen.qml" }
                    HubCard { objectName: "reviewsCard"; visible: ctl.canManage; icon: "rate_review"; title: qsTr("ui_ecommerce.hub.reviews"); subtitle: qsTr("ui_ecommerce.hub.reviews_sub"); badge: ctl.pendingReviews; target: "ReviewsScreen.qml" }
                    HubCard { objectName: "affiliatesCard"; visible: ctl.canManage; icon: "groups"; title: qsTr("ui_ecommerce.hub.affiliates"); subtitle: qsTr("ui_ecommerce.hub.affiliates_sub"); badge: ctl.pendingWithdrawals; target: "AffiliateSummaryScreen.qml" }
                }
                SectionHeader { Layout.fillWidth: true; visible: ctl.canManage; title: qsTr("ui_ecommerce.hub.store") }
                Flow {
                    Layout.fillWidth: true
                    visible: ctl.canManage
                    HubCard { objectName: "storeCard"; icon: "settings"; title: qsTr("ui_ecommerce.hub.store_settings"); subtitle: qsTr("ui_ecommerce.hub.store_settings_sub"); target: "StoreSettingsScreen.qml" }
                }
            }
        }
    }
}
