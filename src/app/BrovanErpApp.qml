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
    Material.accent: AppTheme.filledFill
    Material.primary: AppColors.chrome
    Material.background: AppColors.canvas
    Material.foreground: AppColors.foreground
    // Every page, popup and dialog of the window inherits it.
    font: I18n.controlFont

    // Every tooltip fastened to an item is one shared instance of the style's, whose
    // text reads markup: a tooltip naming a record (a category path, a bill's number, a
    // guest's phone) must show it as written. Made plain once, after the first frame.
    Item {
        Component.onCompleted: Qt.callLater(() => { ToolTip.toolTip.contentItem.textFormat = Text.PlainText })
    }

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

    // By address, not by type: a type named in this file is loaded with it, and the
    // shell names every feature's views, which a start to the login screen would load
    // (and compile the types of) before its first frame for nothing.
    Loader {
        anchors.fill: parent
        active: TokenStore.loggedIn
        source: OnboardingGate.owedForCurrentTenant ? Qt.resolvedUrl("../features/auth/presentation/OnboardingScreen.qml")
                                                     : Qt.resolvedUrl("../core/navigation/presentation/DesktopShell.qml")
    }

    // Quitting while changes are unsent or a money write is in doubt asks first and
    // says what waits; the answer "Quit" closes for good.
    property bool quitConfirmed: false
    SyncStatusController { id: quitStatus }
    Connections {
        target: TokenStore
        function onLoggedInChanged() { if (TokenStore.loggedIn) quitStatus.refresh() }
    }
    onClosing: function(close) {
        if (quitConfirmed || !TokenStore.loggedIn)
            return
        const question = quitStatus.quitQuestion()
        if (question === "")
            return
        close.accepted = false
        quitDialog.active = true
        quitDialog.item.text = question
        quitDialog.item.open()
    }
    // Made the first time a quit asks, and kept: a start does not build a dialog that
    // only the end of a session can show.
    Loader {
        id: quitDialog
        active: false
        sourceComponent: TitledDialog {
            id: dialog
            objectName: "quitDialog"
            property string text: ""
            parent: Overlay.overlay
            anchors.centerIn: parent
            modal: true
            title: I18n.t("sync_status.quit_title")
            width: Math.min(520, root.width - 40)
            Label {
                textFormat: Text.PlainText
                width: dialog.availableWidth
                text: dialog.text
                wrapMode: Text.Wrap
            }
            footer: DialogButtonBox {
                Button {
                    objectName: "quitStay"
                    text: I18n.t("sync_status.stay")
                    flat: true
                    DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                }
                Button {
                    objectName: "quitAnyway"
                    text: I18n.t("sync_status.quit")
                    DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                }
            }
            onAccepted: {
                root.quitConfirmed = true
                root.close()
            }
        }
    }

    // Ctrl+Q closes the window as its close button does, from any page or dialog.
    Shortcut {
        objectName: "quitShortcut"
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: root.close()
    }

    // The first frame has been drawn: what it does not show is made from then on.
    property bool firstFrameShown: false
    Connections {
        target: root
        enabled: !root.firstFrameShown
        function onFrameSwapped() { root.firstFrameShown = true }
    }

    // The app lock. With a session to guard it is made with the window, so it covers the
    // session from the start. A start to the login screen has nothing behind it to guard
    // (its cover fades in over several frames in any case), so there it is made once the
    // first frame is drawn; that frame does not wait for the cover, its lock and
    // unreadable screens and their types (loaded by address, not named here).
    Loader {
        id: lockCover
        active: TokenStore.loggedIn || root.firstFrameShown
        source: Qt.resolvedUrl("../core/security/AppLockCover.qml")
    }
    // Under the cover until it exists and while it shows.
    readonly property bool lockCovering: !lockCover.item || lockCover.item.visible
    // After the cover: it waits until the lock is lifted. Made once there is something
    // to say, so a start does not build a dialog it does not show, and kept from then
    // on: the dialog closes itself (unloading it from its own answer would destroy it
    // while it still runs). By address, as the cover: its type is not loaded with the
    // root view either.
    Loader {
        id: unreadableNotice
        function show() {
            if (!UnreadableFileNotice.pending || status !== Loader.Null)
                return
            // Covered from its creation on: made under the cover, it must not open first.
            setSource(Qt.resolvedUrl("../core/database/UnreadableFileNoticeDialog.qml"), { covered: root.lockCovering })
            if (item)
                item.covered = Qt.binding(() => root.lockCovering)
        }
        Component.onCompleted: show()
        Connections {
            target: UnreadableFileNotice
            function onChanged() { unreadableNotice.show() }
        }
    }

    // Messages of exports, attachments and dialogs, above every page and above an open
    // modal dialog (the overlay is the layer the dialogs live in).
    SnackBarHost { parent: Overlay.overlay }
}
