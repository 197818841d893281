import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The menu set-up: each active dish with its in-stock and vegetarian switches and its
// preparation time, saved at once on the server, one value per change. The switches
// show what the server last said; a change shows once the list comes back.
Page {
    id: page
    objectName: "menuSetupScreen"
    background: Rectangle { color: AppColors.canvas }

    MenuSetupController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function editPrepTime(dish) {
        prepDialog.dishId = dish.id
        ctl.pickForPrepTime(dish.id)
        prepField.text = dish.prepTime
        prepDialog.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("restaurant_admin.menu_setup_title"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                objectName: "menuRefresh"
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
                objectName: "menuError"
                anchors.centerIn: parent
                width: Math.min(parent.width, 480)
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.productsFailed ? ctl.retryProducts() : ctl.refresh()
            }
            EmptyState {
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.empty
                icon: "restaurant_menu"
                message: qsTr("restaurant_admin.menu_empty")
            }
            ListView {
                id: list
                objectName: "menuDishes"
                anchors.fill: parent
                anchors.margins: 16
                visible: !ctl.loading && ctl.loadError.length === 0 && !ctl.empty
                clip: true
                spacing: 8
                model: ctl.dishes
                header: Rectangle {
                    width: list.width
                    height: legendRow.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        id: legendRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        MaterialIcon { name: ctl.canManage ? "info" : "lock"; size: 18; color: AppColors.mutedForeground }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "menuLegend"
                            Layout.fillWidth: true
                            text: ctl.canManage ? qsTr("restaurant_admin.menu_stock_hint") : qsTr("restaurant_admin.menu_view_only")
                            wrapMode: Text.Wrap
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                        }
                    }
                }
                headerPositioning: ListView.InlineHeader
                delegate: Rectangle {
                    id: tile
                    required property var modelData
                    width: list.width
                    height: tileColumn.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    ColumnLayout {
                        id: tileColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 6
                        RowLayout {
                            spacing: 10
                            Rectangle {
                                width: 16; height: 16
                                color: AppColors.card
                                border.width: 2
                                border.color: tile.modelData.isVeg ? AppColors.success : AppColors.destructive
                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 6; height: 6; radius: 3
                                    color: tile.modelData.isVeg ? AppColors.success : AppColors.destructive
                                }
                            }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.name; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; text: Fmt.money(tile.modelData.price); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                        }
                        Text {
                            visible: tile.modelData.unsynced
                            text: qsTr("restaurant_admin.menu_not_synced")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.warning
                        }
                        RowLayout {
                            spacing: 24
                            LayoutRepeater {
                                model: [{ label: qsTr("restaurant_admin.in_stock"), value: tile.modelData.available, veg: false },
                                        { label: qsTr("restaurant_admin.veg"), value: tile.modelData.isVeg, veg: true }]
                                RowLayout {
                                    required property var modelData
                                    spacing: 4
                                    Switch {
                                        objectName: modelData.veg ? "vegSwitch" : "stockSwitch"
                                        checked: modelData.value
                                        enabled: tile.modelData.editable
                                        onToggled: {
                                            const wanted = checked
                                            checked = Qt.binding(() => modelData.value)
                                            if (modelData.veg)
                                                ctl.setVeg(tile.modelData.id, wanted)
                                            else
                                                ctl.setAvailable(tile.modelData.id, wanted)
                                        }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: modelData.label
                                        font.pixelSize: AppTheme.smallSize
                                        color: tile.modelData.editable ? AppColors.foreground : AppColors.mutedForeground
                                    }
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            spacing: 6
                            MaterialIcon { name: "timer"; size: 18; color: AppColors.mutedForeground }
                            Text {
                                textFormat: Text.PlainText
                                text: tile.modelData.hasPrepTime ? I18n.fill(qsTr("restaurant_admin.prep_time_value"), { time: tile.modelData.prepTime })
                                                                 : qsTr("restaurant_admin.prep_time_none")
                                font.pixelSize: AppTheme.smallSize
                                color: AppColors.mutedForeground
                            }
                            Button {
                                objectName: "setTime"
                                visible: tile.modelData.editable
                                flat: true
                                text: qsTr("restaurant_admin.set_time")
                                font.pixelSize: AppTheme.smallSize
                                onClicked: page.editPrepTime(tile.modelData)
                            }
                            BusyIndicator { visible: tile.modelData.saving; running: visible; implicitWidth: 24; implicitHeight: 24 }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: prepDialog
        objectName: "prepTimeDialog"
        property var dishId: 0
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 360
        title: qsTr("restaurant_admin.prep_time")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: prepField.forceActiveFocus()
        TextField {
            id: prepField
            objectName: "prepTimeField"
            anchors.left: parent.left
            anchors.right: parent.right
            maximumLength: 40
            font.pixelSize: AppTheme.fieldSize
            placeholderText: qsTr("restaurant_admin.prep_time_hint")
        }
        footer: DialogButtonBox {
            Button { text: qsTr("restaurant_admin.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "prepTimeSave"
                text: qsTr("restaurant_admin.save")
                highlighted: true
                onClicked: { ctl.setPrepTime(prepDialog.dishId, prepField.text); prepDialog.close() }
            }
            onRejected: prepDialog.close()
        }
    }

    SnackBarHost { id: snack }
}
