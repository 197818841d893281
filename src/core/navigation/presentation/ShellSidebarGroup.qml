import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A group of the sidebar: a header that opens and closes its children (expanded
// sidebar), or one button with a pop-up menu of the children (collapsed sidebar).
Column {
    id: group
    property var entry: ({})
    property string selectedId: ""
    property bool collapsed: false
    signal picked(string id)
    // The user opened the group: the shell scrolls it into view.
    signal opened()

    readonly property var kids: entry.children || []
    readonly property bool holdsSelected: kids.some(function (c) { return c.id === group.selectedId })
    // Starts open when a visible child is selected; only the user changes it after.
    property bool expanded: false
    Component.onCompleted: expanded = holdsSelected

    function labelOf(e) { return (I18n.bengali ? e.labelBn : e.labelEn) || "" }

    width: parent ? parent.width : 200
    spacing: 2

    ShellSidebarItem {
        visible: !group.collapsed
        width: group.width
        iconName: group.entry.icon || ""
        label: group.labelOf(group.entry)
        trailing: Component {
            MaterialIcon {
                name: group.expanded ? "expand_less" : "expand_more"
                size: 18
                color: Qt.alpha(AppColors.foreground, 0.5)
            }
        }
        onClicked: {
            group.expanded = !group.expanded
            if (group.expanded)
                group.opened()
        }
    }
    Repeater {
        model: !group.collapsed && group.expanded ? group.kids : []
        delegate: ShellSidebarItem {
            required property var modelData
            width: group.width
            indented: true
            iconName: modelData.icon
            label: group.labelOf(modelData)
            selected: modelData.id === group.selectedId
            onClicked: group.picked(modelData.id)
        }
    }

    ShellSidebarItem {
        id: button
        visible: group.collapsed
        width: group.width
        collapsed: true
        iconName: group.entry.icon || ""
        label: group.labelOf(group.entry)
        selected: group.holdsSelected
        onClicked: popup.open()

        Menu {
            font.pixelSize: AppTheme.fieldSize
            id: popup
            x: button.width + 4
            Material.background: AppColors.card
            Repeater {
                model: group.kids
                delegate: MenuItem {
                    required property var modelData
                    height: 48
                    text: group.labelOf(modelData)
                    icon.width: 0
                    onTriggered: group.picked(modelData.id)
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon { name: modelData.icon; size: 18 }
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: group.labelOf(modelData)
                            color: AppColors.foreground
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }
            }
        }
    }
}
