import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A choice of a samity form over [{value, label}]. The box shows the value only while it
// is one of the items; the form keeps its value all the same.
ColumnLayout {
    id: root
    property string label: ""
    property var items: []
    property var value
    signal chosen(var value)
    Layout.fillWidth: true
    Layout.bottomMargin: 12
    spacing: 2

    function indexOfValue(v) {
        for (let i = 0; i < items.length; ++i)
            if (items[i].value === v)
                return i
        return -1
    }

    Text { textFormat: Text.PlainText; text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    ElidedComboBox {
        id: box
        Layout.fillWidth: true
        model: root.items
        textRole: "label"
        currentIndex: root.indexOfValue(root.value)
        onActivated: (i) => root.chosen(root.items[i].value)
    }
}
