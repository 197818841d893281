import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The sheets' employee choice: active employees that the server knows, shown by their
// Bengali name where there is one. It stands where the shared employee field goes
// (label, the chosen employee, `picked`), so the sheets change one line to take it.
ColumnLayout {
    id: root
    property string label: ""
    property var employees: []
    property var employee: null
    signal picked(var employee)
    spacing: 4
    Text { text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    ElidedComboBox {
        objectName: "sheetEmployee"
        Layout.fillWidth: true
        model: root.employees
        textRole: "name"
        currentIndex: root.employee ? root.employees.findIndex(e => e.id === root.employee.id) : -1
        displayText: currentIndex < 0 ? qsTr("ui_hr.picker.choose") : currentText
        onActivated: (index) => root.picked(root.employees[index])
    }
}
