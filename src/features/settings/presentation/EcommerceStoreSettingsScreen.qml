import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The online store's setup: identity, contacts, colour, delivery areas, payment options
// and whether it is open. Saving needs "settings.manage" and a load that succeeded;
// after the design editor closes, its logo, name and slug are read again.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.ecommerce_store_setup")
    subtitle: qsTr("auto.ecommerce_store_setup_desc")
    loading: ctl.loading && !ctl.loaded && ctl.loadError.length === 0

    StoreSetupController { id: ctl; onNotice: (text, kind) => Snacks.show(text, kind) }
    readonly property var f: ctl.form
    readonly property bool editable: ctl.canManage
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    headerExtra: Rectangle {
        radius: 12
        color: page.f.isActive ? page.tint(AppColors.success, 0.14) : "transparent"
        border.color: page.f.isActive ? "transparent" : AppColors.border
        implicitWidth: pill.implicitWidth + 20
        implicitHeight: pill.implicitHeight + 8
        Text {
            textFormat: Text.PlainText
            id: pill
            anchors.centerIn: parent
            text: page.f.isActive ? "● " + qsTr("auto.active") : "○ " + qsTr("auto.inactive")
            color: page.f.isActive ? AppColors.success : AppColors.mutedForeground
            font.pixelSize: AppTheme.smallSize
        }
    }

    Text { visible: !ctl.canManage; text: qsTr("auto.no_permission"); color: AppColors.destructive; font.pixelSize: AppTheme.bodySize }
    ErrorRetry {
        visible: ctl.loadError.length > 0
        Layout.fillWidth: true
        title: ctl.loadError
        detail: qsTr("auto.load_first_then_save")
        onRetry: ctl.reload()
    }
    AppCard {
        Layout.fillWidth: true
        padding: 16
        implicitHeight: design.implicitHeight + 32
        RowLayout {
            id: design
            width: parent.width
            spacing: 12
            Text { text: "🎨"; font.pixelSize: AppTheme.titleLargeSize }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { text: qsTr("auto.store_design"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                Text { text: qsTr("auto.store_design_desc"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Button {
                highlighted: true
                Material.accent: AppTheme.filledFill
                text: qsTr("auto.open_store_design") + "  →"
                onClicked: {
                    const view = page.StackView.view
                    if (!view)
                        return
                    const spec = AppMenu.resolveType("DesktopEcommerceDesignScreen", "স্টোর ডিজাইন", "Store design")
                    const editor = view.push(spec.url, spec.properties)
                    if (editor)
                        editor.StackView.removed.connect(() => ctl.designClosed())
                }
            }
        }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.store_identity")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            StoreField { label: qsTr("auto.store_name_star"); hint: "রহিম স্টোর"; value: page.f.name; error: ctl.nameError; editable: page.editable; onEdited: t => ctl.setValue("name", t) }
            StoreField {
                label: qsTr("auto.url_slug_star"); prefix: "shop.brovan.com.bd/"; value: page.f.slug; error: ctl.slugError
                note: qsTr("auto.slug_pattern_hint"); limit: TextLimits.code; editable: page.editable
                onEdited: t => ctl.setValue("slug", t)
            }
        }
        StoreField { label: qsTr("auto.store_description"); hint: qsTr("auto.store_description_hint"); value: page.f.description; limit: TextLimits.note; editable: page.editable; onEdited: t => ctl.setValue("description", t) }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            StoreField { label: qsTr("auto.logo_url"); hint: "https://..."; value: page.f.logoUrl; limit: TextLimits.note; editable: page.editable; onEdited: t => ctl.setValue("logoUrl", t) }
            StoreField { label: qsTr("auto.banner_url"); hint: "https://..."; value: page.f.bannerUrl; limit: TextLimits.note; editable: page.editable; onEdited: t => ctl.setValue("bannerUrl", t) }
        }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.contact_info")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            StoreField { label: qsTr("auto.phone"); hint: "01XXXXXXXXX"; value: page.f.phone; limit: TextLimits.phone; editable: page.editable; onEdited: t => ctl.setValue("phone", t) }
            StoreField { label: qsTr("ui_settings.email"); hint: "shop@example.com"; value: page.f.email; limit: TextLimits.email; editable: page.editable; onEdited: t => ctl.setValue("email", t) }
            StoreField { label: qsTr("auto.address"); hint: qsTr("ui_settings.address_hint"); value: page.f.address; limit: TextLimits.note; editable: page.editable; onEdited: t => ctl.setValue("address", t) }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        StoreField {
            label: "📱 " + qsTr("auto.new_order_sms_number") + " (" + qsTr("auto.optional") + ")"
            hint: "01XXXXXXXXX"; note: qsTr("auto.new_order_sms_hint"); value: page.f.notifyPhone; limit: TextLimits.phone
            editable: page.editable
            onEdited: t => ctl.setValue("notifyPhone", t)
        }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.theme_color")
        Flow {
            Layout.fillWidth: true
            spacing: 12
            Repeater {
                model: ctl.palette
                delegate: Rectangle {
                    required property string modelData
                    width: 32; height: 32; radius: 16
                    color: modelData
                    border.width: page.f.primaryColor === modelData ? 2 : 0
                    border.color: AppColors.foreground
                    MouseArea { anchors.fill: parent; enabled: page.editable; onClicked: ctl.setValue("primaryColor", parent.modelData) }
                }
            }
        }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.delivery_areas")
        Repeater {
            model: ctl.areas
            delegate: RowLayout {
                id: area
                required property var modelData
                Layout.fillWidth: true
                spacing: 8
                TextField { font.pixelSize: AppTheme.fieldSize;
                    Layout.fillWidth: true
                    enabled: page.editable
                    text: area.modelData.name
                    placeholderText: qsTr("auto.area_name_example")
                    maximumLength: TextLimits.name
                    onTextEdited: ctl.setArea(area.modelData.key, "name", text)
                }
                Text { text: "৳ "; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                TextField { font.pixelSize: AppTheme.fieldSize;
                    id: chargeField
                    Layout.preferredWidth: 110
                    enabled: page.editable
                    text: Fmt.localiseDigits(area.modelData.charge)
                    onTextChanged: Fmt.showTypedDigits(chargeField)
                    placeholderText: Fmt.localiseDigits("60")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    maximumLength: TextLimits.number
                    onTextEdited: ctl.setArea(area.modelData.key, "charge", text)
                }
                ToolButton {
                    enabled: page.editable
                    text: "✕"
                    Material.foreground: AppColors.destructive
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.remove")
                    onClicked: ctl.removeArea(area.modelData.key)
                }
            }
        }
        Button { flat: true; enabled: page.editable; text: "+ " + qsTr("auto.add_delivery_area"); onClicked: ctl.addArea() }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.payment_options")
        CheckBox { text: qsTr("auto.cash_on_delivery"); enabled: page.editable; checked: page.f.codEnabled; onToggled: ctl.setValue("codEnabled", checked) }
        CheckBox { text: qsTr("auto.online_payment_option"); enabled: page.editable; checked: page.f.onlinePaymentEnabled; onToggled: ctl.setValue("onlinePaymentEnabled", checked) }
    }
    StoreSection {
        visible: ctl.loaded
        title: qsTr("auto.activate_store")
        CheckBox { text: qsTr("auto.activate_store"); enabled: page.editable; checked: page.f.isActive; onToggled: ctl.setValue("isActive", checked) }
        Text { text: qsTr("auto.activate_store_desc"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize; wrapMode: Text.WordWrap; Layout.fillWidth: true }
    }
    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border; visible: ctl.loaded }
    Button {
        visible: ctl.loaded
        Layout.alignment: Qt.AlignRight
        highlighted: true
        Material.accent: AppTheme.filledFill
        enabled: ctl.canSave
        text: ctl.busy ? "…" : qsTr("auto.save_settings")
        onClicked: ctl.save()
    }
}
