import QtQuick
import QtQuick.Controls
import Brovan

// A dialog of the style with its title: the style's title label fixes its own size, so
// here the size follows the type scale, and with it the language. The title often names
// a record (an employee, a worker), so the label draws it as plain text, not markup.
Dialog {
    id: control
    Binding {
        target: control.header
        property: "font.pixelSize"
        value: AppTheme.dialogTitleSize
        when: control.header !== null
    }
    Binding {
        target: control.header
        property: "textFormat"
        value: Text.PlainText
        when: control.header !== null
    }
}
