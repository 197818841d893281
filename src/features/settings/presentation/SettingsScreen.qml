import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The settings hub: tiles under five category headers in two columns (SettingsValues
// lays the groups out), shown only while the local settings row exists. Each tile opens
// its page as a full page over the hub; the documents-and-tax and inventory pages are
// handed the row as the hub shows it at the tap. Theme and language switch in place.
// Pages that are not part of this build open the shell's placeholder by type name.
Page {
    id: page
    objectName: "settingsScreen"
    background: Rectangle { color: AppColors.canvas }

    SettingsHubController { id: ctl }

    function open(typeName, title, props) {
        const label = qsTr(title)
        const spec = AppMenu.resolveType(typeName, label, label, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function tileAction(tile) {
        if (tile.action === "language")
            I18n.language = I18n.language === "bn" ? "en" : "bn"
        else if (tile.type)
            page.open(tile.type, tile.title, tile.withRow ? { settingsRow: ctl.row } : {})
    }
    function themeName() {
        return ThemeController.mode === ThemeController.Dark ? qsTr("auto.dark")
             : ThemeController.mode === ThemeController.Light ? qsTr("auto.light") : qsTr("ui_settings.theme_windows")
    }

    readonly property var children_: [
        { kind: "header", label: "settings.general_settings" },
        { kind: "tile", title: "auto.theme", icon: "dark_mode", action: "theme" },
        { kind: "tile", title: "auto.language_switch_title", icon: "language", action: "language" },
        { kind: "tile", title: "settings.company_settings", subtitle: "settings.company_settings_desc", icon: "business_center", type: "DesktopCompanySettingsScreen" },
        { kind: "tile", title: "auto.regional_settings", subtitle: "auto.regional_settings_desc", icon: "public", type: "DesktopRegionalSettingsScreen" },
        { kind: "tile", title: "auto.tax_vat", subtitle: "auto.tax_vat_desc", icon: "percent", type: "DesktopTaxSettingsScreen" },
        { kind: "tile", title: "settings.document_tax", subtitle: "settings.document_tax_desc", icon: "receipt_long", type: "DocumentTaxSettingsScreen", withRow: true },
        { kind: "tile", title: "auto.transaction_settings", subtitle: "auto.transaction_settings_desc", icon: "receipt", type: "DesktopTransactionSettingsScreen" },
        { kind: "tile", title: "settings.inventory", subtitle: "settings.inventory_desc", icon: "inventory_2", type: "InventorySettingsScreen", withRow: true },
        { kind: "tile", title: "auto.features_addons", subtitle: "auto.features_addons_desc", icon: "extension", type: "FeaturesSettingsScreen" },
        { kind: "tile", title: "auto.addon_marketplace", subtitle: "auto.addon_marketplace_desc", icon: "storefront", type: "MarketplaceSettingsScreen" },
        { kind: "tile", title: "auto.ecommerce_store_setup", subtitle: "auto.ecommerce_store_setup_desc", icon: "shopping_bag", type: "EcommerceStoreSettingsScreen" },
        { kind: "tile", title: "auto.branch_title", subtitle: "auto.branch_management_desc", icon: "store", type: "BranchesSettingsScreen" },
        { kind: "tile", title: "auto.switch_company", subtitle: "auto.switch_company_desc", icon: "swap_horiz", type: "CompanySwitchScreen" },
        { kind: "tile", title: "auto.reward_points", subtitle: "auto.reward_points_desc", icon: "card_giftcard", type: "LoyaltySettingsScreen" },
        { kind: "tile", title: "auto.custom_fields", subtitle: "auto.custom_fields_desc", icon: "dashboard_customize", type: "CustomFieldsScreen" },
        { kind: "tile", title: "auto.notifications", subtitle: "auto.notifications_desc", icon: "notifications_active", type: "NotificationsSettingsScreen" },
        { kind: "tile", title: "auto.audit_log", subtitle: "auto.audit_log_desc", icon: "history", type: "AuditLogScreen" },
        { kind: "spacer" },
        { kind: "header", label: "auto.ai_assistant" },
        { kind: "tile", title: "auto.voice_agent_setup", subtitle: "auto.api_key_and_permissions", icon: "mic", type: "AiSetupScreen", tone: "primary" },
        { kind: "spacer" },
        { kind: "header", label: "settings.users_security" },
        { kind: "tile", title: "settings.users", subtitle: "settings.users_desc", icon: "people", type: "DesktopUsersScreen" },
        { kind: "tile", title: "settings.roles_permissions", subtitle: "settings.roles_permissions_desc", icon: "shield", type: "DesktopRolesScreen" },
        { kind: "tile", title: "settings.security", subtitle: "settings.security_desc", icon: "lock", type: "SecuritySettingsScreen" },
        { kind: "spacer" },
        { kind: "header", label: "settings.billing" },
        { kind: "tile", title: "auto.payment_gateways", subtitle: "auto.payment_gateways_desc", icon: "payments", type: "PaymentGatewaySettingsScreen" },
        { kind: "tile", title: "auto.data_export", subtitle: "auto.data_export_desc", icon: "download", type: "ExportDataScreen" },
        { kind: "tile", title: "auto.data_import", subtitle: "auto.data_import_desc", icon: "upload", type: "DataImportScreen" },
        { kind: "spacer" },
        { kind: "header", label: "auto.account_and_support" },
        { kind: "tile", title: "auto.help_support", subtitle: "auto.support_tickets_desc", icon: "support_agent", type: "SupportTicketsScreen" },
        { kind: "tile", title: "auto.reset_cancel_account_tile_title", subtitle: "auto.reset_cancel_account_tile_desc", icon: "report", type: "ResetCancelAccountScreen", tone: "destructive" }
    ]
    readonly property var columns: SettingsValues.layout(children_.map(c => c.kind))

    component Child: Loader {
        required property int modelData
        readonly property var entry: page.children_[modelData]
        Layout.fillWidth: true
        sourceComponent: entry.kind === "header" ? headerView : entry.kind === "spacer" ? spacerView : tileView
    }

    Component {
        id: headerView
        Text {
            textFormat: Text.PlainText
            text: qsTr(parent ? parent.entry.label : "")
            font.pixelSize: Math.round(14 * AppTheme.textScale)
            font.bold: true
            color: AppColors.mutedForeground
            bottomPadding: 8
        }
    }
    Component {
        id: spacerView
        Item { implicitHeight: 24 }
    }
    Component {
        id: tileView
        Rectangle {
            id: tile
            readonly property var entry: parent ? parent.entry : ({})
            readonly property color accent: entry.tone === "destructive" ? AppColors.destructive : AppColors.primary
            objectName: "tile_" + (entry.title || "")
            implicitHeight: Math.max(row.implicitHeight, 44) + 24 + 8
            color: "transparent"
            Rectangle {
                anchors.fill: parent
                anchors.bottomMargin: 8
                radius: AppRadius.cardR
                color: area.containsMouse && tile.entry.action !== "theme" ? Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.04) : AppColors.background
                border.color: AppColors.border
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: tile.entry.action !== "theme"
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.tileAction(tile.entry)
                }
                RowLayout {
                    id: row
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Rectangle {
                        width: 40
                        height: 40
                        radius: 8
                        color: Qt.rgba(tile.accent.r, tile.accent.g, tile.accent.b, 0.10)
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: tile.entry.icon || ""
                            size: 20
                            color: tile.accent
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: qsTr(tile.entry.title || "")
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(15 * AppTheme.textScale)
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "tileSubtitle"
                            Layout.fillWidth: true
                            text: tile.entry.action === "theme" ? page.themeName()
                                : tile.entry.action === "language" ? (I18n.language === "bn" ? qsTr("ui_settings.language_bn_click") : qsTr("ui_settings.language_en_click"))
                                : qsTr(tile.entry.subtitle || "")
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(12 * AppTheme.textScale)
                            color: AppColors.mutedForeground
                        }
                    }
                    Row {
                        visible: tile.entry.action === "theme"
                        spacing: 0
                        Repeater {
                            model: [
                                { mode: ThemeController.System, icon: "phone_android", tip: "ui_settings.theme_windows" },
                                { mode: ThemeController.Light, icon: "light_mode", tip: "auto.light" },
                                { mode: ThemeController.Dark, icon: "dark_mode", tip: "auto.dark" }
                            ]
                            delegate: Rectangle {
                                id: segment
                                required property var modelData
                                required property int index
                                readonly property bool chosen: ThemeController.mode === modelData.mode
                                objectName: "themeSegment" + index
                                width: 36
                                height: 30
                                radius: 6
                                color: chosen ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.16) : "transparent"
                                border.color: chosen ? AppColors.primary : AppColors.border
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: segment.modelData.icon
                                    size: 16
                                    color: segment.chosen ? AppColors.primary : AppColors.mutedForeground
                                }
                                MouseArea {
                                    id: segArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: if (!segment.chosen) ThemeController.set(segment.modelData.mode)
                                }
                                ToolTip.visible: segArea.containsMouse
                                ToolTip.text: qsTr(segment.modelData.tip)
                            }
                        }
                    }
                    MaterialIcon {
                        visible: tile.entry.action !== "theme"
                        name: "chevron_right"
                        size: 20
                        color: AppColors.mutedForeground
                    }
                }
            }
        }
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppColors.background
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("auto.settings")
            font.pixelSize: AppTheme.appBarTitleSize
            font.bold: true
            color: AppColors.foreground
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    Text {
        textFormat: Text.PlainText
        objectName: "hubMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 600)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !ctl.loading && !ctl.hasRow
        text: ctl.loadError.length > 0 ? ctl.loadError : qsTr("auto.settings_not_loaded")
        font.pixelSize: AppTheme.bodySize
        color: ctl.loadError.length > 0 ? AppColors.foreground : AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        objectName: "hubTiles"
        anchors.fill: parent
        visible: ctl.hasRow
        contentHeight: twoColumns.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1100 + 48
            RowLayout {
                id: twoColumns
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 20
                ColumnLayout {
                    objectName: "leftColumn"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 0
                    LayoutRepeater { model: page.columns.left; delegate: Child {} }
                }
                ColumnLayout {
                    objectName: "rightColumn"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 0
                    LayoutRepeater { model: page.columns.right; delegate: Child {} }
                }
            }
        }
    }
}
