import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Downloads every business record of the company as one JSON file from the server
// and saves it, byte for byte, where the user chooses.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.data_export")
    subtitle: qsTr("auto.data_export_desc")

    ExportDataController { id: ctl; onNotice: (text, kind) => Snacks.show(text, kind) }

    AppCard {
        Layout.fillWidth: true
        padding: 16
        implicitHeight: list.implicitHeight + 32
        ColumnLayout {
            id: list
            width: parent.width
            spacing: 6
            Text { text: qsTr("auto.included_in_export"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
            Repeater {
                model: ["auto.export_customers_suppliers", "auto.export_invoices", "auto.export_chart_of_accounts",
                    "auto.export_journal_entries", "auto.export_payments", "auto.export_products_inventory",
                    "auto.export_stock_movements", "auto.export_employees", "auto.export_bank_accounts",
                    "auto.export_purchase_orders", "auto.export_sales_orders", "auto.export_branches_users"]
                delegate: RowLayout {
                    required property string modelData
                    spacing: 8
                    Text { text: "✓"; color: AppColors.success; font.bold: true; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; text: qsTr(modelData); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 6
                color: AppColors.secondary
                radius: 6
                implicitHeight: hint.implicitHeight + 16
                Text {
                    id: hint
                    x: 8; y: 8
                    width: parent.width - 16
                    wrapMode: Text.WordWrap
                    text: qsTr("auto.export_file_format_hint")
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
            }
        }
    }
    Button {
        Layout.preferredWidth: 320
        highlighted: true
        Material.accent: AppTheme.filledFill
        enabled: !ctl.busy
        text: ctl.busy ? qsTr("auto.preparing_export") : "⭳  " + qsTr("auto.download_my_data")
        onClicked: ctl.download()
        BusyIndicator { visible: ctl.busy; running: visible; width: 20; height: 20; anchors.verticalCenter: parent.verticalCenter; x: 8 }
    }
}
