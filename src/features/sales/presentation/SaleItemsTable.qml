import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The sale's lines, edited in place. Each row is a LineRowController (its commit rules
// are C++): the quantity follows the typing, the price commits on Enter and on every
// loss of focus (Tab, F9, a click elsewhere). Enter in a quantity moves to the line's
// price, Enter in a price back to the product search. The form says which line's
// quantity takes the focus after a product was added. The purchase form shows its
// lines here too, under its own column and tooltip texts, with a hint under each cost
// (`priceHint`, given the row's controller as `row`).
Rectangle {
    id: root
    property var lines: null // LineRowsModel
    property var form: null // NewSaleController or NewPurchaseController
    property string priceHeader: qsTr("auto.price")
    property string removeTip: qsTr("ui_sales.remove_item")
    property Component priceHint: null
    // Shown over the empty table: what kind of list this is.
    property string emptyIcon: "shopping_cart"
    signal backToSearch()
    signal refused(string text)
    implicitHeight: column.implicitHeight
    radius: 10
    color: "transparent"
    border.color: AppColors.border

    component HeadText: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.captionSize
        font.bold: true
        color: AppColors.mutedForeground
    }

    Column {
        id: column
        width: parent.width
        Rectangle {
            width: parent.width
            height: 34
            radius: 10
            color: AppColors.secondary
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 4
                HeadText { text: qsTr("auto.item"); Layout.preferredWidth: 4; Layout.fillWidth: true }
                HeadText { text: qsTr("auto.qty"); Layout.preferredWidth: 2; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter }
                HeadText { text: root.priceHeader; Layout.preferredWidth: 2; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter }
                HeadText { text: qsTr("auto.total"); Layout.preferredWidth: 2; Layout.fillWidth: true; horizontalAlignment: Text.AlignRight }
                Item { Layout.preferredWidth: 36 }
            }
        }
        Column {
            visible: !root.lines || root.lines.count === 0
            width: parent.width
            topPadding: 40
            bottomPadding: 40
            spacing: 6
            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: root.emptyIcon; size: 32; color: AppColors.mutedForeground }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("auto.search_or_scan_above_to_add")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
        }
        Repeater {
            model: root.lines
            delegate: Item {
                id: line
                required property var row
                required property int index
                width: column.width
                height: Math.max(48, rowLayout.implicitHeight + 12)
                function focusQuantity() { qty.forceActiveFocus(); qty.selectAll() }
                Component.onCompleted: Qt.callLater(() => { if (root.form && line.row && root.form.takePendingFocus(line.row.productId)) line.focusQuantity() })
                Connections {
                    target: root.form
                    function onFocusLineRequested(productId) {
                        if (line.row && productId === line.row.productId)
                            Qt.callLater(() => { if (root.form.takePendingFocus(productId)) line.focusQuantity() })
                    }
                }
                Connections {
                    target: line.row
                    function onRefused(key) { root.refused(qsTr(key)) }
                }
                Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppColors.border }
                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    Text {
                        textFormat: Text.PlainText
                        text: line.row ? line.row.name : ""
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.bodySize
                        Layout.preferredWidth: 4
                        Layout.fillWidth: true
                    }
                    Column {
                        Layout.preferredWidth: 2
                        Layout.fillWidth: true
                        TextField {
                            maximumLength: TextLimits.number
                            id: qty
                            objectName: "qtyField"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: AppTheme.bodySize
                            placeholderText: line.row && line.row.hasSubUnit ? qsTr("auto.eg_1_10") : ""
                            inputMethodHints: line.row && line.row.hasSubUnit ? Qt.ImhNone : Qt.ImhFormattedNumbersOnly
                            text: line.row ? Fmt.localiseDigits(line.row.quantityText) : ""
                            // Typing the line's own figure leaves the bound text as it was, so
                            // the box itself shows what was typed in the page's digits.
                            onTextChanged: Fmt.showTypedDigits(qty)
                            onTextEdited: if (line.row) line.row.editQuantity(Fmt.latinDigits(text))
                            onActiveFocusChanged: {
                                if (!line.row)
                                    return
                                line.row.quantityFocused = activeFocus
                                if (activeFocus)
                                    selectAll()
                            }
                            Keys.onReturnPressed: { line.row.commitQuantity(); price.forceActiveFocus() }
                            Keys.onEnterPressed: { line.row.commitQuantity(); price.forceActiveFocus() }
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: text.length > 0
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: line.row ? line.row.baseQuantityText : ""
                            font.pixelSize: AppTheme.captionSize - 2
                            color: AppColors.mutedForeground
                        }
                    }
                    Column {
                        Layout.preferredWidth: 2
                        Layout.fillWidth: true
                        TextField {
                            maximumLength: TextLimits.number
                            id: price
                            objectName: "priceField"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: AppTheme.bodySize
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: line.row ? Fmt.localiseDigits(line.row.priceText) : ""
                            onTextChanged: Fmt.showTypedDigits(price)
                            onTextEdited: if (line.row) line.row.editPrice(Fmt.latinDigits(text))
                            onActiveFocusChanged: {
                                if (!line.row)
                                    return
                                line.row.priceFocused = activeFocus
                                if (activeFocus)
                                    selectAll()
                            }
                            Keys.onReturnPressed: { line.row.commitPrice(); root.backToSearch() }
                            Keys.onEnterPressed: { line.row.commitPrice(); root.backToSearch() }
                        }
                        Loader {
                            property var row: line.row
                            active: root.priceHint !== null
                            width: parent.width
                            sourceComponent: root.priceHint
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.preferredWidth: 2
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: line.row ? Fmt.money(line.row.total) : ""
                        font.pixelSize: AppTheme.bodySize
                        font.weight: Font.DemiBold
                    }
                    ToolButton {
                        Layout.preferredWidth: 36
                        ToolTip.visible: hovered
                        ToolTip.text: root.removeTip
                        contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                        onClicked: if (line.row) line.row.remove()
                    }
                }
            }
        }
    }
}
