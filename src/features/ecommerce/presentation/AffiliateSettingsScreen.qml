import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The affiliate programme's terms: on or off, the commission rate and the minimum
// withdrawal. The texts start from the store row once; a refused or failed save
// leaves the typed values and the button usable.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    AffiliateController {
        id: ctl
        property bool filled: false
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
        onChanged: if (!filled && hasStore) { filled = true; enabledSwitch.checked = programEnabled; rateText.text = ctl.numberText(ctl.rate); minimumText.text = ctl.numberText(ctl.minWithdrawal) }
        // The terms shown are the store's of the file that is gone: saved now, they would
        // become the terms of the store of the one open. They are filled again from it.
        onDatabaseChanged: { filled = false; enabledSwitch.checked = false; rateText.text = ""; minimumText.text = "" }
    }

    ColumnLayout {
        x: Math.max(24, (parent.width - 560) / 2)
        y: 24
        width: Math.min(560, parent.width - 48)
        spacing: 12
        RowLayout {
            ToolButton { text: "←"; onClicked: if (page.StackView.view) page.StackView.view.pop() }
            Text { text: qsTr("ui_ecommerce.affiliate_settings.title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        }
        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        Text { text: qsTr("ui_ecommerce.affiliate_settings.enabled"); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold }
                        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_ecommerce.affiliate_settings.enabled_sub"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    }
                    Switch { id: enabledSwitch; objectName: "programSwitch" }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true; Layout.preferredWidth: 100
                        TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: rateText; objectName: "rateField"; Layout.fillWidth: true; enabled: enabledSwitch.checked; placeholderText: qsTr("ui_ecommerce.affiliate_settings.rate"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(rateText) }
                        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_ecommerce.affiliate_settings.rate_help"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true; Layout.preferredWidth: 100
                        TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: minimumText; objectName: "minimumField"; Layout.fillWidth: true; enabled: enabledSwitch.checked; placeholderText: qsTr("ui_ecommerce.affiliate_settings.min_withdraw"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(minimumText) }
                        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_ecommerce.common.min_withdraw_help"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    }
                }
            }
        }
        Button {
            objectName: "saveTerms"
            Layout.fillWidth: true
            highlighted: true
            enabled: !ctl.busy && ctl.hasStore
            text: qsTr("ui_ecommerce.common.save")
            onClicked: ctl.saveSettings(enabledSwitch.checked, rateText.text, minimumText.text)
        }
    }

    SnackBarHost { id: snack }
}
