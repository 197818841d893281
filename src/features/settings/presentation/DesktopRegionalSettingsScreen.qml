import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Currency, number format, date and time formats, time zone and the fiscal year's first
// month, over the tenant document. A value the lists do not offer stays held (no entry
// shows as chosen) and is sent back unchanged. A save switches the money format at once.
SettingsShellScaffold {
    id: page
    objectName: "regionalSettingsScreen"
    title: qsTr("auto.regional_settings")
    subtitle: qsTr("auto.regional_settings_desc")
    loading: ctl.loading
    errorText: ctl.loadError
    readOnly: !ctl.canManage

    RegionalSettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    readonly property var months: ["auto.january", "auto.february", "auto.march", "auto.april", "auto.may", "auto.june",
        "auto.july", "auto.august", "auto.september", "auto.october", "auto.november", "auto.december"]

    component Choice: ElidedComboBox {
        property string key: ""
        property var entries: []   // [value, shown text]
        Layout.fillWidth: true
        model: entries.map(e => e[1])
        currentIndex: entries.findIndex(e => e[0] === ctl.values[key])
        displayText: currentIndex < 0 ? String(ctl.values[key]) : currentText
        onActivated: (index) => ctl.set(key, entries[index][0])
    }

    SettingsSectionCard {
        icon: "payments"
        title: qsTr("auto.currency_numbers")
        description: qsTr("auto.currency_numbers_desc")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.currency")
                Choice {
                    key: "currency"
                    objectName: "currency"
                    entries: ["BDT", "USD", "EUR", "GBP", "INR"].map(c => [c, qsTr("settings.currency_" + c.toLowerCase())])
                }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.number_format")
                Choice {
                    key: "priceDecimals"
                    objectName: "priceDecimals"
                    entries: [[2, qsTr("auto.with_decimals_example")], [0, qsTr("auto.whole_number_example")]]
                }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.currency_symbol")
                hint: qsTr("auto.off_shows_only_number")
                Row {
                    spacing: 8
                    MiniToggle {
                        objectName: "showCurrencySymbol"
                        anchors.verticalCenter: parent.verticalCenter
                        value: ctl.values.showCurrencySymbol === true
                        onToggled: (v) => ctl.set("showCurrencySymbol", v)
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - 50)
                        wrapMode: Text.Wrap
                        text: qsTr("auto.show_symbol_before_amounts")
                        font.pixelSize: Math.round(12 * AppTheme.textScale)
                        color: AppColors.foreground
                    }
                }
            }
        }
    }
    SettingsSectionCard {
        icon: "event"
        title: qsTr("auto.date_time_fiscal_year")
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("settings.date_format_label")
                Choice {
                    key: "dateFormat"
                    // Each form shown by a sample day, in the page's digits and month name.
                    entries: [["dd/MM/yyyy", Fmt.localiseDigits("31/12/2026")], ["MM/dd/yyyy", Fmt.localiseDigits("12/31/2026")],
                        ["yyyy-MM-dd", Fmt.localiseDigits("2026-12-31")], ["dd MMM yyyy", I18n.bengali ? "৩১ ডিসে ২০২৬" : "31 Dec 2026"]]
                }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("settings.time_format_label")
                Choice { key: "timeFormat"; entries: [["12h", qsTr("settings.time_12h")], ["24h", qsTr("settings.time_24h")]] }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("settings.timezone_label")
                Choice { key: "timezone"; entries: ["Asia/Dhaka", "UTC", "Asia/Kolkata", "Asia/Dubai"].map(z => [z, z]) }
            }
            SettingsFieldWithHint {
                Layout.preferredWidth: 1
                label: qsTr("auto.fiscal_year_start")
                Choice {
                    key: "fiscalYearStartMonth"
                    objectName: "fiscalYearStartMonth"
                    entries: page.months.map((m, i) => [i + 1, qsTr(m) + " (" + Fmt.localiseDigits(String(i + 1)) + ")"])
                }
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
