import QtQuick
import QtQuick.Controls
import Brovan

// pickEmployee: the employee chooser in the standard dialog, 70 % of the window high.
// `picked(employee)` gives the chosen employee; Escape or a click outside closes it
// without one. Every opening starts with an empty search.
AppDialog {
    id: dialog
    signal picked(var employee)
    onAboutToShow: picker.reset()
    contentItem: EmployeePicker {
        id: picker
        implicitHeight: (dialog.parent ? dialog.parent.height : 800) * 0.7
        onPicked: (employee) => { dialog.picked(employee); dialog.closeWith(employee) }
    }
}
