import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A report's table: `cell(row, column)` gives the text, `tone(row, column)` an optional
// colour and `strong(row, column)` bold. Bounded: it builds only the rows in view.
LedgerTable {
    id: table
    property var cell: function (r, c) { return "" }
    property var tone: null
    property var strong: null
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumHeight: 160
    minimumWidth: 760
    cellDelegate: Component {
        Item {
            readonly property int r: parent ? parent.rowIndex : -1
            readonly property int c: parent ? parent.columnIndex : 0
            implicitHeight: label.implicitHeight
            implicitWidth: 40
            Text {
                textFormat: Text.PlainText
                id: label
                width: parent.width
                text: parent.r >= 0 ? table.cell(parent.r, parent.c) : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: table.alignmentOf(table.columns[parent.c])
                font.pixelSize: AppTheme.tableDataTextSize
                font.bold: parent.r >= 0 && typeof table.strong === "function" && table.strong(parent.r, parent.c)
                color: {
                    const t = parent.r >= 0 && typeof table.tone === "function" ? table.tone(parent.r, parent.c) : undefined
                    return t ? t : AppColors.foreground
                }
            }
        }
    }
}
