import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The products the server knows, to show in the online store (with a price of the
// store's own, or the shop price) or to take out of it. The switch is the server's:
// it is set there and its refusal shown.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    OnlineProductsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onPublished: publishDialog.close()
        // The product the dialog was opened for is a row of the file that is gone: its
        // id names another product, or none, in the one open now.
        onDatabaseChanged: { publishDialog.product = ({}); publishDialog.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Text { text: qsTr("ui_ecommerce.hub.products"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        TextField { maximumLength: TextLimits.search; font.pixelSize: AppTheme.fieldSize; objectName: "productSearch"; Layout.preferredWidth: 360; placeholderText: qsTr("ui_ecommerce.products.search_hint"); onTextChanged: ctl.query = text }
        SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
        ErrorRetry { Layout.fillWidth: true; visible: ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.retry() }
        EmptyState { Layout.fillWidth: true; Layout.fillHeight: true; visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0; icon: "storefront"; message: qsTr("ui_ecommerce.products.none") }
        ListView {
            id: list
            objectName: "productList"
            Layout.fillWidth: true; Layout.fillHeight: true
            visible: ctl.count > 0
            clip: true
            model: ctl.count
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Rectangle {
                id: tile
                required property int index
                readonly property var p: ctl.count >= 0 ? ctl.row(index) : ({})
                width: list.width; height: 48
                color: "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                RowLayout {
                    anchors.fill: parent; anchors.leftMargin: 8; anchors.rightMargin: 8
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.p.name || ""; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; text: Fmt.money(tile.p.salePrice || 0); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                    Button { visible: ctl.canPublish; flat: true; text: qsTr("ui_ecommerce.products.publish"); onClicked: publishDialog.openFor(tile.p) }
                    Button { visible: ctl.canPublish; flat: true; enabled: !ctl.busy; text: qsTr("ui_ecommerce.products.unpublish"); onClicked: { const id = tile.p.id; ctl.publish(id, false, "") } }
                }
            }
        }
    }

    TitledDialog {
        id: publishDialog
        objectName: "publishDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, page.width - 48)
        property var product: ({})
        title: qsTr("ui_ecommerce.products.publish_title")
        function openFor(p) { product = p; price.text = ""; open() }
        contentItem: ColumnLayout {
            spacing: 6
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: publishDialog.product.name || ""; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; wrapMode: Text.Wrap }
            Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_ecommerce.products.shop_price"), {price: Fmt.money(publishDialog.product.salePrice || 0)}); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
            TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: price; objectName: "onlinePrice"; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.products.online_price"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(price) }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_ecommerce.products.online_price_help"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_ecommerce.common.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("ui_ecommerce.products.publish"); highlighted: true; enabled: !ctl.busy; onClicked: ctl.publish(publishDialog.product.id, true, price.text) }
        }
    }

    SnackBarHost { id: snack }
}
