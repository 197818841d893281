import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Creates a new company with its first user: phone, SMS code, then the details.
Page {
    id: page
    signal back()

    // Like the login page, on the brand's dark surface in both modes (dark token set).
    readonly property color fg: AppTheme.darkTokens.foreground
    readonly property color soft: Qt.alpha(AppTheme.darkTokens.foreground, 0.8)
    readonly property color muted: AppTheme.darkTokens.mutedForeground
    readonly property color blue: AppTheme.darkPrimary
    Material.theme: Material.Dark
    Material.accent: blue
    Material.foreground: fg

    SignupController {
        id: form
        onNotice: (text, success) => snack.show(text, success)
        onSaved: page.back()
    }

    background: Rectangle {
        color: AppTheme.darkTokens.inkNavy
        LoginGlow { x: -240; y: -260; size: 600; strength: 0.12; tint: AppTheme.darkTokens.gold }
        LoginGlow { x: parent.width - 360; y: parent.height - 360; size: 640; strength: 0.16 }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(520, parent.width - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(32, (parent.height - implicitHeight) / 2)
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 56; height: 56; radius: 14
                gradient: Gradient {
                    GradientStop { position: 0.0; color: AppTheme.darkTokens.gold }
                    GradientStop { position: 1.0; color: page.blue }
                }
                Label { anchors.centerIn: parent; text: "B"; color: AppTheme.onPrimary; font.pixelSize: AppTheme.headlineLargeSize; font.bold: true }
            }
            Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.signup_title"); color: page.fg; font.pixelSize: AppTheme.headlineLargeSize; font.bold: true }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("auto.signup_subtitle")
                color: page.muted
                font.pixelSize: AppTheme.labelSize
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: cardContent.implicitHeight + 56
                radius: 18
                color: Qt.alpha(AppTheme.darkTokens.card, 0.92)
                border.color: AppTheme.darkTokens.border

                ColumnLayout {
                    id: cardContent
                    anchors.fill: parent
                    anchors.margins: 28
                    spacing: 14

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: ["auto.signup_step_phone", "auto.signup_step_otp", "auto.signup_step_shop"]
                            RowLayout {
                                Layout.fillWidth: index > 0
                                spacing: 6
                                Rectangle {
                                    visible: index > 0
                                    Layout.fillWidth: true
                                    height: 2
                                    color: index <= form.step ? page.blue : Qt.alpha(page.fg, 0.12)
                                }
                                Rectangle {
                                    width: 28; height: 28; radius: 14
                                    color: index <= form.step ? page.blue : Qt.alpha(page.fg, 0.10)
                                    Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: index < form.step ? "✓" : (I18n.bengali ? Fmt.localiseDigits(String(index + 1)) : String(index + 1)); color: AppTheme.onPrimary; font.bold: true }
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    text: qsTr(modelData)
                                    color: index <= form.step ? page.fg : page.muted
                                    font.pixelSize: AppTheme.bodySize
                                }
                            }
                        }
                    }

                    // Phone
                    AuthTextField {
                        visible: form.step === SignupController.PhoneStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_phone_label")
                        iconName: "phone_iphone"
                        // Drawn again on a language change, as the labels around it are.
                        placeholderText: Fmt.localiseDigits("01712345678") + StatusLabel.redraw
                        validator: RegularExpressionValidator { regularExpression: /[0-9+\- ]*/ }
                        text: form.phone
                        onTextChanged: form.phone = text
                        onAccepted: form.submit()
                    }
                    Label {
                        visible: form.step === SignupController.PhoneStep
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTr("auto.signup_phone_help")
                        color: page.muted
                        font.pixelSize: AppTheme.smallSize
                    }

                    // Code
                    AuthTextField {
                        visible: form.step === SignupController.OtpStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_otp_label")
                        iconName: "sms"
                        placeholderText: "------"
                        maximumLength: 6
                        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
                        text: form.code
                        onTextChanged: form.code = text
                        onAccepted: form.submit()
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: form.step === SignupController.OtpStep
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: I18n.fill(qsTr("auto.signup_otp_help"), { phone: form.phone.trim() })
                        color: page.muted
                        font.pixelSize: AppTheme.smallSize
                    }

                    // Details
                    AuthTextField {
                        visible: form.step === SignupController.DetailsStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_shop_label")
                        iconName: "storefront"
                        placeholderText: qsTr("auto.signup_shop_hint")
                        text: form.shopName
                        onTextChanged: form.shopName = text
                    }
                    AuthTextField {
                        visible: form.step === SignupController.DetailsStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_name_label")
                        iconName: "person"
                        text: form.fullName
                        onTextChanged: form.fullName = text
                    }
                    AuthTextField {
                        visible: form.step === SignupController.DetailsStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_email_label")
                        iconName: "mail"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        text: form.email
                        onTextChanged: form.email = text
                    }
                    AuthTextField {
                        visible: form.step === SignupController.DetailsStep
                        enabled: !form.busy
                        label: qsTr("auto.signup_password_label")
                        iconName: "lock"
                        echoMode: form.passwordHidden ? TextInput.Password : TextInput.Normal
                        text: form.password
                        onTextChanged: form.password = text
                        onAccepted: form.submit()
                        ToolButton {
                            text: form.passwordHidden ? "○" : "◉"
                            implicitWidth: 36; implicitHeight: 36
                            onClicked: form.togglePasswordHidden()
                        }
                    }
                    Label {
                        visible: form.step === SignupController.DetailsStep
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTr("auto.signup_password_rule")
                        color: page.muted
                        font.pixelSize: AppTheme.smallSize
                    }

                    Button {
                        id: submitButton
                        Layout.fillWidth: true
                        implicitHeight: 50
                        highlighted: true
                        Material.accent: page.blue
                        font.bold: true
                        text: form.busy ? "" : (form.step === SignupController.PhoneStep ? qsTr("auto.signup_send_code")
                              : form.step === SignupController.OtpStep ? qsTr("auto.signup_verify_code")
                              : qsTr("auto.signup_create_company"))
                        onClicked: form.submit()
                        // A fill of its own: the style's raised fill is an effect that the
                        // software renderer leaves out, and the navy label would vanish.
                        background: Rectangle {
                            implicitHeight: 50
                            radius: AppTheme.buttonRadius
                            color: submitButton.down ? Qt.darker(page.blue, 1.15)
                                 : submitButton.hovered ? Qt.lighter(page.blue, 1.08) : page.blue
                            opacity: submitButton.enabled ? 1 : 0.6
                        }
                        // Navy on the blue, as on the sign-in and lock pages (white reads at under 3 : 1).
                        contentItem: Label {
                            textFormat: Text.PlainText
                            text: submitButton.text
                            font: submitButton.font
                            color: AppTheme.darkTokens.inkNavy
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        BusyIndicator { anchors.centerIn: parent; running: form.busy; visible: form.busy; implicitWidth: 26; implicitHeight: 26 }
                    }
                    Button {
                        visible: form.step === SignupController.OtpStep
                        enabled: !form.busy
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        Material.foreground: page.blue
                        text: qsTr("auto.signup_change_number")
                        onClicked: form.changeNumber()
                    }
                }
            }

            Button {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                enabled: !form.busy
                Material.foreground: page.soft
                text: qsTr("auto.signup_back_to_login")
                onClicked: page.back()
                contentItem: RowLayout {
                    spacing: 8
                    MaterialIcon { name: "arrow_back"; size: 18; color: page.soft }
                    Label { text: qsTr("auto.signup_back_to_login"); color: page.soft; font.pixelSize: AppTheme.labelSize }
                }
            }
        }
    }

    TitledDialog {
        anchors.centerIn: parent
        // As wide as its text is set: sized by its content, the box took the text's
        // unwrapped width and its buttons' widths fed back into its own.
        width: 380 + leftPadding + rightPadding
        modal: true
        visible: form.unsentCount > 0
        title: qsTr("auto.unsent_changes_title")
        Label {
            textFormat: Text.PlainText
            width: 380
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("auto.unsent_changes_sign_in_body", "", form.unsentCount), { count: Fmt.count(form.unsentCount) })
        }
        footer: DialogButtonBox {
            Button { text: qsTr("app_lock_unreadable.cancel"); flat: true; onClicked: form.cancelUnsent() }
            Button { text: qsTr("app_lock_unreadable.sign_in_anyway"); flat: true; onClicked: form.confirmUnsent() }
        }
    }

    AuthSnackBar { id: snack }
}
