import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The editor of one list of custom-field definitions. It keeps no list of its own: an
// add, an edit or a delete hands the whole new list to `listChanged`, and the owner decides
// what to do with it. A definition is {key, label, type, required}; an add or edit with
// a key or label that is blank after trimming is dropped. While `locked` nothing can be
// added, edited or removed.
ColumnLayout {
    id: section
    property string title: ""
    property var fields: []
    property bool locked: false
    signal listChanged(var fields)

    Layout.fillWidth: true
    spacing: 8

    // index < 0 opens the dialog for a new field.
    function edit(index) {
        if (section.locked)
            return
        const f = index >= 0 ? section.fields[index] : null
        dialog.index = index
        labelField.text = f && f.label !== undefined && f.label !== null ? String(f.label) : ""
        keyField.text = f && f.key !== undefined && f.key !== null ? String(f.key) : ""
        dialog.type = f && typeof f.type === "string" ? f.type : "text"
        required.checked = !!f && f.required === true
        dialog.open()
    }
    function confirm() {
        dialog.close()
        const next = SettingsValues.withField(section.fields, dialog.index, keyField.text, labelField.text, dialog.type, required.checked)
        if (next !== undefined)
            section.listChanged(next)
    }
    function remove(index) {
        if (!section.locked)
            section.listChanged(SettingsValues.withoutField(section.fields, index))
    }

    RowLayout {
        Layout.fillWidth: true
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: section.title
            elide: Text.ElideRight
            font.pixelSize: Math.round(13 * AppTheme.textScale)
            font.bold: true
            color: AppColors.mutedForeground
        }
        IconTextButton {
            objectName: "fieldAdd"
            flat: true
            iconName: "add"
            text: qsTr("auto.add")
            enabled: !section.locked
            onClicked: section.edit(-1)
        }
    }
    Rectangle {
        objectName: "noFields"
        Layout.fillWidth: true
        visible: section.fields.length === 0
        implicitHeight: empty.implicitHeight + 24
        radius: AppRadius.controlR
        color: Qt.rgba(AppColors.mutedForeground.r, AppColors.mutedForeground.g, AppColors.mutedForeground.b, 0.06)
        Text {
            id: empty
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("auto.no_custom_fields")
            font.pixelSize: Math.round(12 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
    }
    LayoutRepeater {
        model: section.fields
        delegate: Rectangle {
            id: fieldRow
            required property var modelData
            required property int index
            Layout.fillWidth: true
            implicitHeight: texts.implicitHeight + 16
            radius: AppRadius.controlR
            color: AppColors.background
            border.color: AppColors.border
            MouseArea {
                anchors.fill: parent
                enabled: !section.locked
                cursorShape: Qt.PointingHandCursor
                onClicked: section.edit(fieldRow.index)
            }
            Column {
                id: texts
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: del.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: fieldRow.modelData.label !== undefined && fieldRow.modelData.label !== null ? String(fieldRow.modelData.label) : ""
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(13 * AppTheme.textScale)
                    color: AppColors.foreground
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "fieldSubtitle"
                    width: parent.width
                    text: I18n.language.length >= 0 ? SettingsValues.fieldSubtitle(fieldRow.modelData) : ""
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(11 * AppTheme.textScale)
                    color: AppColors.mutedForeground
                }
            }
            ToolButton {
                id: del
                objectName: "fieldDelete"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: !section.locked
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_settings.delete_field_tip")
                contentItem: MaterialIcon {
                    name: "delete_outline"
                    size: 18
                    color: del.enabled ? AppColors.destructive : AppColors.mutedForeground
                }
                onClicked: section.remove(fieldRow.index)
            }
        }
    }

    TitledDialog {
        id: dialog
        objectName: "fieldDialog"
        property int index: -1
        property string type: "text"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 400
        title: dialog.index >= 0 ? qsTr("auto.edit_field") : qsTr("auto.new_field")
        ColumnLayout {
            width: parent.width
            spacing: 10
            SettingsFieldWithHint {
                label: qsTr("auto.field_label_hint")
                SettingsTextField { id: labelField; objectName: "fieldLabel" }
            }
            SettingsFieldWithHint {
                label: qsTr("auto.field_key_hint")
                SettingsTextField { id: keyField; objectName: "fieldKey"; maximumLength: TextLimits.code }
            }
            SettingsFieldWithHint {
                label: qsTr("auto.field_type")
                ElidedComboBox {
                    id: typeBox
                    objectName: "fieldType"
                    model: I18n.language.length >= 0 ? SettingsValues.fieldTypes() : []
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(dialog.type))
                    onActivated: dialog.type = currentValue
                }
            }
            CheckBox {
                id: required
                objectName: "fieldRequired"
                text: qsTr("auto.required")
            }
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: qsTr("auto.cancel")
                onClicked: dialog.close()
            }
            Button {
                objectName: "fieldSave"
                flat: true
                text: qsTr("auto.save")
                onClicked: section.confirm()
            }
        }
    }
}
