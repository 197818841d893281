import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// The root view: the login screen while nobody is signed in, the set-up wizard while
// the company owes it, otherwise the desktop shell; the app lock above everything.
ApplicationWindow {
    id: root
    title: "Brovan Business"
    width: 1366
    height: 800
    minimumWidth: 1100
    minimumHeight: 700

    Material.theme: AppTheme.materialTheme
    Material.accent: AppColors.primary
    Material.primary: AppColors.chrome
    Material.background: AppColors.canvas
    Material.foreground: AppColors.foreground
    // Every page, popup and dialog of the window inherits it.
    font: I18n.controlFont

    // The sign-in pages exist only while nobody is signed in: a hidden login screen would
    // keep the last password (and the eye would show it) for the whole session.
    Loader {
        anchors.fill: parent
        active: !TokenStore.loggedIn
        sourceComponent: StackView {
            id: signedOut
            initialItem: loginPage
            Component {
                id: loginPage
                LoginScreen { stack: signedOut }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: TokenStore.loggedIn
        sourceComponent: OnboardingGate.owedForCurrentTenant ? onboardingComponent : homeComponent
    }
    Component {
        id: onboardingComponent
        OnboardingScreen { }
    }
    Component {
        id: homeComponent
        DesktopShell { }
    }

    // Ctrl+Q closes the window as its close button does, from any page or dialog.
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: root.close()
    }

    AppLockCover { id: lockCover }
    // After the cover: it waits until the lock is lifted.
    UnreadableFileNoticeDialog { covered: lockCover.visible }

    // Messages of exports, attachments and dialogs, above every page and above an open
    // modal dialog (the overlay is the layer the dialogs live in).
    SnackBarHost { parent: Overlay.overlay }
}
