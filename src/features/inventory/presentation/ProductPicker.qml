import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The searchable product list of the picker: the active local products, found by
// name, SKU or barcode as you type, or by a scanned code. A caller may give
// `subtitleFor(product)` and `trailingFor(product)` texts for each row (the product as
// {id, name, costPrice, salePrice, currentStock}), or one `trailingIcon` for every row.
Item {
    id: root
    property var subtitleFor: null
    property var trailingFor: null
    property string trailingIcon: ""
    property bool scanning: false
    signal picked(var product)
    implicitWidth: 720
    implicitHeight: 560

    function reset() { search.text = ""; ctl.search(""); search.forceActiveFocus() }

    ProductPickerController {
        id: ctl
        onPicked: (product) => root.picked(product)
        onNotice: (text, kind) => snack.show(text, kind)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 0
            spacing: 8
            TextField {
                maximumLength: TextLimits.code
                font.pixelSize: AppTheme.fieldSize
                id: search
                objectName: "pickerSearch"
                Layout.fillWidth: true
                placeholderText: qsTr("auto.search_product_sku_barcode")
                leftPadding: 36
                focus: true
                onTextEdited: ctl.search(text)
                background: Rectangle {
                    implicitHeight: 40
                    radius: AppTheme.inputRadius
                    color: AppColors.secondary
                    border.color: search.activeFocus ? AppColors.primary : AppColors.border
                }
                MaterialIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
            }
            ToolButton {
                enabled: !root.scanning
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.scan_barcode")
                contentItem: MaterialIcon { name: "qr_code_scanner"; color: root.scanning ? AppColors.mutedForeground : AppColors.primary }
                onClicked: { root.scanning = true; scanDialog.open() }
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            SkeletonList { visible: ctl.loading; anchors.fill: parent; anchors.margins: 16; rowCount: 6 }
            ErrorRetry {
                visible: !ctl.loading && ctl.loadError.length > 0
                anchors.fill: parent
                title: qsTr("auto.failed_to_load_list")
                detail: ctl.loadError
                onRetry: ctl.retry()
            }
            EmptyState {
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.model.count === 0
                anchors.fill: parent
                icon: ctl.query.trim().length > 0 ? "search_off" : "inventory_2"
                message: ctl.query.trim().length > 0 ? I18n.fill(qsTr("auto.no_match_for_query"), { query: ctl.query }) : qsTr("auto.no_products_yet")
            }
            ListView {
                id: list
                objectName: "productPickerList"
                anchors.fill: parent
                visible: !ctl.loading && ctl.model.count > 0
                clip: true
                // The rows follow every keystroke: none is built ahead to be cancelled when
                // they shrink past it.
                cacheBuffer: 0
                model: ctl.model
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: ItemDelegate {
                    required property int index
                    required property string name
                    required property string stockLine
                    required property double salePrice
                    required property double costPrice
                    required property double currentStock
                    required property var localId
                    width: list.width
                    height: 56
                    readonly property var rowProduct: ({ id: localId, name: name, costPrice: costPrice, salePrice: salePrice, currentStock: currentStock })
                    readonly property string sub: typeof root.subtitleFor === "function" ? (root.subtitleFor(rowProduct) || "") : ""
                    readonly property string trail: typeof root.trailingFor === "function" ? (root.trailingFor(rowProduct) || "") : ""
                    contentItem: RowLayout {
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: name; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; Layout.fillWidth: true }
                            Text { textFormat: Text.PlainText; text: sub.length > 0 ? sub : stockLine; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: root.trailingIcon.length === 0
                            font.pixelSize: AppTheme.bodySize
                            text: trail.length > 0 ? trail : Fmt.money(salePrice)
                            font.bold: true
                            color: AppColors.primary
                        }
                        MaterialIcon {
                            visible: root.trailingIcon.length > 0
                            name: root.trailingIcon
                            size: 22
                            color: AppColors.primary
                        }
                    }
                    onClicked: ctl.pick(index)
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                }
            }
        }
    }

    AppDialog {
        id: scanDialog
        contentItem: BarcodeCameraScreen {
            implicitWidth: 420
            implicitHeight: 300
            onCodeEntered: (code) => scanDialog.closeWith(code)
            onCancelled: scanDialog.closeWith(undefined)
        }
        onFinished: (value) => {
            root.scanning = false
            if (value)
                ctl.scan(value)
        }
    }

    SnackBarHost { id: snack }
}
