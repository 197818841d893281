import QtQuick
import QtQuick.Layouts
import Brovan

// A bold, muted section title across the width, the trailing item at its right.
RowLayout {
    id: root
    property string title: ""
    default property alias trailing: slot.data
    spacing: 8
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.title
        font.bold: true
        font.pixelSize: AppTheme.bodySize
        color: AppColors.mutedForeground
        elide: Text.ElideRight
    }
    Item {
        id: slot
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
