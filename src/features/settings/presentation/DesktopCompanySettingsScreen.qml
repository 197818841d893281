import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company profile over the tenant document: name, kind, what the business sells,
// trade type, contact details and legal numbers; saved with exactly those ten keys.
SettingsShellScaffold {
    id: page
    objectName: "companySettingsScreen"
    title: qsTr("auto.company_profile")
    subtitle: qsTr("auto.company_profile_desc")
    loading: ctl.loading
    errorText: ctl.loadError
    readOnly: !ctl.canManage

    CompanySettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    readonly property var businessTypes: ["general", "retail", "hospital", "garments", "mobile", "computer", "grocery", "pharmacy", "restaurant", "service", "hybrid"]
    readonly property var sells: [["products", "auto.products_only"], ["services", "auto.services_only"], ["both", "auto.both_products_services"]]
    readonly property var tradeTypes: [["retail", "auto.retail_pricing"], ["wholesale", "auto.wholesale_pricing"]]

    component Choice: ElidedComboBox {
        id: box
        property string key: ""
        property var entries: []   // [value, label key]
        model: entries.map(e => qsTr(e[1]))
        currentIndex: entries.findIndex(e => e[0] === ctl.values[key])
        displayText: currentIndex < 0 ? String(ctl.values[key] || "") : currentText
        onActivated: (index) => ctl.set(key, entries[index][0])
    }
    component Field: SettingsTextField {
        property string key: ""
        // A registration number: shown in the page's digits as typed, kept in Latin digits.
        property bool code: false
        text: code ? Fmt.localiseDigits(ctl.values[key] || "") : (ctl.values[key] || "")
        onTextEdited: ctl.set(key, code ? Fmt.latinDigits(text) : text)
    }

    SettingsSectionCard {
        icon: "business"
        title: qsTr("auto.basic_information")
        description: qsTr("auto.basic_information_desc")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.company_name_star")
                hint: qsTr("auto.write_in_any_language")
                error: ctl.errors.name || ""
                Field { key: "name"; objectName: "companyName" }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.business_type")
                Choice { key: "businessType"; objectName: "businessType"; entries: page.businessTypes.map(v => [v, "auto.profile_" + v]) }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.what_do_you_sell")
                hint: qsTr("auto.controls_products_services_menus")
                Choice { key: "businessSells"; entries: page.sells }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.trade_type_pricing")
                hint: qsTr("auto.wholesale_defaults_hint")
                Choice { key: "tradeType"; entries: page.tradeTypes }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                error: ctl.errors.phone || ""
                Layout.preferredWidth: 1
                label: qsTr("auto.phone")
                Field { key: "phone"; hint: "01XXXXXXXXX"; maximumLength: TextLimits.phone }
            }
            SettingsFieldWithHint {
                error: ctl.errors.email || ""
                Layout.preferredWidth: 1
                label: qsTr("settings.email_label")
                Field { key: "email"; maximumLength: TextLimits.email }
            }
            SettingsFieldWithHint {
                error: ctl.errors.website || ""
                Layout.preferredWidth: 1
                label: qsTr("settings.website_label")
                Field { key: "website"; hint: "https://www.example.com.bd" }
            }
        }
        SettingsFieldWithHint {
            label: qsTr("auto.address")
            TextArea {
                objectName: "address"
                text: ctl.values.address || ""
                onTextChanged: if (activeFocus && text !== (ctl.values.address || "")) ctl.set("address", text)
                wrapMode: TextEdit.Wrap
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                padding: 10
                implicitHeight: Math.max(contentHeight + 20, 64)
                background: Rectangle {
                    radius: AppRadius.controlR
                    color: AppColors.background
                    border.color: parent.activeFocus ? AppColors.primary : AppColors.border
                    border.width: parent.activeFocus ? 1.5 : 1
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: note.implicitHeight + 20
            radius: AppRadius.controlR
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.05)
            Text {
                id: note
                anchors.fill: parent
                anchors.margins: 10
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                text: qsTr("auto.regional_moved_hint") + " <a href=\"regional\"><b>" + qsTr("auto.regional_settings") + "</b></a>"
                linkColor: AppColors.primary
                font.pixelSize: Math.round(11 * AppTheme.textScale)
                color: AppColors.mutedForeground
                onLinkActivated: {
                    const spec = AppMenu.resolveType("DesktopRegionalSettingsScreen", qsTr("auto.regional_settings"), qsTr("auto.regional_settings"), {})
                    if (page.StackView.view)
                        page.StackView.view.push(spec.url, spec.properties)
                }
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                }
            }
        }
    }
    SettingsSectionCard {
        icon: "gavel"
        title: qsTr("auto.legal_registration")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                error: ctl.errors.tinNumber || ""
                Layout.preferredWidth: 1
                label: qsTr("auto.tin_number")
                Field { key: "tinNumber"; objectName: "tinNumber"; code: true; maximumLength: TextLimits.code }
            }
            SettingsFieldWithHint {
                error: ctl.errors.tradeLicense || ""
                Layout.preferredWidth: 1
                label: qsTr("auto.trade_license")
                Field { key: "tradeLicense"; maximumLength: TextLimits.code }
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
