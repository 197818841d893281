import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The item dialog of the document forms, made afresh on every opening: a product from
// the picker (a new line, quantity 1 and the price the form's controller gives) or an
// existing line (its quantity and price); the live line total; confirm does nothing
// while the quantity is 0 or less.
AppDialog {
    id: root
    property var ctl: null
    property var product: ({})
    property var existing: ({})
    property string unitPriceLabel: qsTr("auto.unit_price")
    property string cancelText: qsTr("auto.cancel")
    property string confirmText: qsTr("auto.add")
    readonly property string title: product && product.name ? product.name : (existing && existing.name ? existing.name : "")

    onAboutToShow: {
        qty.text = root.ctl ? root.ctl.quantityTextFor(root.existing) : "1"
        price.text = root.ctl ? root.ctl.initialPriceText(root.product, root.existing) : "0.00"
    }
    onOpened: {
        qty.forceActiveFocus()
        if (root.ctl && root.ctl.selectQuantityOnOpen)
            qty.selectAll()
    }

    preferredWidth: 400
    contentItem: ColumnLayout {
        implicitHeight: box.implicitHeight + 32
        ColumnLayout {
            id: box
            Layout.margins: 16
            Layout.fillWidth: true
            spacing: 12
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            Text { text: qsTr("auto.quantity"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField {
                maximumLength: TextLimits.number
                id: qty
                objectName: "itemQuantity"
                Layout.fillWidth: true
                placeholderText: qsTr("auto.quantity")
                font.pixelSize: AppTheme.fieldSize
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                selectByMouse: true
                onPressed: selectAll()
                onAccepted: price.forceActiveFocus()
                onTextChanged: Fmt.showTypedDigits(qty)
            }
            Text { textFormat: Text.PlainText; text: root.unitPriceLabel; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField {
                maximumLength: TextLimits.number
                id: price
                objectName: "itemPrice"
                Layout.fillWidth: true
                placeholderText: root.unitPriceLabel
                font.pixelSize: AppTheme.fieldSize
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                selectByMouse: true
                onPressed: selectAll()
                onAccepted: confirm.clicked()
                onTextChanged: Fmt.showTypedDigits(price)
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 44
                radius: AppRadius.controlR
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    Text { Layout.fillWidth: true; text: qsTr("auto.line_total"); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "itemLineTotal"
                        text: root.ctl ? root.ctl.lineTotalText(qty.text, price.text) : ""
                        font.bold: true
                        color: AppColors.primary
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    Layout.fillWidth: true
                    flat: true
                    text: root.cancelText
                    onClicked: root.close()
                }
                Button {
                    id: confirm
                    objectName: "itemConfirm"
                    Layout.fillWidth: true
                    highlighted: true
                    text: root.confirmText
                    onClicked: if (root.ctl && root.ctl.confirmItem(root.product, root.existing, qty.text, price.text)) root.close()
                }
            }
        }
    }
}
