import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The counter's short receipt of a finished sale; "print" sends the same summary as
// one page through the print dialog and leaves the preview open.
AppDialog {
    id: root
    objectName: "receiptPreview"
    property var controller: null
    property var sale: ({ invoiceNumber: "", total: 0, tendered: 0, change: 0 })

    contentItem: ColumnLayout {
        implicitWidth: 360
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
            font.pixelSize: AppTheme.bodySize
            Layout.leftMargin: 20
            text: root.sale.invoiceNumber
            font.bold: true
            color: AppColors.foreground
        }
        Rectangle { Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20; height: 1; color: AppColors.border }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4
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
