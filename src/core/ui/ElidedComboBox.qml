import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// A drop-down whose chosen text and list entries end in "…" when they are wider than
// the box: long product and offer names stay on one line instead of running under the
// arrow or out of the popup.
ComboBox {
    id: box
    font.pixelSize: AppTheme.fieldSize
    contentItem: Text {
        textFormat: Text.PlainText
        leftPadding: box.mirrored ? 0 : 12
        rightPadding: box.mirrored ? 12 : 0
        text: box.displayText
        font: box.font
        color: box.enabled ? box.Material.foreground : box.Material.hintTextColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    delegate: MenuItem {
        id: entry
        width: ListView.view.width
        text: box.textRole ? (Array.isArray(box.model) ? modelData[box.textRole] : model[box.textRole]) : modelData
        Material.foreground: box.currentIndex === index ? ListView.view.contentItem.Material.accent : ListView.view.contentItem.Material.foreground
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        contentItem: Text {
            textFormat: Text.PlainText
            text: entry.text
            font: entry.font
            color: entry.Material.foreground
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
}
