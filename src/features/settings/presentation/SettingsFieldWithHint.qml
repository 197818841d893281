import QtQuick
import QtQuick.Layouts
import Brovan

// A labelled field: the label, the field (the single child) and, when given, the hint
// in 11-point muted type 4 points below it; a refusal (`error`) takes the hint's place in
// the error colour.
//
// Placed by hand rather than by a nested layout: a layout inside a row of fields is
// stretched to the row's height and spreads its items over it, which pushed drop-downs
// far below their labels. Its height is exactly label, field and hint; its width comes
// from the row (a small implicit width, so a wrapping text inside cannot feed its own
// width back into the row's).
Item {
    id: root
    property string label: ""
    property string hint: ""
    property string error: ""
    default property alias field: holder.data
    Layout.fillWidth: true
    Layout.alignment: Qt.AlignTop
    implicitWidth: 120
    implicitHeight: measuredHeight

    // The wrapped label and hint grow tall at the narrow width a row starts its fields
    // with, and shrink when the row hands out the real widths. A height change made while
    // the row lays itself out does not reach the layouts above it, which kept the card at
    // its first, far too tall size; so the height is passed on after the layout pass.
    readonly property real wantedHeight: holder.y + holder.height + (hintText.visible ? 4 + hintText.implicitHeight : 0)
                                         + (errorText.visible ? 4 + errorText.implicitHeight : 0)
    property real measuredHeight: 0
    function remeasure() { measuredHeight = wantedHeight }
    onWantedHeightChanged: Qt.callLater(remeasure)
    Component.onCompleted: remeasure()

    SettingsFieldLabel {
        id: labelText
        width: root.width
        text: root.label
    }
    Item {
        id: holder
        y: labelText.implicitHeight + 4
        width: root.width
        height: childrenRect.height
        // The field takes the column's width, whatever kind of control it is.
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => holder.width)
        }
    }
    Text {
        textFormat: Text.PlainText
        id: hintText
        y: holder.y + holder.height + 4
        width: root.width
        visible: root.hint.length > 0 && root.error.length === 0
        text: root.hint
        wrapMode: Text.Wrap
        font.pixelSize: Math.round(11 * AppTheme.textScale)
        color: AppColors.mutedForeground
    }
    Text {
        textFormat: Text.PlainText
        id: errorText
        objectName: "fieldError"
        y: holder.y + holder.height + 4
        width: root.width
        visible: root.error.length > 0
        text: root.error
        wrapMode: Text.Wrap
        font.pixelSize: Math.round(11 * AppTheme.textScale)
        color: AppColors.destructive
    }
}
