import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Shown when the lock state cannot be read: retry, or sign in again (warning first
// when changes have not been sent yet).
Rectangle {
    id: screen
    property AppLockGate gate: AppLockGate { }
    color: AppTheme.darkTokens.inkNavy
    // Always on the dark navy page, whatever the theme in force: the dark token set.
    Material.theme: Material.Dark
    Material.accent: AppTheme.darkPrimary
    // The window sets the light set's foreground for every page; this page is dark, and
    // its text buttons would otherwise be drawn dark on the navy.
    Material.foreground: AppTheme.darkTokens.foreground

    ColumnLayout {
        anchors.centerIn: parent
        width: 420
        spacing: 12

        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "lock_reset"; size: 44; color: AppTheme.darkTokens.gold }
        Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("app_lock_unreadable.title"); color: AppTheme.darkTokens.foreground; font.pixelSize: AppTheme.titleLargeSize; font.bold: true }
        Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: qsTr("app_lock_unreadable.body"); color: Qt.alpha(AppTheme.darkTokens.foreground, 0.8) }
        Label { textFormat: Text.PlainText; visible: screen.gate.errorText.length > 0; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: screen.gate.errorText; color: AppTheme.darkTokens.destructive }

        ColumnLayout {
            visible: screen.gate.pendingCount === 0
            Layout.fillWidth: true
            Button {
                id: retryButton
                Layout.fillWidth: true
                highlighted: true
                enabled: !screen.gate.busy
                text: qsTr("app_lock_unreadable.retry")
                onClicked: screen.gate.retry()
                // A fill of its own: the style's raised fill is an effect that the software
                // renderer leaves out, and the navy label would vanish on the navy page.
                background: Rectangle {
                    implicitHeight: 40
                    radius: AppTheme.buttonRadius
                    color: retryButton.down ? Qt.darker(AppTheme.darkPrimary, 1.15)
                         : retryButton.hovered ? Qt.lighter(AppTheme.darkPrimary, 1.08) : AppTheme.darkPrimary
                    opacity: retryButton.enabled ? 1 : 0.6
                }
                // Navy on the light accent: the style's white text would barely show.
                contentItem: Label {
                    textFormat: Text.PlainText
                    text: retryButton.text
                    font: retryButton.font
                    color: AppTheme.darkTokens.inkNavy
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                id: signInButton
                Layout.fillWidth: true
                flat: true
                enabled: !screen.gate.busy
                text: qsTr("app_lock_unreadable.sign_in")
                onClicked: screen.gate.signIn(false)
                background: Rectangle {
                    implicitHeight: 40
                    radius: AppTheme.buttonRadius
                    color: signInButton.hovered ? Qt.alpha(AppTheme.darkTokens.foreground, 0.06) : "transparent"
                    border.color: Qt.alpha(AppTheme.darkTokens.foreground, 0.35)
                }
            }
        }
        ColumnLayout {
            visible: screen.gate.pendingCount > 0
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: qsTr("app_lock_unreadable.pending_title"); color: AppTheme.darkTokens.destructive; font.bold: true }
            Label { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; text: I18n.fill(qsTr("app_lock_unreadable.pending_body", "", screen.gate.pendingCount), { count: Fmt.count(screen.gate.pendingCount) }); color: Qt.alpha(AppTheme.darkTokens.foreground, 0.8) }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Button { flat: true; enabled: !screen.gate.busy; text: qsTr("app_lock_unreadable.cancel"); onClicked: screen.gate.cancelPending() }
                Button { flat: true; enabled: !screen.gate.busy; text: qsTr("app_lock_unreadable.sign_in_anyway"); onClicked: screen.gate.signIn(true) }
            }
        }
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: screen.gate.busy; running: screen.gate.busy }
    }
}
