import QtQuick
import QtQuick.Controls
import Brovan

// What a phone shows as a bottom sheet, shown as the desktop dialog with its content
// in a vertical scroll view, so a long sheet scrolls inside the 86 % height limit.
AppDialog {
    id: sheet
    default property alias sheetContent: holder.data
    contentItem: ScrollView {
        implicitWidth: holder.childrenRect.width + 32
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
