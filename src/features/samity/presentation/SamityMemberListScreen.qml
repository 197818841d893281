import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The member register: every member on this device, searched and filtered by status on
// the left, the chosen member's profile on the right.
Page {
    id: page
    objectName: "samityMemberList"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityMemberListController { id: ctl }

    function push(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    readonly property var chips: [
        { value: "all", label: qsTr("ui_samity.common.all") },
        { value: "active", label: qsTr("auto.active") },
        { value: "inactive", label: qsTr("ui_samity.members.inactive_or_left") }
    ]

    Item {
        anchors.fill: parent
        Row {
            id: panes
            width: Math.min(parent.width, 1400)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                id: listPane
                width: 380
                height: parent.height
                color: AppColors.card
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("ui_samity.hub.members")
                            font.pixelSize: AppTheme.titleLargeSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        PermissionGate {
                            permission: "samity.member.manage"
                            ToolButton {
                                objectName: "memberAdd"
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_samity.members.new")
                                contentItem: MaterialIcon { name: "person_add"; size: 22; color: AppColors.primary }
                                onClicked: page.push("AddMemberScreen", "নতুন সদস্য", "New member", {})
                            }
                        }
                    }
                    SearchField {
                        objectName: "memberSearch"
                        Layout.fillWidth: true
                        hint: qsTr("ui_samity.members.search_hint")
                        onTextChanged: ctl.searchText = text
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: page.chips
                            Rectangle {
                                id: chip
                                required property var modelData
                                readonly property bool chosen: ctl.statusFilter === modelData.value
                                objectName: "memberChip_" + modelData.value
                                height: 30
                                width: chipText.implicitWidth + 24
                                radius: 15
                                color: chosen ? AppTheme.chipSelectedFill : AppColors.card
                                border.color: chosen ? AppColors.primary : AppColors.border
                                Text {
                                    textFormat: Text.PlainText
                                    id: chipText
                                    anchors.centerIn: parent
                                    text: chip.modelData.label
                                    color: chip.chosen ? AppColors.primary : AppColors.foreground
                                    font.pixelSize: AppTheme.smallSize
                                    font.weight: chip.chosen ? Font.DemiBold : Font.Normal
                                }
                                TapHandler { onTapped: ctl.statusFilter = chip.modelData.value }
                            }
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            width: parent.width
                            visible: !ctl.loading && ctl.error.length > 0
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: ctl.error
                            color: AppColors.destructive
                            font.pixelSize: AppTheme.bodySize
                        }
                        Text {
                            objectName: "memberListEmpty"
                            anchors.centerIn: parent
                            width: parent.width
                            visible: !ctl.loading && ctl.error.length === 0 && ctl.count === 0
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: qsTr("ui_samity.members.none_yet")
                            color: AppColors.mutedForeground
                            font.pixelSize: AppTheme.bodySize
                        }
                        ListView {
                            id: list
                            objectName: "memberRows"
                            anchors.fill: parent
                            visible: !ctl.loading && ctl.count > 0
                            clip: true
                            spacing: 2
                            model: ctl.rows
                            ScrollBar.vertical: DesktopScrollBar {}
                            delegate: Rectangle {
                                id: rowItem
                                required property var modelData
                                // The row's own member, captured with it.
                                readonly property var memberId: modelData.id
                                readonly property color tone: modelData.tone === "primary" ? AppColors.primary : AppColors.warning
                                width: list.width
                                height: 56
                                radius: 8
                                color: ctl.selectedId === memberId ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                                     : hover.hovered ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.04) : "transparent"
                                Behavior on color { ColorAnimation { duration: 200 } }
                                HoverHandler { id: hover }
                                TapHandler { onTapped: ctl.selectedId = rowItem.memberId }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 8
                                    anchors.rightMargin: 8
                                    spacing: 10
                                    Rectangle {
                                        width: 36; height: 36; radius: 18
                                        color: Qt.rgba(rowItem.tone.r, rowItem.tone.g, rowItem.tone.b, 0.12)
                                        MaterialIcon { anchors.centerIn: parent; name: "person"; size: 18; color: rowItem.tone }
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        Text { textFormat: Text.PlainText; width: parent.width; text: rowItem.modelData.name; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold }
                                        Text { textFormat: Text.PlainText; width: parent.width; text: rowItem.modelData.subtitle; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                    }
                                    Text { textFormat: Text.PlainText; text: rowItem.modelData.joinDate; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                }
                            }
                        }
                    }
                }
            }
            Item {
                width: panes.width - listPane.width
                height: parent.height
                Text {
                    anchors.centerIn: parent
                    visible: ctl.selectedId === 0
                    text: qsTr("auto.select_an_item_to_view_details")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
                // Made again for each chosen member, so another member starts a fresh view.
                Loader {
                    id: detail
                    objectName: "memberDetailPane"
                    anchors.fill: parent
                    active: ctl.selectedId !== 0
                    property var shownId: ctl.selectedId
                    onShownIdChanged: { active = false; active = ctl.selectedId !== 0 }
                    sourceComponent: SamityMemberDetailScreen { memberId: ctl.selectedId; embedded: true; stack: page.StackView.view }
                }
            }
        }
    }
}
