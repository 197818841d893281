import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A form field: its label in small bold muted text above a filled, outlined box.
// Number fields align right and select their whole text when focused.
ColumnLayout {
    id: root
    property string label: ""
    property string hint: ""
    property alias text: box.text
    property bool numeric: false
    property bool multiline: false
    // The longest text the box takes (see TextLimits): numbers, names, notes.
    property int maxLength: numeric ? TextLimits.number : multiline ? TextLimits.note : TextLimits.name
    property alias box: box
    signal edited(string text)
    signal accepted()
    spacing: 4
    Layout.fillWidth: true

    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.label
        visible: root.label.length > 0
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
        elide: Text.ElideRight
    }
    TextField {
        font.pixelSize: AppTheme.fieldSize
        id: box
        Layout.fillWidth: true
        visible: !root.multiline
        placeholderText: root.numeric && root.hint.length === 0 ? "0.00" : root.hint
        maximumLength: root.maxLength
        horizontalAlignment: root.numeric ? Text.AlignRight : Text.AlignLeft
        inputMethodHints: root.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        selectByMouse: true
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        background: Rectangle {
            implicitHeight: 38
            radius: AppTheme.inputRadius
            color: AppColors.secondary
            border.color: box.activeFocus ? AppColors.primary : AppColors.border
            border.width: box.activeFocus ? 1.5 : 1
        }
        onActiveFocusChanged: if (activeFocus && root.numeric) selectAll()
        onTextEdited: root.edited(text)
        onAccepted: root.accepted()
    }
    ScrollView {
        id: areaScroll
        visible: root.multiline
        Layout.fillWidth: true
        Layout.preferredHeight: 96
        // The text wraps at the box's width: the width must not come back from the
        // text's own width, or the two wait on each other.
        contentWidth: availableWidth
        TextArea {
            font.pixelSize: AppTheme.fieldSize
            id: area
            text: box.text
            wrapMode: TextEdit.Wrap
            placeholderText: root.hint
            selectByMouse: true
            background: Rectangle {
                radius: AppTheme.inputRadius
                color: AppColors.secondary
                border.color: area.activeFocus ? AppColors.primary : AppColors.border
            }
            onTextChanged: if (activeFocus) {
                if (length > root.maxLength)
                    remove(root.maxLength, length)
                box.text = text
                root.edited(text)
            }
        }
    }
}
