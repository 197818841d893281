import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's modifier groups with their options and extra prices. Holders of
// "restaurant.menu.manage" create, edit and delete them; each change reloads the list.
Page {
    id: page
    objectName: "modifiersScreen"
    background: Rectangle { color: AppColors.canvas }

    ModifierAdminController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSheetDone: { groupSheet.close(); optionSheet.close() }
    }

    function openGroup(group) {
        groupSheet.groupId = group ? group.id : ""
        groupName.text = group ? group.name : ""
        multipleSwitch.checked = group ? !group.single : false
        requiredSwitch.checked = group ? group.required : false
        groupSheet.open()
    }
    function openOption(groupId, option) {
        optionSheet.groupId = groupId
        optionSheet.optionId = option ? option.id : ""
        optionName.text = option ? option.name : ""
        optionPrice.text = option ? option.priceText : ""
        optionSheet.open()
    }
    function confirmDelete(isGroup, id, title, body) {
        confirm.isGroup = isGroup
        confirm.targetId = id
        confirm.title = title
        confirmBody.text = body
        confirm.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("restaurant_admin.modifiers_title"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.refresh")
                contentItem: MaterialIcon { name: "refresh"; size: 22; color: AppColors.foreground }
                onClicked: ctl.refresh()
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        Item {
            width: parent.width
            height: parent.height
            SkeletonList { anchors.fill: parent; rowCount: 8; visible: ctl.loading }
            ErrorRetry {
                anchors.centerIn: parent
                width: Math.min(parent.width, 480)
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.refresh()
            }
            EmptyState {
                objectName: "modifiersEmpty"
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.groups.length === 0
                icon: "tune"
                message: ctl.canManage ? qsTr("restaurant_admin.modifiers_empty") : qsTr("restaurant_admin.no_modifier_groups")
                hasAction: ctl.canManage
                actionLabel: qsTr("restaurant_admin.add_group")
                onAction: page.openGroup(null)
            }
            ListView {
                id: list
                objectName: "modifierGroups"
                anchors.fill: parent
                anchors.margins: 16
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.groups.length > 0
                clip: true
                spacing: 12
                model: ctl.groups
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    width: list.width
                    height: cardColumn.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    ColumnLayout {
                        id: cardColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            spacing: 8
                            Text { textFormat: Text.PlainText; text: card.modelData.name; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                            StatusBadge { label: card.modelData.single ? qsTr("restaurant_admin.single_choice") : qsTr("restaurant_admin.multiple_choice"); tone: AppColors.primary }
                            StatusBadge { visible: card.modelData.required; label: qsTr("restaurant_admin.required"); tone: AppColors.warning }
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                objectName: "groupMenu"
                                visible: ctl.canManage
                                contentItem: MaterialIcon { name: "more_vert"; size: 20; color: AppColors.foreground }
                                onClicked: groupMenu.open()
                                Menu {
                                    id: groupMenu
                                    y: parent.height
                                    font.pixelSize: AppTheme.fieldSize
                                    MenuItem { text: qsTr("restaurant_admin.add_option"); onTriggered: page.openOption(card.modelData.id, null) }
                                    MenuItem { text: qsTr("restaurant_admin.edit_group"); onTriggered: page.openGroup(card.modelData) }
                                    MenuItem {
                                        text: qsTr("restaurant_admin.delete")
                                        onTriggered: page.confirmDelete(true, card.modelData.id, qsTr("restaurant_admin.delete_group_confirm"),
                                            I18n.fill(qsTr("restaurant_admin.delete_group_body"), { name: card.modelData.name, count: card.modelData.optionCount }))
                                    }
                                }
                            }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                        Text {
                            textFormat: Text.PlainText
                            visible: card.modelData.options.length === 0
                            text: ctl.canManage ? qsTr("restaurant_admin.no_options_warning") : qsTr("restaurant_admin.no_options")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.warning
                        }
                        LayoutRepeater {
                            model: card.modelData.options
                            RowLayout {
                                id: optionRow
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                MaterialIcon { name: card.modelData.single ? "radio_button_unchecked" : "check_box_outline_blank"; size: 18; color: AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: optionRow.modelData.name; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text {
                                    textFormat: Text.PlainText
                                    text: optionRow.modelData.free ? qsTr("restaurant_admin.free") : "+" + Fmt.money(optionRow.modelData.price)
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: optionRow.modelData.free ? Font.Normal : Font.DemiBold
                                    color: optionRow.modelData.free ? AppColors.mutedForeground : AppColors.foreground
                                }
                                ToolButton {
                                    visible: ctl.canManage
                                    contentItem: MaterialIcon { name: "edit"; size: 18; color: AppColors.foreground }
                                    onClicked: page.openOption(card.modelData.id, optionRow.modelData)
                                }
                                ToolButton {
                                    visible: ctl.canManage
                                    contentItem: MaterialIcon { name: "delete"; size: 18; color: AppColors.destructive }
                                    onClicked: page.confirmDelete(false, optionRow.modelData.id, qsTr("restaurant_admin.delete_option_confirm"),
                                        I18n.fill(qsTr("restaurant_admin.delete_option_body"), { name: optionRow.modelData.name }))
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "newGroup"
        visible: ctl.canManage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        radius: 24
        padding: 16
        Material.background: AppTheme.filledFill
        contentItem: RowLayout {
            spacing: 8
            MaterialIcon { name: "add"; size: 20; color: AppTheme.onPrimary }
            Text { text: qsTr("restaurant_admin.new_group"); font.pixelSize: AppTheme.labelSize; font.bold: true; color: AppTheme.onPrimary }
        }
        onClicked: page.openGroup(null)
    }

    DesktopSheet {
        id: groupSheet
        objectName: "groupSheet"
        property string groupId: ""
        dismissible: false
        preferredWidth: 440
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text { textFormat: Text.PlainText; text: groupSheet.groupId.length ? qsTr("restaurant_admin.edit_group") : qsTr("restaurant_admin.new_modifier_group"); font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            TextField { id: groupName; objectName: "groupName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("restaurant_admin.group_name_label") }
            RowLayout {
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: qsTr("restaurant_admin.allow_multiple"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: multipleSwitch.checked ? qsTr("restaurant_admin.multiple_example") : qsTr("restaurant_admin.single_example"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                }
                Switch { id: multipleSwitch; objectName: "multipleSwitch" }
            }
            RowLayout {
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: qsTr("restaurant_admin.required"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("restaurant_admin.required_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                }
                Switch { id: requiredSwitch; objectName: "requiredSwitch" }
            }
            Button {
                objectName: "groupSave"
                Layout.fillWidth: true
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("restaurant_admin.working") : qsTr("restaurant_admin.save_action")
                onClicked: ctl.saveGroup(groupSheet.groupId, groupName.text, multipleSwitch.checked, requiredSwitch.checked)
            }
        }
    }

    DesktopSheet {
        id: optionSheet
        objectName: "optionSheet"
        property string groupId: ""
        property string optionId: ""
        dismissible: false
        preferredWidth: 440
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text { textFormat: Text.PlainText; text: optionSheet.optionId.length ? qsTr("restaurant_admin.edit_option") : qsTr("restaurant_admin.new_option"); font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            TextField { id: optionName; objectName: "optionName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("restaurant_admin.option_name_label") }
            TextField { id: optionPrice; objectName: "optionPrice"; Layout.fillWidth: true; maximumLength: 14; inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("restaurant_admin.extra_price_label"); onTextChanged: Fmt.showTypedDigits(optionPrice) }
            Button {
                objectName: "optionSave"
                Layout.fillWidth: true
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("restaurant_admin.working") : qsTr("restaurant_admin.save_action")
                onClicked: ctl.saveOption(optionSheet.groupId, optionSheet.optionId, optionName.text, optionPrice.text)
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "deleteConfirm"
        property bool isGroup: false
        property string targetId: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Text { id: confirmBody; anchors.left: parent.left; anchors.right: parent.right; wrapMode: Text.Wrap; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("restaurant_admin.no"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                text: qsTr("restaurant_admin.delete")
                Material.foreground: AppColors.destructive
                flat: true
                onClicked: {
                    confirm.close()
                    if (confirm.isGroup)
                        ctl.deleteGroup(confirm.targetId)
                    else
                        ctl.deleteOption(confirm.targetId)
                }
            }
            onRejected: confirm.close()
        }
    }

    SnackBarHost { id: snack }
}
