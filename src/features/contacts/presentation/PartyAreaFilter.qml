import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// The party list's area choice: a box that shows the chosen area ("all areas" when
// none) and, while the user types in it, a menu of the areas whose name holds the
// typed text, at most 320 high (a shop with hundreds of areas scrolls in it). The menu
// starts with "all areas"; choosing an entry calls `chosen` with its name ("" for all).
TextField {
    maximumLength: TextLimits.name
    id: box
    property var controller: null
    property string area: ""
    property string allLabel: ""
    readonly property real menuMaxHeight: 320
    readonly property var entries: [""].concat(controller ? (controller.areaOptions, controller.narrowAreas(typed)) : [])
    property string typed: ""
    readonly property alias menu: menu
    signal chosen(string area)

    function shownText() { return area.length > 0 ? area : allLabel }
    function choose(name) {
        menu.close()
        typed = ""
        text = name.length > 0 ? name : allLabel
        focus = false
        chosen(name)
    }

    text: shownText()
    font.pixelSize: AppTheme.fieldSize
    selectByMouse: true
    rightPadding: 32
    onAreaChanged: if (!menu.opened) text = shownText()
    onAllLabelChanged: if (!menu.opened) text = shownText()
    onTextEdited: {
        typed = text
        if (!menu.opened)
            menu.open()
    }
    onPressed: if (!menu.opened) { typed = ""; selectAll(); menu.open() }
    Keys.onEscapePressed: menu.close()
    Keys.onReturnPressed: if (list.count > 0) box.choose(box.entries[Math.max(0, list.currentIndex)])
    Keys.onDownPressed: list.incrementCurrentIndex()
    Keys.onUpPressed: list.decrementCurrentIndex()

    MaterialIcon {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        name: "arrow_drop_down"
        size: 20
        color: AppColors.mutedForeground
    }

    Popup {
        id: menu
        objectName: "areaMenu"
        y: box.height
        width: Math.max(box.width, 220)
        height: Math.min(list.contentHeight + topPadding + bottomPadding, box.menuMaxHeight)
        padding: 4
        // Typing goes on in the box while the menu shows.
        focus: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: if (box.typed.length > 0 || box.text !== box.shownText()) { box.typed = ""; box.text = box.shownText() }
        contentItem: ListView {
            id: list
            objectName: "areaMenuList"
            clip: true
            model: box.entries
            currentIndex: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: DesktopScrollBar { }
            delegate: ItemDelegate {
                required property int index
                required property string modelData
                width: ListView.view.width
                highlighted: ListView.isCurrentItem
                font.pixelSize: AppTheme.fieldSize
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: modelData.length > 0 ? modelData : box.allLabel
                    font: parent.font
                    color: AppColors.foreground
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: box.choose(modelData)
            }
        }
    }
}
