import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Shown in place of a screen the user may not open.
Page {
    id: page
    property string featureName: ""

    background: Rectangle { color: AppColors.canvas }
    header: ToolBar {
        background: Rectangle { color: AppColors.chrome }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: qsTr("auto.no_permission")
            color: AppColors.foreground
            font.pixelSize: AppTheme.appBarTitleSize
            font.bold: true
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "lock"
            size: 64
            color: AppColors.mutedForeground
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("auto.no_permission_for_named_feature"), { featureName: page.featureName })
            color: AppColors.foreground
            font.pixelSize: AppTheme.fieldSize
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("auto.contact_admin_for_permission")
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.labelSize
        }
    }
}
