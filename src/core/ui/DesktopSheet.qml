import QtQuick
import QtQuick.Controls
import Brovan

// What a phone shows as a bottom sheet, shown as the desktop dialog with its content
// in a vertical scroll view, so a long sheet scrolls inside the 86 % height limit.
AppDialog {
    id: sheet
    default property alias sheetContent: holder.data
    contentItem: ScrollView {
        // From what the content asks for, not from its laid-out width: the content
        // fills the holder, so its width follows this one.
        implicitWidth: {
            let w = 0
            for (let i = 0; i < holder.children.length; ++i)
                w = Math.max(w, holder.children[i].implicitWidth)
            return w + 32
        }
        implicitHeight: holder.childrenRect.height + 32
        contentWidth: availableWidth
        clip: true
        Item {
            id: holder
            x: 16
            y: 16
            width: parent ? parent.width - 32 : 0
            implicitHeight: childrenRect.height + 16
        }
    }
}
