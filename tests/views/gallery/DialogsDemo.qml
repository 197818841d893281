import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A list screen's toolbar (search, report actions, export menu) behind an open date
// picker, as a user meets them.
Rectangle {
    id: page
    color: AppColors.canvas
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        RowLayout {
            spacing: 12
            SearchField { Layout.preferredWidth: 320; hint: "পণ্য খুঁজুন"; text: "চাল" }
            ReportActions { builder: function () { return { title: "x", columns: [], rows: [] } } }
            ExportMenuButton { spec: ReportExports.dayBook(new Date(2025, 0, 1), new Date(2025, 0, 31)) }
            MiniToggle { value: true; tooltip: "" }
            StatusBadge { label: "পরিশোধিত"; tone: AppColors.success }
        }
        RowLayout {
            spacing: 12
            StatTile { label: "আজকের বিক্রয়"; value: Fmt.money(125430.5) }
            StatTile { label: "বাকি"; value: Fmt.money(-4520); tone: AppColors.destructive }
        }
        Item { Layout.fillHeight: true }
    }
    DatePickerDialog {
        id: picker
        selectedDate: new Date(2025, 2, 15)
    }
    // Opened once the scene stands in its window: a popup opened before that has no
    // overlay to show on.
    Timer { interval: 1; running: true; onTriggered: picker.open() }
}
