import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Tax and VAT over the tenant document. The rate field's text is read on every change;
// an unreadable text keeps the held rate, which is what the save sends. Hidden fields
// (rate with tax off, BIN with VAT registration off) still send their held values.
SettingsShellScaffold {
    id: page
    objectName: "taxSettingsScreen"
    title: qsTr("auto.tax_vat")
    subtitle: qsTr("auto.tax_vat_desc")
    loading: ctl.loading
    errorText: ctl.loadError
    readOnly: !ctl.canManage

    TaxSettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    SettingsSectionCard {
        icon: "percent"
        title: qsTr("auto.tax_configuration")
        description: qsTr("auto.tax_configuration_desc")
        SettingsToggleRow {
            objectName: "taxEnabled"
            label: qsTr("auto.tax_on_off")
            description: qsTr("auto.tax_on_off_desc")
            value: ctl.values.taxEnabled === true
            onToggled: (v) => ctl.set("taxEnabled", v)
        }
        SettingsFieldWithHint {
            visible: ctl.values.taxEnabled === true
            label: qsTr("auto.default_vat_rate")
            hint: qsTr("auto.auto_applied_new_products")
            error: ctl.errors.rateText || ""
            SettingsTextField {
                objectName: "vatRate"
                hint: "15"
                maximumLength: TextLimits.number
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: Fmt.localiseDigits(ctl.values.rateText || "")
                onTextEdited: ctl.setRateText(text)
            }
        }
        SettingsToggleRow {
            visible: ctl.values.taxEnabled === true
            label: qsTr("auto.price_includes_vat")
            description: qsTr("auto.price_includes_vat_desc")
            value: ctl.values.priceIncludesVat === true
            onToggled: (v) => ctl.set("priceIncludesVat", v)
        }
    }
    SettingsSectionCard {
        icon: "verified"
        title: qsTr("auto.vat_registration")
        description: qsTr("auto.vat_registration_desc")
        SettingsToggleRow {
            objectName: "vatRegistered"
            label: qsTr("auto.vat_registered")
            description: qsTr("auto.vat_registered_desc")
            value: ctl.values.vatRegistered === true
            onToggled: (v) => ctl.set("vatRegistered", v)
        }
        SettingsFieldWithHint {
            visible: ctl.values.vatRegistered === true
            label: qsTr("auto.bin_number_vat")
            SettingsTextField {
                objectName: "binNumber"
                hint: Fmt.localiseDigits("0000000000000")
                maximumLength: TextLimits.code
                // Shown in the page's digits as typed, kept and sent in Latin digits.
                text: Fmt.localiseDigits(ctl.values.binNumber || "")
                onTextEdited: ctl.set("binNumber", Fmt.latinDigits(text))
            }
        }
    }
    footerContent: SettingsSaveBar {
        dirty: ctl.dirty
        saving: ctl.saving
        allowed: ctl.canManage
        onSave: ctl.save()
    }
}
