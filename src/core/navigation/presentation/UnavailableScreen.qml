import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The page of a menu screen whose feature this version does not have yet: it names
// the screen, so the whole menu can be walked.
Page {
    id: page
    property string titleBn: ""
    property string titleEn: ""
    readonly property string screenTitle: I18n.bengali ? titleBn : titleEn

    background: Rectangle { color: AppColors.canvas }
    header: ToolBar {
        background: Rectangle {
            implicitHeight: 56
            color: AppColors.chrome
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        }
        Label {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: page.screenTitle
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
            name: "construction"
            size: 56
            color: AppColors.mutedForeground
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("shell.unavailable_title")
            color: AppColors.foreground
            font.pixelSize: AppTheme.fieldSize
            font.weight: Font.DemiBold
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("shell.unavailable_body"), { name: page.screenTitle })
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.labelSize
        }
    }
}
