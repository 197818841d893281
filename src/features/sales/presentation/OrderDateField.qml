import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A date field of the order dialogs: its label, a calendar icon and the day as
// day/month/year; a tap opens the date picker (1 January 2020 to 1 January 2100) at the
// current value, and a picked day replaces it. Cancelling the picker changes nothing.
ColumnLayout {
    id: root
    property string label: ""
    property string text: ""
    property date value: Fmt.today()
    signal picked(date value)
    spacing: 4

    Text {
        textFormat: Text.PlainText
        text: root.label
        font.pixelSize: AppTheme.captionSize
        color: AppColors.mutedForeground
    }
    Rectangle {
        objectName: "dateField"
        Layout.preferredWidth: 200
        implicitHeight: 38
        radius: AppRadius.controlR
        color: AppColors.background
        border.color: AppColors.border
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            MaterialIcon { name: "calendar_today"; size: 16; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.text
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: picker.open()
        }
    }
    DatePickerDialog {
        id: picker
        selectedDate: root.value
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (d) => root.picked(d)
    }
}
