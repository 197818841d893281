import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The guest's choices for one dish: a block per modifier group (single or multiple,
// required or optional), the quantity, and the add button with the line total the item
// will be stored with. A click outside or Escape closes it and adds nothing.
AppDialog {
    id: sheet
    objectName: "modifierPickerSheet"
    preferredWidth: 460
    property string productName: ""
    property var controller: null
    signal confirmed(var selections, int quantity)

    contentItem: ColumnLayout {
        implicitWidth: 460
        implicitHeight: header.implicitHeight + scroller.Layout.preferredHeight + footer.implicitHeight + 56
        spacing: 8
        Item {
            id: header
            Layout.fillWidth: true
            Layout.topMargin: 16
            implicitHeight: nameText.implicitHeight
            Text {
                textFormat: Text.PlainText
                id: priceText
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Fmt.localiseDigits("৳" + Math.round(sheet.controller ? sheet.controller.basePrice : 0))
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Text {
                textFormat: Text.PlainText
                id: nameText
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: priceText.left
                anchors.rightMargin: 8
                text: sheet.productName
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(blocks.implicitHeight, Math.max(120, sheet.maxContentHeight - 220))
            contentHeight: blocks.implicitHeight
            clip: true
            ScrollBar.vertical: DesktopScrollBar {}
            ColumnLayout {
                id: blocks
                x: 16
                width: scroller.width - 32
                spacing: 12
                LayoutRepeater {
                    model: sheet.controller ? sheet.controller.groups : []
                    delegate: ColumnLayout {
                        id: block
                        required property var modelData
                        readonly property var picks: sheet.controller.picks[modelData.remoteId] || []
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: block.modelData.name; font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
                            Text {
                                textFormat: Text.PlainText
                                Layout.minimumWidth: implicitWidth
                                text: block.modelData.required ? qsTr("auto.modifier_required")
                                    : block.modelData.single ? qsTr("auto.modifier_optional") : qsTr("auto.modifier_choose_any")
                                font.pixelSize: AppTheme.smallSize
                                color: block.modelData.required && block.picks.length === 0 ? AppColors.destructive : AppColors.mutedForeground
                            }
                        }
                        LayoutRepeater {
                            model: block.modelData.options
                            Rectangle {
                                id: option
                                required property var modelData
                                readonly property bool chosen: block.picks.indexOf(modelData.remoteId) >= 0
                                objectName: "modifierOption"
                                Layout.fillWidth: true
                                implicitHeight: 40
                                radius: 8
                                color: chosen ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
                                border.color: chosen ? AppColors.primary : AppColors.border
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 10
                                    anchors.rightMargin: 10
                                    MaterialIcon {
                                        name: block.modelData.single ? (option.chosen ? "radio_button_checked" : "radio_button_unchecked")
                                            : (option.chosen ? "check_box" : "check_box_outline_blank")
                                        size: 20
                                        color: option.chosen ? AppColors.primary : AppColors.mutedForeground
                                    }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: option.modelData.name; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; elide: Text.ElideRight }
                                    Text { textFormat: Text.PlainText; Layout.minimumWidth: implicitWidth; visible: option.modelData.price > 0; text: Fmt.localiseDigits("+৳" + Math.round(option.modelData.price)); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                }
                                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: sheet.controller.toggle(block.modelData.remoteId, option.modelData.remoteId) }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    Text { Layout.fillWidth: true; text: qsTr("auto.modifier_quantity"); font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                    ToolButton {
                        objectName: "qtyMinus"
                        enabled: !!sheet.controller && sheet.controller.quantity > 1
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_restaurant.decrease_qty")
                        contentItem: MaterialIcon { name: "remove_circle_outline"; size: 22; color: parent.enabled ? AppColors.primary : AppColors.border }
                        onClicked: sheet.controller.decrease()
                    }
                    Text { textFormat: Text.PlainText; objectName: "qtyText"; text: Fmt.localiseDigits(sheet.controller ? String(sheet.controller.quantity) : "1"); font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.foreground }
                    ToolButton {
                        objectName: "qtyPlus"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_restaurant.increase_qty")
                        contentItem: MaterialIcon { name: "add_circle_outline"; size: 22; color: AppColors.primary }
                        onClicked: sheet.controller.increase()
                    }
                }
            }
        }
        ColumnLayout {
            id: footer
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.topMargin: 0
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
            Text {
                textFormat: Text.PlainText
                objectName: "unmetText"
                Layout.fillWidth: true
                visible: !!sheet.controller && sheet.controller.unmet.length > 0
                wrapMode: Text.Wrap
                text: sheet.controller ? I18n.fill(qsTr("auto.modifier_choose_required"), { groups: sheet.controller.unmet.join(", ") }) : ""
                font.pixelSize: AppTheme.captionSize
                color: AppColors.destructive
            }
            Button {
                objectName: "modifierConfirm"
                Layout.fillWidth: true
                implicitHeight: 48
                highlighted: true
                enabled: !!sheet.controller && sheet.controller.unmet.length === 0
                text: qsTr("auto.modifier_add_to_order") + Fmt.localiseDigits(" · ৳" + Math.round(sheet.controller ? sheet.controller.lineTotal : 0))
                font.bold: true
                onClicked: {
                    sheet.confirmed(sheet.controller.selections(), sheet.controller.quantity)
                    sheet.close()
                }
            }
        }
    }
}
