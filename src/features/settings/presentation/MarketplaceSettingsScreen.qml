import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The add-on marketplace: one card per module. The enabled list comes from the tenant
// document once and is then the page's own; a switch shows at once and goes back if the
// server refuses. While one switch is sent, every card's button waits.
SettingsShellScaffold {
    id: page
    objectName: "marketplaceSettingsScreen"
    title: qsTr("auto.addon_marketplace")
    subtitle: qsTr("auto.addon_marketplace_desc")
    maxWidth: 1400
    loading: ctl.loading
    errorText: ctl.loadError
    readOnly: !ctl.canManage

    MarketplaceController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    Flow {
        Layout.fillWidth: true
        spacing: 16
        Repeater {
            model: I18n.language.length >= 0 ? ctl.catalogue() : []
            delegate: Rectangle {
                id: card
                required property var modelData
                readonly property bool on: ctl.enabled.indexOf(modelData.key) >= 0
                readonly property bool busy: ctl.busyKey === modelData.key
                objectName: "addonCard_" + modelData.key
                width: 340
                implicitHeight: col.implicitHeight + 32
                radius: AppRadius.cardR
                color: AppColors.background
                border.color: on ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.4) : AppColors.border
                ColumnLayout {
                    id: col
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 8
                            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
                            MaterialIcon { anchors.centerIn: parent; name: card.modelData.icon; size: 20; color: AppColors.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.modelData.title
                                wrapMode: Text.Wrap
                                font.pixelSize: Math.round(15 * AppTheme.textScale)
                                font.bold: true
                                color: AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: card.modelData.description
                                wrapMode: Text.Wrap
                                font.pixelSize: Math.round(12 * AppTheme.textScale)
                                color: AppColors.mutedForeground
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: adds.implicitHeight + 20
                        radius: AppRadius.controlR
                        color: Qt.rgba(AppColors.mutedForeground.r, AppColors.mutedForeground.g, AppColors.mutedForeground.b, 0.06)
                        Column {
                            id: adds
                            x: 10
                            y: 10
                            width: parent.width - 20
                            spacing: 4
                            Text {
                                text: qsTr("auto.addon_what_it_adds")
                                font.pixelSize: Math.round(11 * AppTheme.textScale)
                                font.bold: true
                                color: AppColors.mutedForeground
                            }
                            Repeater {
                                model: card.modelData.adds
                                delegate: Row {
                                    required property string modelData
                                    spacing: 6
                                    width: adds.width
                                    MaterialIcon { name: "check"; size: 14; color: AppColors.success }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: parent.width - 20
                                        text: parent.modelData
                                        wrapMode: Text.Wrap
                                        font.pixelSize: Math.round(12 * AppTheme.textScale)
                                        color: AppColors.foreground
                                    }
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: card.modelData.selfService
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: card.on ? qsTr("auto.addon_enabled_status") : qsTr("auto.addon_disabled_status")
                            font.pixelSize: Math.round(12 * AppTheme.textScale)
                            color: AppColors.mutedForeground
                        }
                        Button {
                            objectName: "addonButton_" + card.modelData.key
                            enabled: ctl.busyKey.length === 0
                            leftPadding: 16
                            rightPadding: 16
                            onClicked: ctl.toggle(card.modelData.key)
                            contentItem: Item {
                                implicitWidth: Math.max(btnLabel.implicitWidth, 16)
                                implicitHeight: Math.max(btnLabel.implicitHeight, 16)
                                Text {
                                    textFormat: Text.PlainText
                                    id: btnLabel
                                    anchors.centerIn: parent
                                    visible: !card.busy
                                    text: card.on ? qsTr("auto.addon_disable") : qsTr("auto.addon_enable")
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    color: card.on ? AppColors.mutedForeground : "white"
                                }
                                BusyIndicator {
                                    anchors.centerIn: parent
                                    visible: card.busy
                                    running: visible
                                    width: 16
                                    height: 16
                                    padding: 0
                                }
                            }
                            background: Rectangle {
                                implicitHeight: 36
                                radius: AppRadius.controlR
                                opacity: parent.enabled ? 1.0 : 0.5
                                color: card.on ? AppColors.background : AppColors.primary
                                border.color: card.on ? AppColors.border : AppColors.primary
                            }
                        }
                    }
                    RowLayout {
                        visible: !card.modelData.selfService && card.on
                        spacing: 6
                        MaterialIcon { name: "check_circle"; size: 16; color: AppColors.success }
                        Text {
                            text: qsTr("auto.addon_active")
                            font.pixelSize: Math.round(12 * AppTheme.textScale)
                            font.bold: true
                            color: AppColors.success
                        }
                    }
                }
            }
        }
    }
}
