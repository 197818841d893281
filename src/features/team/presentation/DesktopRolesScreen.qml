import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company's roles: cards on the left, the editor of the selected role (names and
// permissions by module of the server's catalogue) on the right. System roles are
// read-only.
Page {
    id: page
    property string selectedId: ""
    property bool creating: false
    background: Rectangle { color: AppColors.canvas }

    TeamRolesController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onRoleSaved: created => { if (created) page.creating = false }
        onRoleDeleted: id => { if (page.selectedId === id) page.selectedId = "" }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        ColumnLayout {
            // A nested layout fills by default; the list column keeps its own width.
            Layout.preferredWidth: 340
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                Text { Layout.fillWidth: true; text: qsTr("auto.roles_and_permissions"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                ToolButton {
                    visible: ctl.canManageRoles
                    contentItem: MaterialIcon { name: "add"; size: 22; color: AppColors.primary }
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.new_role")
                    onClicked: { page.creating = true; page.selectedId = "" }
                }
            }
            Text { Layout.fillWidth: true; Layout.leftMargin: 12; Layout.rightMargin: 12; wrapMode: Text.WordWrap; text: qsTr("auto.system_role_readonly_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    anchors.fill: parent
                    clip: true
                    spacing: 6
                    model: ctl.roles
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: ItemDelegate {
                        id: card
                        required property var modelData
                        // The role this card acts on, fixed when the card was made.
                        readonly property string roleId: modelData.id
                        width: ListView.view.width
                        onClicked: { page.selectedId = card.roleId; page.creating = false }
                        background: Rectangle {
                            color: card.roleId === page.selectedId ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                        contentItem: RowLayout {
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Text { textFormat: Text.PlainText; text: card.modelData.title; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight; Layout.maximumWidth: 200 }
                                    Rectangle {
                                        visible: card.modelData.isSystem
                                        radius: 8
                                        color: AppColors.border
                                        implicitWidth: badge.implicitWidth + 12
                                        implicitHeight: badge.implicitHeight + 4
                                        Text { id: badge; anchors.centerIn: parent; text: qsTr("auto.system"); font.pixelSize: AppTheme.captionSize; color: AppColors.foreground }
                                    }
                                }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                            ToolButton {
                                visible: !card.modelData.isSystem && ctl.canManageRoles
                                icon.name: ""
                                contentItem: MaterialIcon { name: "delete"; size: 20; color: AppColors.destructive }
                                Material.foreground: AppColors.destructive
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_settings.delete_role_tip")
                                onClicked: deleteDialog.ask(card.roleId)
                            }
                        }
                    }
                }
                SkeletonList { anchors.left: parent.left; anchors.right: parent.right; visible: ctl.rolesLoading && ctl.roles.length === 0 && ctl.rolesError.length === 0; rowCount: 6 }
                ErrorRetry {
                    visible: ctl.rolesError.length > 0 && ctl.roles.length === 0
                    // The column is too narrow for the one-line card: the full form wraps
                    // its detail and keeps the retry button inside.
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    detail: ctl.rolesError
                    onRetry: ctl.reload()
                }
            }
        }
        Rectangle { Layout.fillHeight: true; Layout.preferredWidth: 1; color: AppColors.border }
        Item {
            id: detail
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var role: ctl.roles.length < 0 ? ({}) : ctl.role(page.selectedId)
            readonly property string key: page.creating ? "new" : (role.id || "")
            Loader {
                id: editor
                anchors.fill: parent
                active: detail.key.length > 0 && !(detail.role.isSystem === true && !page.creating)
                sourceComponent: editorPanel
                // A fresh editor per role.
                Connections { target: detail; function onKeyChanged() { editor.active = false; editor.active = Qt.binding(() => detail.key.length > 0 && !(detail.role.isSystem === true && !page.creating)) } }
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 48)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: !editor.active && ctl.roles.length > 0
                text: detail.role.isSystem === true ? qsTr("auto.system_role_readonly_hint") : qsTr("auto.select_a_role")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
        }
    }

    Component {
        id: editorPanel
        ColumnLayout {
            id: ed
            // Taken once when the editor opens: a reload of the list keeps the edits.
            property var role: ({})
            readonly property string roleId: role.id || ""
            property var selected: []
            Component.onCompleted: {
                role = page.creating ? ({}) : Object.assign({}, detail.role)
                selected = (role.permissions || []).slice()
            }
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: ed.roleId.length === 0 ? qsTr("auto.new_role") : qsTr("auto.edit_role"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                IconTextButton {
                    visible: ctl.canManageRoles
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save")
                    onClicked: ctl.save(ed.roleId, nameField.text, nameBnField.text, ed.selected)
                }
            }
            SkeletonList { visible: ctl.catalogueLoading; rowCount: 8; Layout.fillWidth: true }
            ErrorRetry {
                visible: !ctl.catalogueLoading && ctl.catalogueError.length > 0 && ctl.catalogue.length === 0
                Layout.fillWidth: true
                detail: ctl.catalogueError
                onRetry: ctl.reloadCatalogue()
            }
            Flickable {
                id: flick
                visible: !ctl.catalogueLoading && (ctl.catalogueError.length === 0 || ctl.catalogue.length > 0)
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentHeight: body.implicitHeight + 24
                ScrollBar.vertical: DesktopScrollBar {}
                ColumnLayout {
                    id: body
                    width: Math.min(760, flick.width - 32)
                    x: (flick.width - width) / 2
                    spacing: 8
                    // The names keep their labels above them: a filled field shows no placeholder.
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        rowSpacing: 2
                        Text { Layout.fillWidth: true; Layout.preferredWidth: 1; elide: Text.ElideRight; text: qsTr("auto.role_name_english_label"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        Text { Layout.fillWidth: true; Layout.preferredWidth: 1; elide: Text.ElideRight; text: qsTr("auto.bangla_name_label"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        TextField { maximumLength: TextLimits.name; id: nameField; property string textLanguage: "en"; Layout.fillWidth: true; Layout.preferredWidth: 1; text: ed.role.name || ""; placeholderText: qsTr("auto.role_name_english_label"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageRoles }
                        TextField { maximumLength: TextLimits.name; id: nameBnField; property string textLanguage: "bn"; Layout.fillWidth: true; Layout.preferredWidth: 1; text: ed.role.nameBn || ""; placeholderText: qsTr("auto.bangla_name_label"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageRoles }
                    }
                    Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.permissions_selected_count"), { count: Fmt.count(ed.selected.length) }); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    LayoutRepeater {
                        model: ctl.catalogue
                        delegate: AppCard {
                            id: group
                            required property var modelData
                            property bool expanded: false
                            Layout.fillWidth: true
                            padding: 8
                            ColumnLayout {
                                width: parent.width
                                ItemDelegate {
                                    Layout.fillWidth: true
                                    onClicked: group.expanded = !group.expanded
                                    contentItem: RowLayout {
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: group.modelData.label; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(ctl.countIn(group.modelData.permissions, ed.selected) + "/" + group.modelData.permissions.length); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                        Text { textFormat: Text.PlainText; text: group.expanded ? "▾" : "▸"; color: AppColors.mutedForeground }
                                    }
                                }
                                LayoutRepeater {
                                    model: group.expanded ? group.modelData.permissions : []
                                    delegate: CheckDelegate {
                                        id: perm
                                        required property var modelData
                                        Layout.fillWidth: true
                                        enabled: ctl.canManageRoles
                                        checked: ed.selected.indexOf(perm.modelData.key) >= 0
                                        onToggled: ed.selected = ctl.toggled(ed.selected, perm.modelData.key, checked)
                                        contentItem: ColumnLayout {
                                            spacing: 0
                                            Text { textFormat: Text.PlainText; text: perm.modelData.label; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                            Text { textFormat: Text.PlainText; text: perm.modelData.key; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: deleteDialog
        property string roleId: ""
        property string text: ""
        function ask(id) {
            const q = ctl.deleteQuestion(id)
            roleId = id
            title = q.title
            text = q.text
            open()
        }
        anchors.centerIn: parent
        modal: true
        width: Math.min(440, page.width - 48)
        Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.WordWrap; text: deleteDialog.text; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; onClicked: deleteDialog.close() }
            Button {
                text: qsTr("auto.delete")
                flat: true
                Material.foreground: AppColors.destructive
                onClicked: { ctl.remove(deleteDialog.roleId); deleteDialog.close() }
            }
        }
    }

    SnackBarHost { id: snack }
}
