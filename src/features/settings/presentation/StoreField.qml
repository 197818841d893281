import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A labelled field of the store setup page, with its error and note below.
ColumnLayout {
    id: root
    property string label: ""
    property string hint: ""
    property string value: ""
    property string error: ""
    property string note: ""
    property string prefix: ""
    property int limit: TextLimits.name
    property bool editable: true
    signal edited(string text)
    spacing: 4
    Layout.fillWidth: true
    Layout.preferredWidth: 1

    Text { textFormat: Text.PlainText; text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    RowLayout {
        Layout.fillWidth: true
        spacing: 4
        Text { textFormat: Text.PlainText; visible: root.prefix.length > 0; text: root.prefix; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
        TextField { font.pixelSize: AppTheme.fieldSize;
            Layout.fillWidth: true
            enabled: root.editable
            text: root.value
            placeholderText: root.hint
            maximumLength: root.limit
            onTextEdited: root.edited(text)
        }
    }
    Text { textFormat: Text.PlainText; visible: root.error.length > 0; text: root.error; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
    Text { textFormat: Text.PlainText; visible: root.note.length > 0; text: root.note; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
}
