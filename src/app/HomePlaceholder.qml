import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The signed-in home until the desktop shell is part of the module.
Page {
    id: page
    signal signOut()
    background: Rectangle { color: AppColors.canvas }
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Label { Layout.alignment: Qt.AlignHCenter; text: "Brovan Business"; color: AppColors.foreground; font.pixelSize: 30; font.bold: true }
        Label { Layout.alignment: Qt.AlignHCenter; text: TokenStore.userName.length > 0 ? TokenStore.userName : TokenStore.userEmail; color: AppColors.mutedForeground; font.pixelSize: 16 * I18n.textScale }
        Button { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.logout"); onClicked: page.signOut() }
    }
}
