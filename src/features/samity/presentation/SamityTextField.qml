import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One outlined input of a samity form. The message under it is the form's, shown after
// a save was tried, never while typing. A number box (digits or formatted-number hints)
// shows its figure in the page's digits, whether typed or filled in by the screen; the
// controllers read it back through the typed-number reader, which takes both kinds.
ColumnLayout {
    id: root
    property string label: ""
    property bool required: false
    readonly property string shownLabel: label + (required ? " *" : "")
    property string prefix: ""
    property string helpText: ""
    property string errorText: ""
    property int maxLines: 1
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias field: input
    property int maximumLength: maxLines > 1 ? TextLimits.note : TextLimits.name
    readonly property bool numeric: (input.inputMethodHints & (Qt.ImhFormattedNumbersOnly | Qt.ImhDigitsOnly)) !== 0
    Layout.fillWidth: true
    Layout.bottomMargin: 12
    spacing: 2

    TextField {
        id: input
        Layout.fillWidth: true
        Layout.preferredHeight: root.maxLines > 1 ? 72 : implicitHeight
        font.pixelSize: AppTheme.fieldSize
        maximumLength: root.maximumLength
        // The label stays in sight once the field holds text: as a caption at the top
        // of the box (this Material style has no floating label of its own).
        placeholderText: text.length > 0 ? "" : root.shownLabel
        topPadding: 22
        leftPadding: root.prefix.length > 0 ? prefixText.implicitWidth + 16 : 12
        onTextChanged: if (root.numeric) Fmt.showTypedDigits(input)
        Component.onCompleted: if (root.numeric) Fmt.showTypedDigits(input)
        Text {
            textFormat: Text.PlainText
            objectName: "fieldCaption"
            visible: input.text.length > 0
            text: root.shownLabel
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 12
            y: 4
            elide: Text.ElideRight
            font.pixelSize: AppTheme.smallSize
            color: input.activeFocus ? input.Material.accentColor : AppColors.mutedForeground
        }
        Text {
            textFormat: Text.PlainText
            id: prefixText
            visible: root.prefix.length > 0
            text: root.prefix
            anchors.left: parent.left
            anchors.leftMargin: 12
            y: input.topPadding + (input.height - input.topPadding - input.bottomPadding - height) / 2
            font.pixelSize: AppTheme.fieldSize
            color: AppColors.mutedForeground
        }
    }
    Text {
        textFormat: Text.PlainText
        visible: root.errorText.length > 0 || root.helpText.length > 0
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: root.errorText.length > 0 ? root.errorText : root.helpText
        font.pixelSize: AppTheme.smallSize
        color: root.errorText.length > 0 ? AppColors.destructive : AppColors.mutedForeground
    }
}
