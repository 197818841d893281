import QtQuick
import QtQuick.Controls
import Brovan

// The employee field of the HR forms: the chosen employee's Bengali name (else the full
// name), or "choose" in the muted colour; a tap opens the picker. A choice calls
// `changed(employee)`; closing the picker without one changes nothing. The form that owns
// the field keeps the choice (`value`, an employee map from the picker).
Item {
    id: root
    property string label: ""
    property var value: null
    signal changed(var employee)
    implicitWidth: 280
    implicitHeight: 52

    function open() { chooser.open() }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 8
        radius: 6
        color: "transparent"
        border.color: tap.containsMouse ? AppColors.primary : AppColors.border
        Text {
            textFormat: Text.PlainText
            objectName: "employeeFieldText"
            font.pixelSize: AppTheme.bodySize
            anchors.left: parent.left
            anchors.right: icon.left
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.value ? (root.value.displayName || root.value.fullName || "") : qsTr("ui_hr.picker.choose")
            color: root.value ? AppColors.foreground : AppColors.mutedForeground
            font.weight: root.value ? Font.DemiBold : Font.Normal
        }
        MaterialIcon { id: icon; anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
        MouseArea { id: tap; anchors.fill: parent; hoverEnabled: true; onClicked: chooser.open() }
    }
    Rectangle {
        x: 8
        height: labelText.implicitHeight
        width: labelText.implicitWidth + 8
        color: AppColors.background
        visible: root.label.length > 0
        Text { textFormat: Text.PlainText; id: labelText; x: 4; text: root.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
    }
    EmployeePickerDialog {
        id: chooser
        objectName: "employeeChooser"
        onPicked: (employee) => root.changed(employee)
    }
}
