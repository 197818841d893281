import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A labelled field of a gateway card; a masked one never shows what a stored secret is.
ColumnLayout {
    id: root
    property string label: ""
    property string hint: ""
    property string value: ""
    property bool masked: false
    property bool mono: false
    property int lines: 1
    property bool editable: true
    signal edited(string text)
    function clear() { line.text = ""; area.text = "" }
    spacing: 4
    Layout.fillWidth: true
    Layout.preferredWidth: 1

    Text { textFormat: Text.PlainText; text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    TextField { font.pixelSize: AppTheme.fieldSize;
        id: line
        visible: root.lines === 1
        Layout.fillWidth: true
        enabled: root.editable
        text: root.value
        echoMode: root.masked ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: root.masked ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone
        placeholderText: root.hint
        maximumLength: TextLimits.note
        onTextEdited: root.edited(text)
    }
    TextArea {
        id: area
        visible: root.lines > 1
        Layout.fillWidth: true
        Layout.preferredHeight: 24 * root.lines + 16
        enabled: root.editable
        wrapMode: TextArea.WrapAnywhere
        text: root.value
        font.family: root.mono ? "monospace" : AppTheme.fontFamily
        font.pixelSize: root.mono ? AppTheme.smallSize : AppTheme.fieldSize
        placeholderText: root.hint
        onTextChanged: if (activeFocus) root.edited(text)
    }
}
