import QtQuick
import QtQuick.Layouts
import Brovan

// One pharmacy batch: product, batch and stock, the expiry in its tone, the MRP.
AppCard {
    id: root
    property var batch: ({})
    readonly property color tone: batch.tone === "destructive" ? AppColors.destructive
        : batch.tone === "warning" ? AppColors.warning : AppColors.success
    padding: 12
    implicitHeight: 86
    RowLayout {
        anchors.fill: parent
        spacing: 12
        Rectangle {
            width: 40; height: 40; radius: 10
            color: Qt.alpha(AppColors.primary, 0.12)
            MaterialIcon { anchors.centerIn: parent; name: "medication"; size: 22; color: AppColors.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.batch.productName || ""; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.batch.stockShown || root.batch.stockLine || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; objectName: "expiryLine"; Layout.fillWidth: true; text: root.batch.expiryLine || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; font.weight: Font.DemiBold; color: root.tone }
        }
        Text { textFormat: Text.PlainText; text: Fmt.money(root.batch.mrp || 0); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.primary }
    }
}
