import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The sign-in page: brand panel on the left, the sign-in card on the right.
Page {
    id: page
    property StackView stack: null

    // The page stays on the brand's dark surface in both modes: it draws with the dark
    // token set, and Material's own parts (dialog, tool tips, ripples) follow it.
    readonly property color fg: AppTheme.darkTokens.foreground
    readonly property color soft: Qt.alpha(AppTheme.darkTokens.foreground, 0.8)
    readonly property color muted: AppTheme.darkTokens.mutedForeground
    readonly property color gold: AppTheme.darkTokens.gold
    readonly property color blue: AppTheme.darkPrimary
    Material.theme: Material.Dark
    Material.accent: blue
    Material.foreground: fg

    LoginController {
        id: form
        onNotice: (text, success) => snack.show(text, success)
    }

    background: Item {
        Canvas {
            id: dots
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                // The whole backdrop is this one picture, its navy fall included: each
                // kind of shape drawn apart costs the first frame a GPU program to build.
                const fall = ctx.createLinearGradient(0, 0, 0, height)
                fall.addColorStop(0, AppTheme.darkTokens.inkNavy)
                fall.addColorStop(1, Qt.darker(AppTheme.darkTokens.canvas, 1.5))
                ctx.fillStyle = fall
                ctx.fillRect(0, 0, width, height)
                // The two soft blue glows, top left and bottom right, in the same picture as
                // the dots: one texture for the whole backdrop.
                function glow(cx, cy, r, strength) {
                    const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
                    g.addColorStop(0, Qt.alpha(page.blue, strength))
                    g.addColorStop(0.55, Qt.alpha(page.blue, strength * 0.45))
                    g.addColorStop(1, Qt.alpha(page.blue, 0))
                    ctx.fillStyle = g
                    ctx.fillRect(cx - r, cy - r, 2 * r, 2 * r)
                }
                glow(60, 40, 320, 0.18)
                glow(width - 40, height - 40, 340, 0.14)
                ctx.fillStyle = Qt.alpha(page.fg, 0.035)
                for (let y = 0; y < height; y += 26)
                    for (let x = 0; x < width; x += 26) {
                        if (Math.floor((13 * y + 7 * x) % 97) % 5 === 0)
                            continue
                        ctx.beginPath(); ctx.arc(x, y, 1, 0, 2 * Math.PI); ctx.fill()
                    }
                for (let i = 1; i <= 26; ++i) {
                    const sx = ((i * 2654435761) % 1000) / 1000 * width
                    const sy = ((i * 1597334677) % 1000) / 1000 * height
                    ctx.fillStyle = i % 3 === 0 ? Qt.alpha(page.gold, 0.5) : Qt.alpha(Qt.lighter(page.blue, 1.25), 0.5)
                    ctx.beginPath(); ctx.arc(sx, sy, i % 2 === 1 ? 1.2 : 1.6, 0, 2 * Math.PI); ctx.fill()
                }
            }
        }
    }

    RowLayout {
        anchors.centerIn: parent
        width: Math.min(1700, parent.width - 64)
        height: parent.height
        spacing: 32

        // Brand panel
        ColumnLayout {
            Layout.preferredWidth: 11
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 14

            // The logo on a soft blue glow. Both are textures, like the backdrop: no
            // other kind of shape for the first frame to prepare.
            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 6
                implicitWidth: 200
                implicitHeight: logo.height
                Canvas {
                    anchors.centerIn: parent
                    width: 340
                    height: 150
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.scale(1, height / width)
                        const r = width / 2
                        const g = ctx.createRadialGradient(r, r, 0, r, r, r)
                        g.addColorStop(0, Qt.alpha(page.blue, 0.42))
                        g.addColorStop(0.5, Qt.alpha(page.blue, 0.16))
                        g.addColorStop(1, Qt.alpha(page.blue, 0))
                        ctx.fillStyle = g
                        ctx.fillRect(0, 0, width, width)
                    }
                }
                // Read at the size it is drawn (times the screen's scale), so it is drawn
                // pixel for pixel: a mipmapped texture would be smoothed the same way, but
                // building its levels costs a software GPU more than the rest of the page.
                // Through the assets' provider: the first picture of a start read from its
                // file makes Qt Quick load every image-format plugin first.
                Image {
                    id: logo
                    width: 200
                    height: Math.round(width * implicitHeight / Math.max(1, implicitWidth))
                    source: "image://asset/branding/logo-horizontal-dark.png"
                    sourceSize.width: width
                    smooth: true
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 0
                Label { text: "Brovan "; color: page.fg; font.pixelSize: AppTheme.displaySize; font.weight: Font.ExtraBold }
                Label { text: "Business"; color: page.gold; font.pixelSize: AppTheme.displaySize; font.weight: Font.ExtraBold }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 10
                // Drawn as pictures: the page's only plain rectangles would cost the first
                // frame a GPU program of their own (so does the fields' cursor).
                SolidFill { width: 28; height: 1; color: page.gold }
                Label { text: "E R P"; color: page.gold; font.pixelSize: AppTheme.labelSize; font.letterSpacing: 3 }
                SolidFill { width: 28; height: 1; color: page.gold }
            }
            Repeater {
                model: [220, 160, 100]
                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: modelData; height: 2; radius: 1
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "transparent" }
                        GradientStop { position: 0.5; color: Qt.alpha(page.blue, 0.7) }
                        GradientStop { position: 1.0; color: "transparent" }
                    }
                }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 520
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("auto.one_platform_complete_business")
                color: page.soft
                font.pixelSize: AppTheme.subtitleSize
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                textFormat: Text.StyledText
                text: qsTr("auto.login_made_by").arg("<font color='" + page.blue + "'>Brovan Technologies</font>")
                color: page.muted
                font.pixelSize: AppTheme.bodySize
            }
            GridLayout {
                id: chips
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                // Six in a row when the panel is wide enough, else two rows of three.
                columns: parent.width >= 6 * 88 + 5 * 12 ? 6 : 3
                rowSpacing: 12
                columnSpacing: 12
                Repeater {
                    model: [["account_balance", "ui_auth.chip_accounts"], ["inventory", "ui_auth.chip_stock"],
                            ["point_of_sale", "ui_auth.chip_sales"], ["shopping_cart", "ui_auth.chip_purchases"],
                            ["groups", "ui_auth.chip_hr_payroll"], ["assessment", "ui_auth.chip_reports"]]
                    Rectangle {
                        implicitWidth: 88; implicitHeight: 74; radius: 12
                        color: Qt.alpha(page.fg, 0.05)
                        border.color: Qt.alpha(page.fg, 0.1)
                        Column {
                            anchors.centerIn: parent
                            spacing: 4
                            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: modelData[0]; size: 22; color: page.gold }
                            Label { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: qsTr(modelData[1]); color: page.fg; font.pixelSize: AppTheme.smallSize }
                        }
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                spacing: 8
                MaterialIcon { name: "verified_user"; size: 18; color: page.muted }
                Label {
                    textFormat: Text.StyledText
                    text: qsTr("auto.login_tagline").arg("<font color='" + page.gold + "'>" + qsTr("auto.login_tagline_accent") + "</font>")
                    color: page.muted
                    font.pixelSize: AppTheme.bodySize
                }
            }
        }

        // Sign-in card
        Flickable {
            Layout.preferredWidth: 9
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: Math.max(height, card.implicitHeight + 48)
            // Clipped only while the card is taller than the column and scrolls: a card
            // that fits draws the same unclipped, and every kind of shape drawn under a
            // clip costs the first frame one more GPU program to build.
            clip: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            Rectangle {
                id: card
                width: Math.min(470, parent.width)
                implicitHeight: content.implicitHeight + 64
                height: implicitHeight
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(24, (parent.height - height) / 2)
                radius: 20
                color: Qt.alpha(AppTheme.darkTokens.card, 0.92)
                border.color: AppTheme.darkTokens.border

                ColumnLayout {
                    id: content
                    anchors.fill: parent
                    anchors.margins: 32
                    spacing: 14

                    // The hexagon and its lock come from the icon font, like every other glyph
                    // of the page: nothing on the first frame needs a renderer of its own.
                    Item {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64; implicitHeight: 64
                        MaterialIcon { anchors.centerIn: parent; name: "hexagon"; size: 76; color: page.gold }
                        MaterialIcon { anchors.centerIn: parent; name: "lock"; size: 28; color: AppTheme.darkTokens.inkNavy }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 0
                        Label { text: qsTr("auto.login_welcome"); color: page.fg; font.pixelSize: AppTheme.displaySmallSize; font.bold: true }
                        Label { text: qsTr("auto.login_welcome_accent"); color: page.gold; font.pixelSize: AppTheme.displaySmallSize; font.bold: true }
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("auto.login_with_your_subscription_a")
                        color: page.muted
                        font.pixelSize: AppTheme.labelSize
                    }
                    Rectangle { Layout.alignment: Qt.AlignHCenter; width: 48; height: 3; radius: 2; color: page.blue }

                    // Second factor
                    Label {
                        textFormat: Text.PlainText
                        visible: form.authenticatorStep
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: page.soft
                        font.pixelSize: AppTheme.labelSize
                        text: I18n.fill(qsTr("auto.two_factor_enabled_for_account"),
                                        { email: form.codeMode ? form.phone.trim() : form.identifier.trim() })
                    }
                    AuthTextField {
                        visible: form.authenticatorStep
                        label: qsTr("auto.authenticator_code")
                        iconName: "verified_user"
                        placeholderText: qsTr("auto.six_digit_code")
                        maximumLength: 6
                        inputMethodHints: Qt.ImhDigitsOnly
                        text: form.authenticatorCode
                        onTextChanged: form.authenticatorCode = text
                        onAccepted: form.submit()
                    }

                    // Password sign-in
                    AuthTextField {
                        id: identifierField
                        visible: !form.codeMode && !form.authenticatorStep
                        label: qsTr("auto.email_or_mobile")
                        iconName: "alternate_email"
                        placeholderText: "you@shop.com  •  01712345678"
                        inputMethodHints: Qt.ImhEmailCharactersOnly
                        text: form.identifier
                        onTextChanged: form.identifier = text
                        onAccepted: passwordField.input.forceActiveFocus()
                        Component.onCompleted: input.forceActiveFocus()
                    }
                    AuthTextField {
                        id: passwordField
                        visible: !form.codeMode && !form.authenticatorStep
                        label: qsTr("auto.password")
                        iconName: "lock"
                        placeholderText: "••••••••"
                        echoMode: form.passwordHidden ? TextInput.Password : TextInput.Normal
                        text: form.password
                        onTextChanged: form.password = text
                        onAccepted: form.submit()
                        ToolButton {
                            implicitWidth: 40; implicitHeight: 40
                            contentItem: MaterialIcon {
                                name: form.passwordHidden ? "visibility" : "visibility_off"
                                color: page.muted
                            }
                            ToolTip.visible: hovered
                            ToolTip.text: form.passwordHidden ? qsTr("ui_auth.show_password") : qsTr("ui_auth.hide_password")
                            onClicked: form.togglePasswordHidden()
                        }
                    }

                    // Code sign-in
                    AuthTextField {
                        visible: form.codeMode && !form.authenticatorStep
                        enabled: !form.codeSent
                        label: qsTr("auto.signup_phone_label")
                        iconName: "phone_iphone"
                        placeholderText: Fmt.localiseDigits("01712345678")
                        inputMethodHints: Qt.ImhDialableCharactersOnly
                        text: form.phone
                        onTextChanged: form.phone = text
                        onAccepted: form.submit()
                    }
                    AuthTextField {
                        visible: form.codeMode && form.codeSent && !form.authenticatorStep
                        label: qsTr("auto.otp_sms_code")
                        iconName: "sms"
                        placeholderText: qsTr("auto.six_digit_code")
                        maximumLength: 6
                        inputMethodHints: Qt.ImhDigitsOnly
                        input.font.letterSpacing: 6
                        text: form.code
                        onTextChanged: form.code = text
                        onAccepted: form.submit()
                    }
                    Button {
                        visible: form.codeMode && form.codeSent && !form.authenticatorStep
                        flat: true
                        text: qsTr("auto.otp_change_number")
                        Material.foreground: page.blue
                        onClicked: form.changeNumber()
                    }

                    Button {
                        id: primaryButton
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        implicitHeight: 52
                        highlighted: true
                        Material.accent: page.blue
                        // A plain filled shape: the style's raised background renders the
                        // button through an offscreen layer and a shadow effect, two more
                        // GPU programs to build before the first frame can show.
                        background: Rectangle {
                            implicitHeight: 52
                            radius: AppTheme.buttonRadius
                            color: primaryButton.down ? Qt.darker(page.blue, 1.25)
                                 : primaryButton.hovered ? Qt.lighter(page.blue, 1.1) : page.blue
                            opacity: primaryButton.enabled ? 1 : 0.6
                        }
                        text: form.codeMode && !form.codeSent ? qsTr("auto.otp_send_code") : qsTr("auto.login")
                        font.pixelSize: AppTheme.fieldSize
                        font.bold: true
                        onClicked: form.submit()
                        contentItem: Item {
                            implicitHeight: 28
                            RowLayout {
                                anchors.centerIn: parent
                                visible: !form.busy
                                spacing: 10
                                // Navy, not white: white on the dark theme's blue reads at
                                // under 3 : 1, navy at 5.7 : 1 (as on the lock pages).
                                MaterialIcon { name: "lock_open"; size: 20; color: AppTheme.darkTokens.inkNavy }
                                Label { textFormat: Text.PlainText; text: parent.parent.parent.text; font: parent.parent.parent.font; color: AppTheme.darkTokens.inkNavy }
                                MaterialIcon { name: "arrow_forward"; size: 20; color: AppTheme.darkTokens.inkNavy }
                            }
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            running: form.busy
                            visible: form.busy
                            implicitWidth: 28; implicitHeight: 28
                        }
                    }
                    Button {
                        visible: form.authenticatorStep
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: form.codeMode ? qsTr("auto.otp_back_to_mobile") : qsTr("auto.back_to_email_password")
                        Material.foreground: page.blue
                        onClicked: form.leaveTwoFactor()
                    }
                    Button {
                        visible: !form.authenticatorStep
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: form.codeMode ? qsTr("auto.otp_use_password") : qsTr("auto.otp_use_sms")
                        Material.foreground: page.blue
                        onClicked: form.toggleMode()
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        Label { text: qsTr("auto.signup_no_account"); color: page.muted; font.pixelSize: AppTheme.labelSize }
                        Label {
                            text: qsTr("auto.signup_title")
                            color: page.gold
                            font.pixelSize: AppTheme.labelSize
                            font.bold: true
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.openSignup()
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        Button {
                            id: languageChip
                            flat: true
                            text: I18n.bengali ? "বাংলা" : "English"
                            onClicked: form.toggleLanguage()
                            contentItem: RowLayout {
                                spacing: 6
                                MaterialIcon { name: "language"; size: 18; color: page.soft }
                                Label { textFormat: Text.PlainText; text: languageChip.text; color: page.soft; font.pixelSize: AppTheme.labelSize }
                                MaterialIcon { name: "arrow_drop_down"; size: 18; color: page.soft }
                            }
                        }
                        Item { Layout.fillWidth: true }
                        RowLayout {
                            spacing: 6
                            HoverHandler { id: versionHover }
                            ToolTip.visible: versionHover.hovered
                            ToolTip.text: "Brovan Technologies · brovantech.com"
                            Label {
                                textFormat: Text.PlainText
                                text: form.version.length > 0 ? "v" + form.version : ""
                                color: page.muted
                                font.pixelSize: AppTheme.smallSize
                            }
                            MaterialIcon { name: "info_outline"; size: 16; color: page.muted }
                        }
                    }
                }
            }
        }
    }

    // By address, not by type: a type named here is loaded with the login page, before
    // its first frame, and the sign-up page is seldom opened.
    function openSignup() {
        if (form.busy || !page.stack)
            return
        const signup = page.stack.push(Qt.resolvedUrl("SignupScreen.qml"))
        if (signup)
            signup.back.connect(() => page.stack.pop())
    }

    // Made only when it is needed: the first frame does not wait for a dialog it rarely shows.
    Loader {
        active: form.unsentCount > 0
        sourceComponent: TitledDialog {
            id: unsentDialog
            parent: Overlay.overlay
            anchors.centerIn: Overlay.overlay
            // The width its wrapped text is given: left to the content, the box grew to
            // the text's one-line width, and its buttons' widths looped back into it.
            width: 380 + leftPadding + rightPadding
            modal: true
            visible: true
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
    }

    AuthSnackBar { id: snack }
}
