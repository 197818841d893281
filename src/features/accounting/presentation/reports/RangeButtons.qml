import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The range of a report as two date buttons with a dash, in the shared date form and the
// page's digits; a pick replaces that end (and, where the range keeps its order, the
// other one too where it would leave the end before the start).
Row {
    id: root
    // The registers and the journal take either end beyond the other as picked.
    property bool keepsOrder: true
    property date from: Fmt.today()
    property date to: Fmt.today()
    property date earliest: new Date(2020, 0, 1)
    property date latestFrom: Fmt.tomorrow()
    property date latestTo: Fmt.tomorrow()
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
        objectName: "rangeFromPicker"
        minimumDate: root.earliest
        maximumDate: root.latestFrom
        // A start after the end brings the end to it: the range never runs backwards.
        onPicked: value => root.rangePicked(value, root.keepsOrder && value > root.to ? value : root.to)
    }
    DatePickerDialog {
        id: toPicker
        objectName: "rangeToPicker"
        minimumDate: root.earliest
        maximumDate: root.latestTo
        // An end before the start brings the start to it.
        onPicked: value => root.rangePicked(root.keepsOrder && value < root.from ? value : root.from, value)
    }
}
