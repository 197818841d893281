import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// How the account and this computer are protected: the password-reset mail and
// two-factor authentication on the server; the app-lock PIN and fingerprint unlock here.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    // What the current-PIN check is for, once the lock view reports success.
    property string pinPurpose: ""
    // The lock view's proof that the current PIN was just confirmed; spent by the change.
    property string pinProof: ""

    SecuritySettingsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCodeAsked: (mode, title, key) => codeDialog.ask(mode, title, key)
        onResetAsked: text => { resetDialog.text = text; resetDialog.open() }
    }

    BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: ctl.loading }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: body
            width: Math.min(760, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 16
            Text { text: qsTr("auto.security"); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
            AppCard {
                Layout.fillWidth: true
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    RowLayout { spacing: 8; MaterialIcon { name: "shield"; size: 22; color: AppColors.primary } Text { text: qsTr("settings.account_security"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground } }
                    SecurityActionRow { icon: "password"; title: qsTr("auto.change_password"); subtitle: qsTr("auto.change_via_email_link"); onActivated: ctl.sendPasswordReset() }
                    SecurityToggleRow {
                        title: qsTr("auto.two_factor_authentication_2fa")
                        subtitle: ctl.twoFactorUnknown ? qsTr("auto.status_unknown_needs_internet") : qsTr("auto.six_digit_code_from_authenticator_app")
                        checked: ctl.twoFactorOn
                        enabled: !ctl.twoFactorUnknown
                        onToggled: wanted => ctl.toggleTwoFactor(wanted)
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    RowLayout { spacing: 8; MaterialIcon { name: "phonelink_lock"; size: 22; color: AppColors.primary } Text { text: qsTr("auto.this_phone"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground } }
                    SecurityToggleRow {
                        title: qsTr("auto.app_lock_pin")
                        subtitle: qsTr("auto.pin_required_on_open_and_after_a_minute")
                        checked: ctl.pinSet
                        onToggled: wanted => {
                            if (wanted) pinDialog.ask("enable")
                            else { page.pinPurpose = "disable"; currentPin.ask(qsTr("auto.enter_pin_to_disable_lock")) }
                        }
                    }
                    SecurityActionRow {
                        visible: ctl.pinSet
                        icon: "password"
                        title: qsTr("auto.change_pin")
                        onActivated: { page.pinPurpose = "change"; currentPin.ask(qsTr("auto.enter_current_pin")) }
                    }
                    SecurityToggleRow {
                        visible: ctl.pinSet
                        title: qsTr("auto.fingerprint")
                        subtitle: ctl.biometricAvailable ? qsTr("auto.unlock_with_fingerprint_instead_of_pin") : qsTr("auto.no_fingerprint_registered_on_this_phone")
                        checked: ctl.biometricOn
                        enabled: ctl.biometricAvailable
                        onToggled: wanted => ctl.toggleBiometric(wanted)
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                padding: 16
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    RowLayout { spacing: 8; MaterialIcon { name: "smartphone"; size: 22; color: AppColors.primary } Text { text: qsTr("auto.device"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground } }
                    SecurityActionRow { icon: "devices"; title: ctl.deviceLabel; subtitle: ctl.accountEmail; actionable: false }
                }
            }
        }
    }

    // The new PIN, twice; the digits live in the fields while the dialog is open.
    TitledDialog {
        id: pinDialog
        property string purpose: ""
        property string problem: ""
        function ask(p) { purpose = p; problem = ""; pin1.text = ""; pin2.text = ""; open() }
        anchors.centerIn: parent
        modal: true
        width: Math.min(380, page.width - 48)
        title: qsTr("auto.set_app_pin")
        onOpened: pin1.forceActiveFocus()
        onClosed: { pin1.text = ""; pin2.text = "" }
        ColumnLayout {
            width: parent.width
            TextField { id: pin1; Layout.fillWidth: true; placeholderText: qsTr("settings.four_digit_pin"); echoMode: TextInput.Password; maximumLength: 4; inputMethodHints: Qt.ImhDigitsOnly; validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ } }
            TextField { id: pin2; Layout.fillWidth: true; placeholderText: qsTr("auto.re_enter_pin"); echoMode: TextInput.Password; maximumLength: 4; inputMethodHints: Qt.ImhDigitsOnly; validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ } }
            Text { textFormat: Text.PlainText; visible: pinDialog.problem.length > 0; text: pinDialog.problem; font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; onClicked: pinDialog.close() }
            Button {
                text: qsTr("auto.save")
                flat: true
                onClicked: {
                    pinDialog.problem = ctl.newPinProblem(pin1.text, pin2.text)
                    if (pinDialog.problem.length > 0) return
                    if (pinDialog.purpose === "change") { ctl.changePin(pin1.text, page.pinProof); page.pinProof = "" }
                    else ctl.enableLock(pin1.text)
                    pinDialog.close()
                }
            }
        }
    }

    // The current PIN through the lock view (its lock-out included); only its success counts.
    Popup {
        id: currentPin
        property string title: ""
        function ask(t) { title = t; open() }
        anchors.centerIn: parent
        width: Math.min(420, page.width - 48)
        height: Math.min(520, page.height - 48)
        modal: true
        closePolicy: Popup.CloseOnEscape
        padding: 0
        onClosed: lockLoader.active = false
        onOpened: lockLoader.active = true
        Loader {
            id: lockLoader
            anchors.fill: parent
            active: false
            sourceComponent: LockScreen {
                id: lockView
                title: currentPin.title
                onUnlocked: {
                    page.pinProof = lockView.proof
                    currentPin.close()
                    if (page.pinPurpose === "disable") { ctl.disableLock(page.pinProof); page.pinProof = "" }
                    else if (page.pinPurpose === "change") pinDialog.ask("change")
                }
            }
        }
    }

    // The six digits, and on setting up the key to add to the authenticator app. The
    // key is shown here only and goes when the dialog closes.
    TitledDialog {
        id: codeDialog
        property string mode: ""
        property string key: ""
        function ask(m, t, k) { mode = m; title = t; key = k; code.text = ""; open() }
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, page.width - 48)
        onOpened: code.forceActiveFocus()
        onClosed: { key = ""; code.text = "" }
        ColumnLayout {
            width: parent.width
            spacing: 8
            Text { visible: codeDialog.key.length > 0; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("auto.add_this_key_to_authenticator_app"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            TextEdit { visible: codeDialog.key.length > 0; Layout.fillWidth: true; readOnly: true; selectByMouse: true; text: codeDialog.key; font.family: "monospace"; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground; wrapMode: TextEdit.WrapAnywhere }
            TextField { id: code; Layout.fillWidth: true; placeholderText: qsTr("auto.6_digit_code"); maximumLength: 6; inputMethodHints: Qt.ImhDigitsOnly; validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ } }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; onClicked: codeDialog.close() }
            Button {
                text: qsTr("auto.confirm")
                flat: true
                onClicked: {
                    if (code.text.length !== 6) return
                    ctl.confirmCode(codeDialog.mode, code.text)
                    codeDialog.close()
                }
            }
        }
    }

    TitledDialog {
        id: resetDialog
        property string text: ""
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, page.width - 48)
        title: qsTr("auto.change_password")
        Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.WordWrap; text: resetDialog.text; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; onClicked: resetDialog.close() }
            Button { text: qsTr("auto.send"); flat: true; onClicked: { resetDialog.close(); ctl.confirmPasswordReset() } }
        }
    }

    SnackBarHost { id: snack }
}
