import QtQuick
import QtQuick.Controls
import Brovan

// A dialog of the style with its title: the style's title label fixes its own size, so
// here the size follows the type scale, and with it the language.
Dialog {
    id: control
    Binding {
        target: control.header
        property: "font.pixelSize"
        value: AppTheme.dialogTitleSize
        when: control.header !== null
    }
}
