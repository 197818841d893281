import QtQuick
import QtQuick.Controls
import Brovan

// The one type-ahead picker: a text field with a floating list under it (product
// search, customer picker, the purchase pickers). The list opens when the field gains
// focus and closes on a choice or a press outside both; losing focus alone does not
// close it. The Popup is told not to take focus, so the active focus stays in the
// field while the list is open and typing goes on. The key table is the
// TypeAheadController's: arrows move a clamped highlight, Enter takes it (nothing on
// a blank query; an exact code the owner names wins), Escape clears and leaves.
// The owner gives `model` (with `count`), `delegate` (reads `highlighted` and calls
// `root.choose(index)`), optionally `header` (a row above the matches that is no
// match) and `exactIndex`; it gets `chosen(index)`.
FocusScope {
    id: root
    property alias text: field.text
    property alias field: field
    property string hint: ""
    property string badge: ""
    property var model: null
    property Component delegate: null
    property Component header: null
    property Component emptyDelegate: null
    property int exactIndex: -1
    property real listOffset: 48
    property real listMaxHeight: 320
    readonly property alias highlight: keys.highlight
    readonly property bool open: popup.opened
    signal chosen(int index)
    signal escaped()
    implicitHeight: field.implicitHeight
    implicitWidth: 320

    function choose(index) {
        popup.close()
        root.chosen(index)
        field.text = ""
        keys.resetHighlight()
        field.focus = false
        root.focus = false
    }
    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }

    TypeAheadController {
        id: keys
        count: root.model ? root.model.count : 0
        exactIndex: root.exactIndex
        text: field.text
        onChosen: (index) => root.choose(index)
        onEscaped: {
            field.text = ""
            field.focus = false
            root.focus = false
            root.escaped()
        }
    }

    TextField {
        maximumLength: TextLimits.search
        id: field
        anchors.left: parent.left
        anchors.right: parent.right
        focus: true
        placeholderText: root.hint
        leftPadding: 34
        rightPadding: root.badge.length > 0 ? 44 : 12
        selectByMouse: true
        font.pixelSize: AppTheme.fieldSize
        inputMethodHints: Qt.ImhNoPredictiveText
        background: Rectangle {
            implicitHeight: 40
            radius: 10
            color: AppColors.secondary
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? AppColors.primary : AppColors.border
        }
        onActiveFocusChanged: if (activeFocus && !popup.opened) popup.open()
        Keys.onPressed: (event) => {
            if (keys.handleKey(event.key, event.modifiers, event.isAutoRepeat))
                event.accepted = true
        }
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            x: 10
            name: "search"
            size: 18
            color: AppColors.mutedForeground
        }
        Rectangle {
            visible: root.badge.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: 20
            radius: 4
            color: "transparent"
            border.color: AppColors.border
            Text {
                textFormat: Text.PlainText
                id: badgeText
                anchors.centerIn: parent
                text: root.badge
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
        }
    }

    Popup {
        id: popup
        parent: field
        y: root.listOffset
        width: field.width > 0 ? field.width : 400
        padding: 4
        focus: false
        modal: false
        closePolicy: Popup.CloseOnPressOutsideParent
        onClosed: if (!field.activeFocus) keys.resetHighlight()
        background: Rectangle {
            radius: 10
            color: AppColors.card
            border.color: AppColors.border
        }
        contentItem: Column {
            spacing: 0
            // A Loader keeps the size of an item it has unloaded: hidden while inactive, so
            // the empty line shown while the list was loading leaves no gap above the matches.
            Loader {
                width: parent.width
                visible: active
                active: root.header !== null
                sourceComponent: root.header
            }
            Loader {
                width: parent.width
                visible: active
                active: (!root.model || root.model.count === 0) && root.emptyDelegate !== null
                sourceComponent: root.emptyDelegate
            }
            ListView {
                id: list
                objectName: "typeAheadList"
                width: parent.width
                height: Math.min(contentHeight, root.listMaxHeight)
                clip: true
                // Nothing built ahead: the matches change at every keystroke, and a row
                // still being built when they shrink past it is cancelled by its old place
                // ("DelegateModel::cancel: index out range").
                cacheBuffer: 0
                model: root.model
                delegate: root.delegate
                currentIndex: keys.highlight
                boundsBehavior: Flickable.StopAtBounds
                onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
                ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            }
        }
    }
}
