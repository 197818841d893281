import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The entry defaults and warnings of the sale and purchase screens (the group
// "transactionSettings" of the tenant document), sent whole on every save.
SettingsShellScaffold {
    id: page
    objectName: "transactionSettingsScreen"
    title: qsTr("auto.transaction_settings")
    subtitle: qsTr("auto.transaction_settings_desc")
    loading: ctl.loading
    errorText: ctl.loadError
    readOnly: !ctl.canManage

    readonly property alias controller: ctl

    TransactionSettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    DatePickerDialog {
        id: picker
        objectName: "customDatePicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (value) => ctl.pickDate(value)
    }
    function openPicker() {
        picker.selectedDate = ctl.pickerStartValue()
        picker.shownMonth = picker.selectedDate.getMonth()
        picker.shownYear = picker.selectedDate.getFullYear()
        picker.open()
    }

    SettingsSectionCard {
        icon: "event"
        title: qsTr("auto.default_date")
        description: qsTr("auto.default_date_desc")
        SettingsRadioRow {
            objectName: "modeToday"
            label: qsTr("auto.todays_date")
            description: qsTr("auto.todays_date_desc")
            badge: qsTr("auto.default")
            selected: ctl.values.defaultDateMode === "today"
            onPicked: ctl.set("defaultDateMode", "today")
        }
        SettingsRadioRow {
            objectName: "modeLastVoucher"
            label: qsTr("auto.last_voucher_date")
            description: qsTr("auto.last_voucher_date_desc")
            selected: ctl.values.defaultDateMode === "lastVoucher"
            onPicked: ctl.set("defaultDateMode", "lastVoucher")
        }
        SettingsRadioRow {
            objectName: "modeCustom"
            label: qsTr("auto.fixed_date")
            description: qsTr("auto.fixed_date_desc")
            selected: ctl.values.defaultDateMode === "custom"
            onPicked: ctl.set("defaultDateMode", "custom")
            Rectangle {
                objectName: "customDateBox"
                Layout.preferredWidth: 220
                implicitHeight: 38
                radius: AppRadius.controlR
                color: AppColors.background
                border.color: AppColors.border
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: ctl.values.customDate ? Fmt.date(ctl.values.customDate) : qsTr("auto.select_date")
                        font.pixelSize: Math.round(13 * AppTheme.textScale)
                        color: ctl.values.customDate ? AppColors.foreground : AppColors.mutedForeground
                    }
                    MaterialIcon { name: "calendar_today"; size: 16; color: AppColors.mutedForeground }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.openPicker()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: warn.implicitHeight + 16
                radius: AppRadius.controlR
                color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                Text {
                    textFormat: Text.PlainText
                    id: warn
                    anchors.fill: parent
                    anchors.margins: 8
                    wrapMode: Text.Wrap
                    text: "⚠️ " + qsTr("auto.custom_date_warning")
                    font.pixelSize: Math.round(11 * AppTheme.textScale)
                    color: AppColors.foreground
                }
            }
        }
    }
    SettingsSectionCard {
        icon: "sell"
        title: qsTr("auto.where_rate_comes_from")
        description: qsTr("auto.where_rate_comes_from_desc")
        SettingsRadioRow {
            objectName: "rateMaster"
            label: qsTr("auto.products_set_price")
            description: qsTr("auto.products_set_price_desc")
            selected: ctl.values.rateSource !== "lastVoucher"
            onPicked: ctl.set("rateSource", "master")
        }
        SettingsRadioRow {
            objectName: "rateLastVoucher"
            label: qsTr("auto.customers_last_rate")
            description: qsTr("auto.customers_last_rate_desc")
            selected: ctl.values.rateSource === "lastVoucher"
            onPicked: ctl.set("rateSource", "lastVoucher")
        }
        SettingsToggleRow {
            objectName: "showLastRateHint"
            label: qsTr("auto.show_last_rate_hint")
            description: qsTr("auto.show_last_rate_hint_desc")
            active: ctl.values.rateSource === "lastVoucher"
            badge: active ? "" : qsTr("auto.applies_in_last_rate_mode")
            value: ctl.values.showLastRateHint === true
            onToggled: (v) => ctl.set("showLastRateHint", v)
        }
    }
    SettingsSectionCard {
        icon: "playlist_add"
        title: qsTr("auto.item_entry")
        description: qsTr("auto.item_entry_desc")
        SettingsToggleRow {
            objectName: "sameProductNewLine"
            label: qsTr("auto.same_product_new_line")
            description: qsTr("auto.same_product_new_line_desc")
            value: ctl.values.sameProductNewLine === true
            onToggled: (v) => ctl.set("sameProductNewLine", v)
        }
    }
    SettingsSectionCard {
        icon: "warning_amber"
        title: qsTr("auto.warnings")
        description: qsTr("auto.warnings_desc")
        Repeater {
            model: [["warnBelowCost", "auto.warn_below_cost"], ["warnCreditLimit", "auto.warn_credit_limit"],
                    ["warnDuplicateVoucher", "auto.warn_duplicate_voucher"]]
            delegate: SettingsToggleRow {
                required property var modelData
                objectName: modelData[0]
                label: qsTr(modelData[1])
                description: qsTr(modelData[1] + "_desc")
                value: ctl.values[modelData[0]] === true
                onToggled: (v) => ctl.set(modelData[0], v)
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: info.implicitHeight + 16
            radius: AppRadius.controlR
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06)
            Text {
                id: info
                anchors.fill: parent
                anchors.margins: 8
                wrapMode: Text.Wrap
                text: qsTr("auto.negative_stock_setting_hint")
                font.pixelSize: Math.round(11 * AppTheme.textScale)
                color: AppColors.foreground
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
