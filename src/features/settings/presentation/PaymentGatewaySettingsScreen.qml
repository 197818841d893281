import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company's credentials for SSLCommerz, bKash and Nagad. Secrets are never read
// back: a stored one shows only as a hint, and is sent only when a new one is typed.
// Saving needs "settings.manage" and a load that succeeded.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.payment_gateways")
    subtitle: qsTr("auto.payment_gateways_desc")
    loading: ctl.loading && !ctl.busy

    PaymentGatewayController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSecretsCleared: [sslPass, bkSecret, bkPass, ngKey].forEach(f => f.clear())
    }
    readonly property var f: ctl.form
    readonly property bool editable: ctl.canManage

    Text { visible: !ctl.canManage; text: qsTr("auto.no_permission"); color: AppColors.destructive; font.pixelSize: AppTheme.bodySize }
    ErrorRetry {
        visible: ctl.loadError.length > 0
        Layout.fillWidth: true
        title: ctl.loadError
        detail: qsTr("auto.load_first_then_save")
        onRetry: ctl.reload()
    }
    GatewayCard {
        Layout.fillWidth: true
        visible: ctl.loaded
        brand: "#059669"; badge: "৳"
        title: qsTr("auto.pg_sslcommerz_title"); description: qsTr("auto.pg_sslcommerz_desc")
        enabledValue: page.f.sslEnabled; sandboxValue: page.f.sslSandbox; editable: page.editable
        onEnabledToggled: on => ctl.setValue("sslEnabled", on)
        onSandboxToggled: on => ctl.setValue("sslSandbox", on)
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GatewayField { label: "Store ID"; hint: "yourstore0live"; value: page.f.storeId; editable: page.editable; onEdited: t => ctl.setValue("storeId", t) }
            GatewayField {
                id: sslPass
                label: "Store Password"; masked: true; value: page.f.storePasswd; editable: page.editable
                hint: page.f.hasStorePasswd ? qsTr("auto.pg_saved_change_hint") : "Store Password"
                onEdited: t => ctl.setValue("storePasswd", t)
            }
        }
    }
    GatewayCard {
        Layout.fillWidth: true
        visible: ctl.loaded
        brand: "#DB2777"; badge: "bKash"
        title: qsTr("auto.pg_bkash_title"); description: qsTr("auto.pg_bkash_desc")
        enabledValue: page.f.bkashEnabled; sandboxValue: page.f.bkashSandbox; editable: page.editable
        onEnabledToggled: on => ctl.setValue("bkashEnabled", on)
        onSandboxToggled: on => ctl.setValue("bkashSandbox", on)
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GatewayField { label: "App Key"; value: page.f.appKey; editable: page.editable; onEdited: t => ctl.setValue("appKey", t) }
            GatewayField {
                id: bkSecret
                label: "App Secret"; masked: true; value: page.f.appSecret; editable: page.editable
                hint: page.f.hasAppSecret ? qsTr("auto.pg_saved_hint") : ""
                onEdited: t => ctl.setValue("appSecret", t)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            GatewayField { label: "Username"; value: page.f.username; editable: page.editable; onEdited: t => ctl.setValue("username", t) }
            GatewayField {
                id: bkPass
                label: "Password"; masked: true; value: page.f.password; editable: page.editable
                hint: page.f.hasPassword ? qsTr("auto.pg_saved_hint") : ""
                onEdited: t => ctl.setValue("password", t)
            }
        }
    }
    GatewayCard {
        Layout.fillWidth: true
        visible: ctl.loaded
        brand: "#EA580C"; badge: "Nagad"
        title: qsTr("auto.pg_nagad_title"); description: qsTr("auto.pg_nagad_desc")
        enabledValue: page.f.nagadEnabled; sandboxValue: page.f.nagadSandbox; editable: page.editable
        onEnabledToggled: on => ctl.setValue("nagadEnabled", on)
        onSandboxToggled: on => ctl.setValue("nagadSandbox", on)
        GatewayField { label: qsTr("auto.pg_merchant_id"); value: page.f.merchantId; editable: page.editable; onEdited: t => ctl.setValue("merchantId", t) }
        GatewayField {
            id: ngKey
            label: qsTr("auto.pg_merchant_private_key"); lines: 3; mono: true; value: page.f.merchantKey; editable: page.editable
            hint: page.f.hasMerchantKey ? qsTr("auto.pg_saved_change_hint") : "MIIEvQIBADANBgkqhkiG9w0BAQEFAASC..."
            onEdited: t => ctl.setValue("merchantKey", t)
        }
        GatewayField {
            label: qsTr("auto.pg_public_key"); lines: 3; mono: true; value: page.f.pgPublicKey; editable: page.editable
            hint: "MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8A..."
            onEdited: t => ctl.setValue("pgPublicKey", t)
        }
    }
    Button {
        Layout.alignment: Qt.AlignRight
        visible: ctl.loaded
        highlighted: true
        Material.accent: AppTheme.filledFill
        enabled: ctl.canSave
        text: ctl.busy ? "…" : qsTr("auto.save_payment_gateways")
        onClicked: ctl.save()
    }
}
