import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The texts the language scales, side by side: a page heading and body, a field and a
// combo box, and a dialog of the style with its title, fields and buttons, open.
ApplicationWindow {
    width: 1100
    height: 700
    visible: true
    Material.theme: AppTheme.materialTheme
    Material.accent: AppColors.primary
    Material.background: AppColors.canvas
    Material.foreground: AppColors.foreground
    font: I18n.controlFont
    color: AppColors.canvas

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        Label { text: qsTr("auto.new_product"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
        Label { text: qsTr("auto.unsent_changes_title"); color: AppColors.mutedForeground }
        RowLayout {
            spacing: 12
            SearchField { Layout.preferredWidth: 320; hint: qsTr("auto.product_name") }
            ComboBox { font.pixelSize: AppTheme.fieldSize; model: [qsTr("auto.unit")] }
            Button { text: qsTr("auto.save") }
        }
        Item { Layout.fillHeight: true }
    }

    TitledDialog {
        anchors.centerIn: parent
        modal: true
        title: qsTr("auto.new_product")
        Component.onCompleted: open()
        ColumnLayout {
            spacing: 8
            Label { text: qsTr("auto.product_name_star"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { Layout.preferredWidth: 360; font.pixelSize: AppTheme.fieldSize; text: "চাল মিনিকেট ৫০ কেজি" }
            Label { text: qsTr("auto.sale_price"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { Layout.preferredWidth: 360; font.pixelSize: AppTheme.fieldSize; text: Fmt.money(3250) }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button { text: qsTr("auto.cancel"); flat: true }
                Button { text: qsTr("auto.save"); highlighted: true }
            }
        }
    }
}
