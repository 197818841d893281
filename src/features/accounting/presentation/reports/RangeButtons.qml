import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The range of a report as two date buttons with a dash, in the shared date form and the
// page's digits; a pick replaces that end.
Row {
    id: root
    property date from: Fmt.today()
    property date to: Fmt.today()
    property date earliest: new Date(2020, 0, 1)
    property date latestFrom: new Date(Date.now() + 86400000)
    property date latestTo: new Date(Date.now() + 86400000)
    signal rangePicked(date from, date to)
    spacing: 6
    function text(d) { return Fmt.date(d) + StatusLabel.redraw }
    MaterialIcon { name: "calendar_month"; size: 18; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
    Button {
        objectName: "rangeFrom"
        flat: true
        text: root.text(root.from)
        onClicked: { fromPicker.selectedDate = root.from; fromPicker.open() }
    }
    Label { textFormat: Text.PlainText; text: "\u2014"; anchors.verticalCenter: parent.verticalCenter; color: AppColors.mutedForeground }
    Button {
        objectName: "rangeTo"
        flat: true
        text: root.text(root.to)
        onClicked: { toPicker.selectedDate = root.to; toPicker.open() }
    }
    DatePickerDialog {
        id: fromPicker
        minimumDate: root.earliest
        maximumDate: root.latestFrom
        onPicked: value => root.rangePicked(value, root.to)
    }
    DatePickerDialog {
        id: toPicker
        minimumDate: root.earliest
        maximumDate: root.latestTo
        onPicked: value => root.rangePicked(root.from, value)
    }
}
