import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Controls.Material
import Brovan

// One cart line's quantity and price. A field that is no acceptable number (a quantity
// not above 0, a negative price, "abc") is refused with its reason and the dialog stays
// open; Delete removes the line.
AppDialog {
    id: root
    property var controller: null
    property var line: ({ productId: 0, name: "", quantity: 0, unitPrice: 0 })
    onOpened: qty.forceActiveFocus()

    function save() {
        if (root.controller && root.controller.saveLine(root.line.productId, qty.text, price.text))
            root.close()
    }

    preferredWidth: 380
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            textFormat: Text.PlainText
            Layout.margins: 20
            Layout.bottomMargin: 0
            Layout.fillWidth: true
            text: root.line.name
            elide: Text.ElideRight
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        TextField {
            maximumLength: TextLimits.number
            font.pixelSize: AppTheme.fieldSize
            id: qty
            objectName: "lineQty"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: qsTr("auto.quantity")
            text: root.controller ? Fmt.localiseDigits(root.controller.quantityEditText(root.line.quantity)) : ""
            onTextChanged: Fmt.showTypedDigits(qty)
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onActiveFocusChanged: if (activeFocus) selectAll()
            Keys.onReturnPressed: root.save()
            Keys.onEnterPressed: root.save()
        }
        TextField {
            maximumLength: TextLimits.number
            font.pixelSize: AppTheme.fieldSize
            id: price
            objectName: "linePrice"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            placeholderText: qsTr("auto.unit_price_currency")
            text: root.controller ? Fmt.localiseDigits(root.controller.priceEditText(root.line.unitPrice)) : ""
            onTextChanged: Fmt.showTypedDigits(price)
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onActiveFocusChanged: if (activeFocus) selectAll()
            Keys.onReturnPressed: root.save()
            Keys.onEnterPressed: root.save()
        }
        Text {
            textFormat: Text.PlainText
            objectName: "lineError"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            readonly property string reason: root.controller ? root.controller.lineError(qty.text, price.text) : ""
            visible: reason !== ""
            text: reason
            wrapMode: Text.Wrap
            color: AppColors.destructive
            font.pixelSize: AppTheme.smallSize
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: 44
            radius: AppTheme.cardRadius
            color: AppColors.canvas
            RowLayout {
                anchors.fill: parent
                anchors.margins: 10
                Text { font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; text: qsTr("auto.line_total"); color: AppColors.mutedForeground }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    text: root.controller ? root.controller.lineTotalFor(root.line.productId, qty.text, price.text) : ""
                    font.bold: true
                    color: AppColors.foreground
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Button {
                flat: true
                text: qsTr("auto.delete")
                Material.foreground: AppColors.warning
                onClicked: {
                    if (root.controller)
                        root.controller.removeLine(root.line.productId)
                    root.close()
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                text: qsTr("auto.ok")
                highlighted: true
                onClicked: root.save()
            }
        }
    }
}
