import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Reward points over the tenant document; each change is sent at once with only its key.
// Number edits are not held back by a running save (each sends its own key).
SettingsShellScaffold {
    id: page
    objectName: "loyaltySettingsScreen"
    title: qsTr("auto.reward_points")
    subtitle: qsTr("auto.reward_points_subtitle")
    loading: ctl.loading
    errorText: ctl.loadError
    retryable: true
    onRetry: ctl.retry()
    readOnly: !ctl.canManage

    TenantSettingsPatchController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    readonly property var doc: ctl.document
    readonly property bool enabledPoints: doc.rewardPointsEnabled === true
    function toggle(key, v) { if (!ctl.saving) ctl.send({ [key]: v }) }

    SettingsDesktopCard {
        icon: "card_giftcard"
        title: qsTr("auto.reward_points")
        SettingsToggleRow {
            objectName: "rewardPointsEnabled"
            label: qsTr("auto.reward_points_enabled")
            description: qsTr("auto.reward_points_subtitle")
            value: page.enabledPoints
            onToggled: (v) => page.toggle("rewardPointsEnabled", v)
        }
        SettingsNumberRow {
            objectName: "rewardEarnAmount"
            visible: page.enabledPoints
            label: qsTr("auto.points_per_amount")
            value: SettingsValues.num(page.doc.rewardEarnAmount)
            subtitle: I18n.fill(qsTr("auto.points_per_amount_suffix"), { points: Fmt.localiseDigits(SettingsValues.wholeText(SettingsValues.num(page.doc.rewardEarnPoints))) })
            onEdited: (v) => ctl.send({ rewardEarnAmount: v })
        }
        SettingsNumberRow {
            visible: page.enabledPoints
            label: qsTr("auto.points_for_discount")
            value: SettingsValues.num(page.doc.rewardRedeemPoints)
            subtitle: I18n.fill(qsTr("auto.points_for_discount_suffix"), { amount: Fmt.localiseDigits(SettingsValues.wholeText(SettingsValues.num(page.doc.rewardRedeemAmount))) })
            onEdited: (v) => ctl.send({ rewardRedeemPoints: v })
        }
        Repeater {
            model: [["rewardMinimumRedeemPoints", "auto.minimum_redeem_points"], ["rewardMaxRedeemPercent", "auto.max_bill_discount_percent"],
                    ["rewardExpiryDays", "auto.points_expiry_days"]]
            delegate: SettingsNumberRow {
                required property var modelData
                objectName: modelData[0]
                visible: page.enabledPoints
                label: qsTr(modelData[1])
                value: SettingsValues.num(page.doc[modelData[0]])
                onEdited: (v) => ctl.send({ [modelData[0]]: v })
            }
        }
    }
    SettingsDesktopCard {
        visible: page.enabledPoints
        icon: "rule"
        title: qsTr("auto.registered_customers_only")
        SettingsToggleRow {
            label: qsTr("auto.registered_customers_only")
            value: page.doc.rewardRegisteredCustomersOnly !== false
            onToggled: (v) => page.toggle("rewardRegisteredCustomersOnly", v)
        }
        SettingsToggleRow {
            label: qsTr("auto.refund_points_on_return")
            value: page.doc.rewardReverseOnReturn !== false
            onToggled: (v) => page.toggle("rewardReverseOnReturn", v)
        }
    }
}
