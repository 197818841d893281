import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Brovan

// Monthly revenue and expense bars on one base line, scaled to the largest value (1
// when every value is 0); bars are 8 wide with 1.5 either side, at most 120 high.
// Under each pair its month in the page's digits: the server's text, or its 6th and 7th
// characters when it is longer than 6 (the month of "2025-03").
Item {
    id: root
    property var months: []
    readonly property real maxValue: {
        let m = 0
        for (let i = 0; i < months.length; ++i)
            m = Math.max(m, months[i].revenue, months[i].expenses)
        return m > 0 ? m : 1
    }
    function barHeight(v) { return 120 * Math.max(0, Math.min(1, v / maxValue)) }
    function label(text) { return text.length > 6 ? text.substring(5, 7) : text }
    readonly property real baseLine: height - 28

    Repeater {
        model: root.months
        delegate: Item {
            id: column
            required property var modelData
            required property int index
            readonly property real columnWidth: root.width / Math.max(1, root.months.length)
            readonly property real revenueLeft: columnWidth / 2 - 9.5
            readonly property real revenueTop: root.baseLine - root.barHeight(modelData.revenue)
            readonly property real expenseLeft: columnWidth / 2 + 1.5
            readonly property real expenseTop: root.baseLine - root.barHeight(modelData.expenses)
            x: index * columnWidth
            width: columnWidth
            height: root.height
            Shape {
                objectName: "trendBars"
                anchors.fill: parent
                ShapePath {
                    strokeWidth: 0
                    strokeColor: "transparent"
                    fillColor: AppColors.primary
                    startX: column.revenueLeft; startY: root.baseLine
                    PathLine { x: column.revenueLeft + 8; y: root.baseLine }
                    PathLine { x: column.revenueLeft + 8; y: column.revenueTop }
                    PathLine { x: column.revenueLeft; y: column.revenueTop }
                    PathLine { x: column.revenueLeft; y: root.baseLine }
                }
                ShapePath {
                    strokeWidth: 0
                    strokeColor: "transparent"
                    fillColor: AppColors.destructive
                    startX: column.expenseLeft; startY: root.baseLine
                    PathLine { x: column.expenseLeft + 8; y: root.baseLine }
                    PathLine { x: column.expenseLeft + 8; y: column.expenseTop }
                    PathLine { x: column.expenseLeft; y: column.expenseTop }
                    PathLine { x: column.expenseLeft; y: root.baseLine }
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                y: root.baseLine + 8
                text: Fmt.localiseDigits(root.label(String(modelData.month))) + StatusLabel.redraw
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.captionSize
            }
        }
    }
}
