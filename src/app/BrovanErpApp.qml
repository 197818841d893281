import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

ApplicationWindow {
    id: root
    title: "Brovan Business"
    width: 1366
    height: 800
    minimumWidth: 1100
    minimumHeight: 700
    visible: true

    Material.theme: Material.Light
    Material.accent: Material.Teal

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Brovan Business"
            font.pixelSize: 32 * I18n.textScale
            font.weight: Font.DemiBold
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("auto.app_tagline")
            font.pixelSize: 16 * I18n.textScale
            opacity: 0.7
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.bengali ? "English" : "বাংলা"
            onClicked: I18n.language = I18n.bengali ? "en" : "bn"
        }
    }
}
