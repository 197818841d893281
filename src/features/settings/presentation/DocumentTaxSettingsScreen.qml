import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// VAT switch, default rate, invoice prefix and the invoice footer of the local settings
// row, taken once from the row the hub hands over. A save writes those four columns on
// this device and queues them for the server; the page stays open.
SettingsShellScaffold {
    id: page
    objectName: "documentTaxSettingsScreen"
    property var settingsRow: ({})
    title: qsTr("auto.documents_and_taxes")
    readOnly: !ctl.canManage

    DocumentTaxSettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    Component.onCompleted: ctl.start(page.settingsRow)

    SettingsSectionCard {
        icon: "receipt_long"
        title: qsTr("settings.tax_and_document")
        Row {
            spacing: 10
            MiniToggle {
                objectName: "vatActive"
                anchors.verticalCenter: parent.verticalCenter
                value: ctl.taxEnabled
                onToggled: (v) => ctl.taxEnabled = v
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("settings.vat_active")
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                color: AppColors.foreground
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                visible: ctl.taxEnabled
                label: qsTr("settings.default_vat_rate")
                error: ctl.errors.rateText || ""
                SettingsTextField {
                    objectName: "vatRate"
                    maximumLength: TextLimits.number
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: Fmt.localiseDigits(ctl.rateText)
                    onTextEdited: ctl.rateText = text
                }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("settings.invoice_prefix")
                error: ctl.errors.invoicePrefix || ""
                SettingsTextField {
                    objectName: "invoicePrefix"
                    maximumLength: TextLimits.code
                    text: ctl.invoicePrefix
                    onTextEdited: ctl.invoicePrefix = text
                }
            }
        }
        SettingsFieldWithHint {
            label: qsTr("settings.invoice_terms_footer")
            error: ctl.errors.invoiceTerms || ""
            TextArea {
                objectName: "invoiceTerms"
                text: ctl.invoiceTerms
                onTextChanged: if (activeFocus && text !== ctl.invoiceTerms) ctl.invoiceTerms = text
                wrapMode: TextEdit.Wrap
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                padding: 10
                implicitHeight: Math.max(contentHeight + 20, 3 * font.pixelSize * 1.4 + 20)
                background: Rectangle {
                    radius: AppRadius.controlR
                    color: AppColors.background
                    border.color: parent.activeFocus ? AppColors.primary : AppColors.border
                    border.width: parent.activeFocus ? 1.5 : 1
                }
            }
        }
    }
    footerContent: RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        Button {
            objectName: "saveButton"
            highlighted: true
            enabled: !ctl.saving && ctl.canManage
            Material.background: AppTheme.filledFill
            onClicked: ctl.save()
            contentItem: Item {
                implicitWidth: Math.max(saveLabel.implicitWidth, 16)
                implicitHeight: Math.max(saveLabel.implicitHeight, 16)
                Text {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !ctl.saving
                    text: qsTr("auto.save_1")
                    font.pixelSize: AppTheme.bodySize
                    font.bold: true
                    color: "white"
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.saving
                    running: visible
                    width: 16
                    height: 16
                    padding: 0
                    Material.accent: "white"
                }
            }
        }
    }
}
