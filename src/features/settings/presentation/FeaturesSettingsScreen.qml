import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Module flags, self-service add-ons and the collection schedule. The switches show the
// local settings row's module access; a change goes to the server and the row follows
// with the settings pull that runs right after it. One change at a time.
SettingsShellScaffold {
    id: page
    objectName: "featuresSettingsScreen"
    title: qsTr("auto.features_and_addons")
    readOnly: !ctl.canManage

    FeaturesSettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    component SwitchRow: Rectangle {
        id: sw
        property bool value: false
        property string label: ""
        property string description: ""
        signal toggled(bool value)
        Layout.fillWidth: true
        implicitHeight: texts.implicitHeight + 20
        radius: AppRadius.controlR
        color: AppColors.background
        border.color: AppColors.border
        MiniToggle {
            id: toggle
            x: 10
            anchors.verticalCenter: parent.verticalCenter
            value: sw.value
            enabled: !ctl.busy
            opacity: enabled ? 1.0 : 0.5
            onToggled: (v) => sw.toggled(v)
        }
        Column {
            id: texts
            anchors.left: toggle.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: sw.label
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: sw.description
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(11 * AppTheme.textScale)
                color: AppColors.mutedForeground
            }
        }
    }

    BusyIndicator {
        objectName: "featuresBusy"
        parent: page
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        width: 24
        height: 24
        visible: ctl.busy
        running: visible
    }

    SettingsDesktopCard {
        icon: "tune"
        title: qsTr("auto.features")
        Repeater {
            model: ctl.flags
            delegate: SwitchRow {
                required property var modelData
                objectName: "flag_" + modelData.key
                label: qsTr(modelData.label)
                description: qsTr(modelData.description)
                value: modelData.on
                onToggled: (v) => ctl.setFlag(modelData.key, v)
            }
        }
    }
    SettingsDesktopCard {
        icon: "extension"
        title: qsTr("auto.addon_modules")
        Repeater {
            model: ctl.addons
            delegate: SwitchRow {
                required property var modelData
                objectName: "addon_" + modelData.key
                label: qsTr(modelData.label)
                description: qsTr(modelData.description)
                value: modelData.on
                onToggled: (v) => ctl.setAddon(modelData.key, v)
            }
        }
    }
    SettingsDesktopCard {
        icon: "storefront"
        title: qsTr("auto.wholesale")
        SwitchRow {
            objectName: "collectionSchedule"
            label: qsTr("auto.collection_list")
            description: qsTr("auto.customer_list_by_collection_day")
            value: ctl.collectionSchedule
            onToggled: (v) => ctl.setCollectionSchedule(v)
        }
    }
    Text {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        text: qsTr("auto.menu_updates_instantly_same_web_setting")
        font.pixelSize: Math.round(11 * AppTheme.textScale)
        color: AppColors.mutedForeground
    }
}
