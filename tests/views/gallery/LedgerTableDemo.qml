import QtQuick
import QtQuick.Controls
import Brovan

// A stock list as a screen would show it: sortable headers, right-aligned figures,
// a selected row, a footer with totals.
Rectangle {
    color: AppColors.canvas
    LedgerTable {
        id: table
        anchors.fill: parent
        anchors.margins: 24
        sortable: true
        sortKey: "name"
        sortAscending: true
        rowCount: 40
        isSelected: function (row) { return row === 2 }
        columns: [
            { label: qsTr("export.col_sku"), width: 110, sortKey: "sku" },
            { label: qsTr("export.col_name"), flex: 4, sortKey: "name" },
            { label: qsTr("export.col_unit"), flex: 1, align: "center" },
            { label: qsTr("export.col_stock"), flex: 2, align: "right", sortKey: "stock" },
            { label: qsTr("export.col_sale_price"), flex: 2, align: "right" }
        ]
        readonly property var names: ["মিনিকেট চাল", "মসুর ডাল", "সয়াবিন তেল ৫ লিটার", "চিনি", "লবণ", "আটা (প্যাকেট)", "Lux soap", "Pran juice"]
        cellText: function (row, column) {
            switch (column) {
            case 0: return "SKU-" + (1000 + row)
            case 1: return names[row % names.length]
            case 2: return row % 3 === 0 ? "কেজি" : "পিস"
            case 3: return Fmt.qty((row * 37) % 250 + 0.5)
            default: return Fmt.money(85 + row * 12.5)
            }
        }
        footer: Component {
            Rectangle {
                width: table.width - 2
                height: 40
                color: AppColors.background
                Label {
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: "মোট: " + Fmt.money(12345678.5)
                    font.bold: true
                }
            }
        }
    }
}
