import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company's user accounts: the list on the left, the new-user form or the selected
// user's panel (role, active switch, password reset) on the right. Online only.
Page {
    id: page
    property string selectedId: ""
    property bool creating: false
    background: Rectangle { color: AppColors.canvas }

    TeamUsersController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCreated: page.creating = false
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        ColumnLayout {
            // A nested layout fills by default; the list column keeps its own width.
            Layout.preferredWidth: 340
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                Text { Layout.fillWidth: true; text: qsTr("auto.user_management"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                ToolButton {
                    visible: ctl.canManageUsers
                    contentItem: MaterialIcon { name: "person_add"; size: 22; color: AppColors.primary }
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.new_user")
                    onClicked: { page.creating = true; page.selectedId = "" }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    anchors.fill: parent
                    clip: true
                    model: ctl.users
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: TeamUserRow {
                        required property var modelData
                        width: ListView.view.width
                        user: modelData
                        selected: modelData.id === page.selectedId
                        onClicked: { page.selectedId = modelData.id; page.creating = false }
                    }
                }
                SkeletonList { anchors.left: parent.left; anchors.right: parent.right; visible: ctl.loading; rowCount: 6 }
                ErrorRetry {
                    visible: !ctl.loading && ctl.loadError.length > 0 && ctl.users.length === 0
                    // The column is too narrow for the one-line card: the full form wraps
                    // its detail and keeps the retry button inside.
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    detail: ctl.loadError
                    onRetry: ctl.reload()
                }
            }
        }
        Rectangle { Layout.fillHeight: true; Layout.preferredWidth: 1; color: AppColors.border }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                anchors.fill: parent
                active: page.creating
                sourceComponent: newPanel
            }
            Loader {
                id: editLoader
                anchors.fill: parent
                // Keyed by the user: another selection starts a fresh panel.
                property var user: page.creating || ctl.users.length < 0 ? ({}) : ctl.user(page.selectedId)
                property string key: user.id || ""
                active: !page.creating && key.length > 0
                onKeyChanged: { active = false; active = Qt.binding(() => !page.creating && key.length > 0) }
                sourceComponent: editPanel
            }
            Text {
                anchors.centerIn: parent
                visible: !page.creating && !ctl.loading && ctl.loadError.length === 0 && editLoader.key.length === 0
                text: qsTr("auto.select_a_user")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
        }
    }

    Component {
        id: newPanel
        Flickable {
            contentHeight: form.implicitHeight + 48
            clip: true
            ColumnLayout {
                id: form
                property string roleId: ""
                width: Math.min(460, parent.width - 48)
                x: (parent.width - width) / 2
                y: 24
                spacing: 10
                Text { text: qsTr("auto.new_user"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                TextField { maximumLength: TextLimits.name; id: nameField; Layout.fillWidth: true; placeholderText: qsTr("auto.full_name_required"); font.pixelSize: AppTheme.fieldSize }
                TextField { maximumLength: TextLimits.email; id: mailField; Layout.fillWidth: true; placeholderText: qsTr("auto.email_required"); inputMethodHints: Qt.ImhEmailCharactersOnly; font.pixelSize: AppTheme.fieldSize }
                TextField { maximumLength: TextLimits.name; id: passField; Layout.fillWidth: true; placeholderText: qsTr("auto.password_required"); echoMode: TextInput.Password; passwordCharacter: "•"; font.pixelSize: AppTheme.fieldSize }
                TeamRoleSelector { Layout.fillWidth: true; controller: ctl; roleId: form.roleId; onChosen: id => form.roleId = id }
                RowLayout {
                    Layout.fillWidth: true
                    IconTextButton { Layout.fillWidth: true; outlined: true; text: qsTr("auto.cancel"); onClicked: page.creating = false }
                    IconTextButton {
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !ctl.busy && ctl.canManageUsers
                        text: ctl.busy ? qsTr("auto.adding_ellipsis") : qsTr("auto.add")
                        onClicked: ctl.create(mailField.text, nameField.text, passField.text, form.roleId)
                    }
                }
            }
        }
    }

    Component {
        id: editPanel
        Flickable {
            id: edit
            readonly property var user: editLoader.user
            property string roleId: user.roleId || ""
            property bool isActive: user.isActive === true
            contentHeight: col.implicitHeight + 48
            clip: true
            ColumnLayout {
                id: col
                width: Math.min(460, edit.width - 48)
                x: (edit.width - width) / 2
                y: 24
                spacing: 10
                Text { textFormat: Text.PlainText; text: edit.user.title || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                Text { textFormat: Text.PlainText; text: edit.user.email || ""; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                TeamRoleSelector { Layout.fillWidth: true; controller: ctl; roleId: edit.roleId; enabled: ctl.canManageUsers && edit.user.isSelf !== true; onChosen: id => edit.roleId = id }
                RowLayout {
                    Layout.fillWidth: true
                    Switch { checked: edit.isActive; enabled: ctl.canManageUsers && edit.user.isSelf !== true; onToggled: edit.isActive = checked }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { text: qsTr("auto.active"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                        Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("auto.deactivate_user_login_warning"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: ctl.canManageUsers
                    IconTextButton { Layout.fillWidth: true; outlined: true; text: qsTr("auto.reset_password"); onClicked: resetDialog.openFor(edit.user.id) }
                    IconTextButton {
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !ctl.busy
                        text: ctl.busy ? qsTr("auto.saving_ellipsis") : qsTr("auto.save")
                        onClicked: ctl.save(edit.user.id, edit.isActive, edit.roleId)
                    }
                }
            }
        }
    }

    TitledDialog {
        id: resetDialog
        property string userId: ""
        property bool tooShort: false
        function openFor(id) { userId = id; tooShort = false; newPass.text = ""; open() }
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, page.width - 48)
        title: qsTr("auto.new_password")
        onOpened: newPass.forceActiveFocus()
        onClosed: newPass.text = ""
        ColumnLayout {
            width: parent.width
            TextField { maximumLength: TextLimits.name; id: newPass; Layout.fillWidth: true; echoMode: TextInput.Password; passwordCharacter: "•"; placeholderText: qsTr("auto.min_6_characters"); font.pixelSize: AppTheme.fieldSize; onTextChanged: resetDialog.tooShort = false }
            Text { visible: resetDialog.tooShort; text: qsTr("auto.min_6_characters"); font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; onClicked: resetDialog.close() }
            Button {
                text: qsTr("auto.change")
                flat: true
                onClicked: {
                    // Too short: the dialog stays open and says why.
                    if (!ctl.passwordAccepted(newPass.text)) { resetDialog.tooShort = true; return }
                    ctl.resetPassword(resetDialog.userId, newPass.text)
                    resetDialog.close()
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
