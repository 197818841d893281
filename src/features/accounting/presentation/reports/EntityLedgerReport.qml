import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The server's ledger of one chosen customer or account since 1 July of this fiscal year.
ReportPage {
    id: page
    property string which: "party"          // or "general"
    property string entityLabel: ""
    property string entitySource: "customers"
    property var exportFor: null
    property string selectedId: ""
    readonly property date from: {
        const n = Fmt.today()
        return new Date(n.getMonth() >= 6 ? n.getFullYear() : n.getFullYear() - 1, 6, 1)
    }
    readonly property date to: Fmt.today()
    readonly property var f: ctl.figures
    readonly property var rows: f.rows || []
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: page.selectedId.length > 0 ? "ledger" : ""
        args: ({ which: page.which, id: page.selectedId, from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
        Component.onCompleted: loadEntities(page.entitySource)
    }
    headerExtra: [
        ElidedComboBox {
            objectName: "entityPicker"
            width: 320
            readonly property int chosen: ctl.entities.findIndex(e => e.id === page.selectedId)
            displayText: currentIndex < 0 ? page.entityLabel : currentText
            model: ctl.entities.map(e => e.label)
            currentIndex: chosen
            // A new list makes the box take its first entry (the control's own rule), while
            // the page shows nobody's ledger until one is chosen: the page's choice holds.
            onModelChanged: currentIndex = Qt.binding(() => chosen)
            onActivated: index => page.selectedId = ctl.entities[index].id
        }
    ]
    actions: [ ExportMenuButton { visible: page.selectedId.length > 0; spec: page.selectedId.length > 0 && typeof page.exportFor === "function" ? page.exportFor(page.selectedId, page.from, page.to) : undefined } ]

    ReportStateView {
        visible: page.selectedId.length === 0 || ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: page.selectedId.length === 0 ? qsTr("auto.select_from_above") : qsTr("auto.ledger_offline_note")
    }
    FigureCard {
        visible: page.selectedId.length > 0 && !ctl.loading && ctl.hasData
        compact: true
        label: qsTr("auto.starting_balance")
        value: Fmt.moneyWhole(page.f.opening || 0)
    }
    ReportTable {
        objectName: "ledgerTable"
        visible: page.selectedId.length > 0 && !ctl.loading && ctl.hasData
        emptyText: qsTr("auto.no_transactions_this_period")
        rowCount: page.rows.length
        columns: [ { label: qsTr("auto.date"), flex: 2 }, { label: qsTr("auto.voucher"), flex: 2 },
                   { label: qsTr("auto.description"), flex: 5 }, { label: qsTr("auto.debit"), flex: 2, align: "right" },
                   { label: qsTr("auto.credit"), flex: 2, align: "right" }, { label: qsTr("auto.balance"), flex: 2, align: "right" } ]
        cell: (r, c) => {
            // Dates and money in the page's form and digits, drawn again on a switch of
            // language, as the other reports draw theirs.
            const redraw = StatusLabel.redraw
            const m = page.rows[r]
            if (c === 0) return m.date ? Fmt.date(m.date) + redraw : ""
            if (c === 1) return m.voucher
            if (c === 2) return m.description
            if (c === 3) return m.debit > 0 ? Fmt.moneyWhole(m.debit) + redraw : ""
            if (c === 4) return m.credit > 0 ? Fmt.moneyWhole(m.credit) + redraw : ""
            return Fmt.moneyWhole(m.balance) + redraw
        }
        tone: (r, c) => c === 3 ? AppColors.destructive : c === 4 ? AppColors.success : undefined
        strong: (r, c) => c === 5
    }
}
