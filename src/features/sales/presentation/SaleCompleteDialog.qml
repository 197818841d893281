import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A recorded counter sale: its number, total, what was tendered, and the change,
// advance and loyalty points when there are any. Closes with "print" for the preview.
AppDialog {
    id: root
    objectName: "saleCompleteDialog"
    property var sale: ({ invoiceNumber: "", total: 0, tendered: 0, change: 0, advance: 0, loyalty: 0 })

    preferredWidth: 380
    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.margins: 20
            Layout.bottomMargin: 4
            spacing: 8
            MaterialIcon { name: "check_circle"; size: 26; color: AppColors.success }
            Text {
                text: qsTr("auto.sale_completed")
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "saleNumber"
            Layout.leftMargin: 20
            text: root.sale.invoiceNumber
            font.bold: true
            font.pixelSize: AppTheme.subtitleSize
            color: AppColors.foreground
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4
            CounterSummaryRow { label: qsTr("auto.total_1"); value: Fmt.money(root.sale.total) }
            CounterSummaryRow { label: qsTr("auto.tendered"); value: Fmt.money(root.sale.tendered) }
            CounterSummaryRow {
                visible: root.sale.change > 0
                label: qsTr("auto.change")
                value: Fmt.money(root.sale.change)
                valueColor: AppColors.gold
            }
            CounterSummaryRow {
                visible: root.sale.advance > 0
                label: qsTr("auto.kept_as_advance")
                value: Fmt.money(root.sale.advance)
                valueColor: AppColors.success
            }
            CounterSummaryRow {
                visible: root.sale.loyalty > 0
                label: qsTr("auto.loyalty_points_earned")
                value: Fmt.count(root.sale.loyalty)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            Button { flat: true; text: qsTr("auto.close"); onClicked: root.close() }
            Button {
                objectName: "printReceipt"
                text: qsTr("auto.print_receipt")
                highlighted: true
                onClicked: root.closeWith("print")
            }
        }
    }
}
