import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A date field of the document forms: the label over a box with a calendar icon and
// the date's text; a tap opens the picker (from `minimumDate` to `maximumDate`) on
// `startOf(date)`, and a picked day is reported (a cancelled picker reports nothing).
ColumnLayout {
    id: root
    property string label: ""
    property var date: null
    property string text: ""
    property date minimumDate: new Date(2020, 0, 1)
    property date maximumDate: new Date(2030, 0, 1)
    property var startOf: null
    signal picked(date value)
    spacing: 4
    Text { textFormat: Text.PlainText; text: root.label; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 44
        implicitWidth: 150
        radius: AppRadius.controlR
        color: AppColors.background
        border.color: tap.containsMouse ? AppColors.primary : AppColors.border
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 6
            MaterialIcon { name: "calendar_today"; size: 16; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                objectName: "dateText"
                Layout.fillWidth: true
                text: root.text
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
        }
        MouseArea {
            id: tap
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                picker.selectedDate = typeof root.startOf === "function" ? root.startOf(root.date) : Fmt.today()
                picker.shownMonth = picker.selectedDate.getMonth()
                picker.shownYear = picker.selectedDate.getFullYear()
                picker.open()
            }
        }
    }
    DatePickerDialog {
        id: picker
        minimumDate: root.minimumDate
        maximumDate: root.maximumDate
        onPicked: (value) => root.picked(value)
    }
}
