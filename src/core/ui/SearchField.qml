import QtQuick
import QtQuick.Controls
import Brovan

// The search box of list screens. It reports the text through `searched` once the
// typing has stood still for 300 ms, at once on Enter and at once (empty) on the
// clear button; a pending report is dropped on every one of these and when the field
// goes away, so a report never fires twice or after the view has gone.
TextField {
    font.pixelSize: AppTheme.fieldSize
    id: root
    property string hint: ""
    signal searched(string text)
    placeholderText: hint
    maximumLength: TextLimits.search
    leftPadding: 32
    rightPadding: text.length > 0 ? 32 : 12
    inputMethodHints: Qt.ImhNoPredictiveText
    EnterKey.type: Qt.EnterKeySearch
    selectByMouse: true
    background: Rectangle {
        implicitHeight: 36
        radius: 10
        color: AppColors.secondary
        border.color: root.activeFocus ? AppColors.primary : AppColors.border
    }
    MaterialIcon {
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        name: "search"
        size: 18
        color: AppColors.mutedForeground
    }
    ToolButton {
        objectName: "clearButton"
        visible: root.text.length > 0
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
        onClicked: root.clearNow()
    }
    Timer {
        id: pause
        interval: 300
        onTriggered: root.searched(root.text)
    }
    function clearNow() {
        pause.stop()
        text = ""
        searched("")
    }
    onTextEdited: pause.restart()
    onAccepted: {
        pause.stop()
        searched(text)
    }
    Component.onDestruction: pause.stop()
}
