import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The counter's short receipt of a finished sale: the shop, the number and time, the
// lines sold, the VAT and the stored figures; "print" sends the same summary through the
// print dialog (over as many pages as its lines need) and leaves the preview open.
AppDialog {
    id: root
    objectName: "receiptPreview"
    property var controller: null
    property var sale: ({ invoiceNumber: "", total: 0, tendered: 0, change: 0 })
    readonly property var lines: sale.lines || []

    preferredWidth: 380
    contentItem: ColumnLayout {
        spacing: 8
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 4
            text: qsTr("auto.receipt")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            objectName: "receiptShop"
            visible: text !== ""
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            text: root.sale.shop || ""
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.bodySize
            font.bold: true
            color: AppColors.foreground
        }
        RowLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                font.pixelSize: AppTheme.bodySize
                text: root.sale.invoiceNumber
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                objectName: "receiptDate"
                visible: text !== ""
                text: root.sale.dateText || ""
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Rectangle { Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20; height: 1; color: AppColors.border }
        // A long basket scrolls here: the totals and the buttons below stay in the dialog.
        ListView {
            id: linesView
            objectName: "receiptLines"
            visible: root.lines.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.preferredHeight: Math.min(contentHeight, Math.max(120, root.maxContentHeight / 2))
            clip: true
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            model: root.lines
            readonly property bool scrolls: contentHeight > height + 1
            ScrollBar.vertical: ScrollBar { policy: linesView.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            delegate: RowLayout {
                required property var modelData
                width: linesView.width - (linesView.scrolls ? 12 : 0)
                spacing: 8
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: modelData.qtyText + " × " + modelData.priceText
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    text: modelData.totalText
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.foreground
                }
            }
        }
        Rectangle {
            visible: root.lines.length > 0
            Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20; height: 1; color: AppColors.border
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4
            CounterSummaryRow {
                visible: (root.sale.discount || 0) > 0
                label: qsTr("auto.discount")
                value: "-" + (root.sale.discountText || "")
            }
            CounterSummaryRow {
                objectName: "receiptVat"
                visible: (root.sale.vat || 0) > 0
                label: qsTr("auto.vat")
                value: root.sale.vatText || ""
            }
            CounterSummaryRow { bold: true; label: qsTr("auto.total_1"); value: Fmt.money(root.sale.total) }
            CounterSummaryRow { label: qsTr("auto.tendered"); value: Fmt.money(root.sale.tendered) }
            CounterSummaryRow {
                visible: root.sale.change > 0
                label: qsTr("auto.change")
                value: Fmt.money(root.sale.change)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            Button { flat: true; text: qsTr("auto.close"); onClicked: root.close() }
            Button {
                text: qsTr("auto.print")
                highlighted: true
                onClicked: if (root.controller) root.controller.printReceipt(root.sale)
            }
        }
    }
}
