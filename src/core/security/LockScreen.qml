import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The PIN screen: four digits, the unlock button, and the fingerprint when offered.
Rectangle {
    id: screen
    property string title: ""
    // The one-time proof of the last unlock, for a page that changes the lock itself.
    readonly property string proof: form.proof
    signal unlocked()

    color: AppTheme.darkTokens.inkNavy
    // Always on the dark navy page, whatever the theme in force: the dark token set.
    Material.theme: Material.Dark
    Material.accent: AppTheme.darkPrimary
    // The window sets the light set's foreground for every page; this page is dark, and
    // its text buttons would otherwise be drawn dark on the navy.
    Material.foreground: AppTheme.darkTokens.foreground

    LockScreenController {
        id: form
        onUnlocked: screen.unlocked()
        Component.onCompleted: tryBiometric()
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: 320
        spacing: 14

        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "lock"; size: 44; color: AppTheme.darkTokens.gold }
        Label {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: screen.title.length > 0 ? screen.title : qsTr("auto.app_lock")
            color: AppTheme.darkTokens.foreground
            font.pixelSize: AppTheme.headlineSmallSize
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("auto.enter_pin_to_continue")
            color: Qt.alpha(AppTheme.darkTokens.foreground, 0.8)
            font.pixelSize: AppTheme.labelSize
        }
        TextField {
            id: pinField
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            echoMode: TextInput.Password
            passwordCharacter: "•"
            maximumLength: 4
            enabled: !form.busy
            color: AppTheme.darkTokens.foreground
            font.pixelSize: AppTheme.headlineLargeSize
            font.letterSpacing: 10
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            placeholderText: "• • • •"
            placeholderTextColor: Qt.alpha(AppTheme.darkTokens.mutedForeground, 0.6)
            background: Rectangle {
                implicitHeight: 56
                radius: AppTheme.inputRadius
                color: Qt.alpha(AppTheme.darkTokens.foreground, 0.06)
                border.width: pinField.activeFocus ? 1.5 : 1
                border.color: pinField.activeFocus ? AppTheme.darkTokens.gold : Qt.alpha(AppTheme.darkTokens.foreground, 0.16)
            }
            text: form.pin
            onTextChanged: form.pin = text
            onAccepted: form.submit()
            Component.onCompleted: forceActiveFocus()
        }
        Label {
            textFormat: Text.PlainText
            visible: form.errorText.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: form.errorText
            color: AppTheme.darkTokens.destructive
            font.pixelSize: AppTheme.bodySize
        }
        Button {
            id: unlockButton
            Layout.fillWidth: true
            implicitHeight: 48
            highlighted: true
            enabled: !form.busy
            text: form.busy ? "" : qsTr("auto.unlock")
            // A fill of its own: the style's raised fill is an effect that the software
            // renderer leaves out, and the navy label would vanish on the navy page.
            background: Rectangle {
                implicitHeight: 48
                radius: AppTheme.buttonRadius
                color: unlockButton.down ? Qt.darker(AppTheme.darkPrimary, 1.15)
                     : unlockButton.hovered ? Qt.lighter(AppTheme.darkPrimary, 1.08) : AppTheme.darkPrimary
                opacity: unlockButton.enabled ? 1 : 0.6
            }
            // Navy on the light accent: the style's white text would barely show.
            contentItem: Label {
                textFormat: Text.PlainText
                text: unlockButton.text
                font: unlockButton.font
                color: AppTheme.darkTokens.inkNavy
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: form.submit()
            BusyIndicator { anchors.centerIn: parent; running: form.busy; visible: form.busy; implicitWidth: 24; implicitHeight: 24 }
        }
        Button {
            visible: form.biometricOffered
            enabled: !form.busy
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: qsTr("auto.fingerprint")
            contentItem: RowLayout {
                spacing: 8
                MaterialIcon { name: "fingerprint"; color: AppTheme.darkPrimary }
                Label { text: qsTr("auto.fingerprint"); color: AppTheme.darkPrimary; font.pixelSize: AppTheme.labelSize }
            }
            onClicked: form.tryBiometric()
        }
    }
}
