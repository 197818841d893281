import QtQuick
import QtQuick.Controls
import Brovan

// The product picker of the document forms, in the standard dialog: 70 % of the
// window high. `picked(product)` gives the chosen product's fields; Escape or a click
// outside closes it without a choice.
AppDialog {
    id: dialog
    property var subtitleFor: null
    property var trailingFor: null
    property string trailingIcon: ""
    signal picked(var product)
    onAboutToShow: picker.reset()
    contentItem: ProductPicker {
        id: picker
        implicitHeight: (dialog.parent ? dialog.parent.height : 800) * 0.7
        subtitleFor: dialog.subtitleFor
        trailingFor: dialog.trailingFor
        trailingIcon: dialog.trailingIcon
        onPicked: (product) => { dialog.picked(product); dialog.closeWith(product) }
    }
}
