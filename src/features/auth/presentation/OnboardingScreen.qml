import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company set-up wizard, shown while the signed-in company still owes it.
Page {
    id: page
    Material.accent: AppColors.primary
    Material.foreground: AppColors.foreground

    OnboardingController {
        id: form
        onNotice: (text, success) => snack.show(text, success)
        Component.onCompleted: propose(OnboardingGate.proposedName, OnboardingGate.proposedPhone)
    }

    background: Rectangle { color: AppColors.inkNavy }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(760, parent.width - 48)
        height: Math.min(780, parent.height - 48)
        radius: AppRadius.surfaceR
        color: AppColors.canvas
        clip: true

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 76
                color: AppColors.inkNavy
                // The card's top corners are rounded; the header's lower half stays square.
                radius: AppRadius.surfaceR
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.radius
                    color: parent.color
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 22
                    Label { text: qsTr("onboarding.title"); color: AppTheme.darkTokens.foreground; font.pixelSize: AppTheme.titleLargeSize; font.bold: true }
                    Item { Layout.fillWidth: true }
                    Label { textFormat: Text.PlainText; text: I18n.fill(qsTr("onboarding.step_of"), { step: Fmt.count(form.step), total: Fmt.count(4) }); color: Qt.alpha(AppTheme.darkTokens.foreground, 0.8); font.pixelSize: AppTheme.bodySize }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width * form.step / 4
                    height: 5
                    color: AppColors.gold
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth

                ColumnLayout {
                    width: parent.width
                    spacing: 14
                    anchors.margins: 28

                    Item { implicitHeight: 14 }
                    Label {
                        textFormat: Text.PlainText
                        Layout.leftMargin: 28
                        text: qsTr(["onboarding.company_title", "onboarding.trade_title", "onboarding.vat_title", "onboarding.review_title"][form.step - 1])
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.titleLargeSize
                        font.bold: true
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.leftMargin: 28
                        Layout.rightMargin: 28
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTr(["onboarding.company_subtitle", "onboarding.trade_subtitle", "onboarding.vat_subtitle", "onboarding.review_subtitle"][form.step - 1])
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.labelSize
                    }

                    // Company
                    GridLayout {
                        visible: form.step === 1
                        Layout.margins: 28
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12
                        AuthTextField {
                            dark: false
                            label: qsTr("onboarding.name_label")
                            iconName: "storefront"
                            text: form.name
                            onTextChanged: form.name = text
                            Component.onCompleted: input.forceActiveFocus()
                        }
                        AuthTextField {
                            dark: false
                            label: qsTr("onboarding.name_bn_label")
                            placeholderText: qsTr("onboarding.name_bn_hint")
                            text: form.nameBn
                            onTextChanged: form.nameBn = text
                        }
                        AuthTextField {
                            dark: false
                            Layout.columnSpan: 2
                            label: qsTr("onboarding.phone_label")
                            iconName: "phone"
                            validator: RegularExpressionValidator { regularExpression: /[0-9+ -]*/ }
                            text: form.phone
                            onTextChanged: form.phone = text
                        }
                        ColumnLayout {
                            Layout.columnSpan: 2
                            Layout.fillWidth: true
                            Label { text: qsTr("onboarding.address_label"); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            TextArea {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 72
                                text: form.address
                                onTextChanged: form.address = text
                                wrapMode: TextEdit.Wrap
                                color: AppColors.foreground
                                font.pixelSize: AppTheme.bodyLargeSize
                                leftPadding: 12; rightPadding: 12; topPadding: 12; bottomPadding: 12
                                background: Rectangle {
                                    radius: AppTheme.inputRadius
                                    color: AppColors.card
                                    border.width: parent.activeFocus ? 1.5 : 1
                                    border.color: parent.activeFocus ? AppColors.gold : AppColors.border
                                }
                            }
                        }
                    }

                    // Trade
                    GridLayout {
                        visible: form.step === 2
                        Layout.margins: 28
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 10
                        LayoutRepeater {
                            model: form.tradeCodes
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 64
                                radius: AppRadius.controlR
                                color: form.businessType === modelData ? Qt.alpha(AppColors.gold, 0.08) : AppColors.card
                                border.width: form.businessType === modelData ? 1.5 : 1
                                border.color: form.businessType === modelData ? AppColors.gold : AppColors.border
                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: 10
                                    spacing: 2
                                    Label { textFormat: Text.PlainText; text: qsTr("onboarding.trade_" + modelData); color: AppColors.foreground; font.bold: true; font.pixelSize: AppTheme.labelSize }
                                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: qsTr("onboarding.trade_" + modelData + "_hint"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                }
                                MaterialIcon { visible: form.businessType === modelData; anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; name: "check_circle"; color: AppColors.gold }
                                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: form.businessType = modelData }
                            }
                        }
                    }

                    // VAT and fiscal year
                    ColumnLayout {
                        visible: form.step === 3
                        Layout.margins: 28
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        spacing: 12
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                Label { text: qsTr("onboarding.vat_registered"); color: AppColors.foreground; font.pixelSize: AppTheme.bodyLargeSize }
                                Label { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("onboarding.vat_registered_hint"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                            }
                            Switch { checked: form.vatRegistered; onToggled: form.vatRegistered = checked }
                        }
                        AuthTextField {
                            visible: form.vatRegistered
                            dark: false
                            label: qsTr("onboarding.vat_rate") + " (%)"
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: Fmt.localiseDigits(form.vatRate)
                            // The rate is stored as typed; the field shows it in the page's
                            // digits. Writing it back only when it differs keeps the binding's own
                            // first showing ("15" as "১৫") from writing the form, which would
                            // evaluate this binding again inside itself.
                            onTextChanged: if (Fmt.localiseDigits(form.vatRate) !== text) form.vatRate = text
                        }
                        Label { text: qsTr("onboarding.fiscal_start"); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        ComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            Layout.fillWidth: true
                            model: 12
                            currentIndex: form.fiscalStartMonth - 1
                            displayText: qsTr("onboarding.month_" + form.fiscalStartMonth)
                            delegate: ItemDelegate { width: parent ? parent.width : 200; text: qsTr("onboarding.month_" + (index + 1)) }
                            onActivated: (i) => form.fiscalStartMonth = i + 1
                        }
                        Label { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("onboarding.fiscal_hint"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }

                    // Review
                    Rectangle {
                        visible: form.step === 4
                        Layout.margins: 28
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        implicitHeight: rows.implicitHeight + 24
                        radius: AppRadius.controlR
                        color: AppColors.card
                        border.color: AppColors.border
                        // A plain column: a layout holding a repeater's rows directly can keep
                        // a pointer to a row destroyed before its first layout pass (Qt 6.4).
                        Column {
                            id: rows
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 5
                            Repeater {
                                model: form.step === 4 ? form.reviewRows() : []
                                RowLayout {
                                    width: rows.width
                                    Label { textFormat: Text.PlainText; Layout.preferredWidth: 150; text: modelData.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                                    Label { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: modelData.value; color: AppColors.foreground; font.pixelSize: AppTheme.labelSize }
                                }
                            }
                        }
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: form.step === 4 && form.vatRateError.length > 0
                        Layout.leftMargin: 28
                        text: form.vatRateError
                        color: AppColors.destructive
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Button { visible: form.step > 1; flat: true; text: qsTr("onboarding.back"); onClicked: form.back() }
                // The muted grey itself reads at 3 : 1 on the canvas: a darker shade of it.
                Button { flat: true; text: qsTr("onboarding.later"); Material.foreground: AppTheme.readable(AppColors.mutedForeground, AppColors.canvas); onClicked: form.later() }
                Item { Layout.fillWidth: true }
                Button {
                    id: nextButton
                    implicitHeight: 44
                    highlighted: true
                    text: form.busy ? "" : (form.step === 4 ? qsTr("onboarding.finish") : qsTr("onboarding.next"))
                    onClicked: form.submit()
                    // A fill of its own, in a shade of the primary that white reads on
                    // (the primary itself gives 4 : 1); the style's raised fill is an
                    // effect that the software renderer leaves out.
                    readonly property color fill: AppTheme.readable(AppColors.primary, AppTheme.onPrimary)
                    background: Rectangle {
                        implicitWidth: 88
                        implicitHeight: 44
                        radius: AppTheme.buttonRadius
                        color: nextButton.down ? Qt.darker(nextButton.fill, 1.15)
                             : nextButton.hovered ? Qt.darker(nextButton.fill, 1.07) : nextButton.fill
                        opacity: nextButton.enabled ? 1 : 0.6
                    }
                    contentItem: Label {
                        textFormat: Text.PlainText
                        text: nextButton.text
                        font: nextButton.font
                        color: AppTheme.onPrimary
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    BusyIndicator { anchors.centerIn: parent; running: form.busy; visible: form.busy; implicitWidth: 24; implicitHeight: 24 }
                }
            }
        }

        // The header shares the page's navy: a faint outline keeps the card's edge, and
        // covers the light fringe the body's colour leaves at the rounded top corners.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.alpha(AppTheme.darkTokens.foreground, 0.14)
        }
    }

    AuthSnackBar { id: snack }
}
