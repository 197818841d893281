import QtQuick
import QtQuick.Layouts
import Brovan

// A labelled field: the label, the field (the single child) and, when given, the hint
// in 11-point muted type 4 points below it.
ColumnLayout {
    id: root
    property string label: ""
    property string hint: ""
    default property alias field: holder.data
    Layout.fillWidth: true
    spacing: 4

    SettingsFieldLabel {
        Layout.fillWidth: true
        text: root.label
    }
    Item {
        id: holder
        Layout.fillWidth: true
        implicitHeight: childrenRect.height
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => holder.width)
        }
    }
    Text {
        Layout.fillWidth: true
        visible: root.hint.length > 0
        text: root.hint
        wrapMode: Text.Wrap
        font.pixelSize: Math.round(11 * AppTheme.textScale)
        color: AppColors.mutedForeground
    }
}
