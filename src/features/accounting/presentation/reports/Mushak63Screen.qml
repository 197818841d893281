import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The national VAT invoice of one synchronised sale as the server computes it, kept per
// invoice for reading offline, and shared as an A4 PDF made here.
ReportPage {
    id: page
    property string invoiceId: ""
    reportTitle: qsTr("auto.mushak_63_short_title")
    maxWidth: 1100
    readonly property var f: ctl.figures
    readonly property var items: f.items || []
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "mushak63"; args: ({ invoiceId: page.invoiceId }) }
    actions: [
        Button {
            objectName: "sharePdfButton"
            text: qsTr("auto.share_pdf")
            enabled: ctl.hasData && !ctl.loading && !ctl.sharing
            onClicked: ctl.sharePdf()
        }
    ]
    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: qsTr("auto.internet_required_mushak_63")
        actionText: qsTr("auto.retry")
        onAction: ctl.reload()
    }
    Row {
        id: partiesRow
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        spacing: 12
        Repeater {
            model: [
                { label: qsTr("auto.seller"), p: page.f.seller || ({}), tin: true },
                { label: qsTr("auto.buyer"), p: page.f.buyer || ({}), tin: false }
            ]
            Rectangle {
                required property var modelData
                width: (partiesRow.width - 12) / 2
                height: partyCol.implicitHeight + 24
                radius: 12
                color: AppColors.background
                border.color: AppColors.border
                Column {
                    id: partyCol
                    x: 12; y: 12
                    width: parent.width - 24
                    spacing: 4
                    Label { textFormat: Text.PlainText; text: modelData.label + ": " + (modelData.p.name || ""); font.bold: true; width: parent.width; elide: Text.ElideRight }
                    Label {
                        textFormat: Text.PlainText
                        // The registration numbers in the page's digits; the record keeps its own.
                        text: I18n.fill(qsTr("ui_sales.bin_x"), { bin: Fmt.localiseDigits(modelData.p.bin || "") })
                              + (modelData.tin ? " \u00B7 " + I18n.fill(qsTr("auto.tin_x"), { tin: Fmt.localiseDigits(modelData.p.tin || "") }) : "")
                        font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: (modelData.p.address || "").length > 0
                        text: modelData.p.address || ""
                        font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; width: parent.width; wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: !ctl.loading && ctl.hasData
        text: I18n.fill(qsTr("auto.invoice_no_date_dot"), { no: page.f.invoiceNumber || "", date: (page.f.date ? Fmt.date(page.f.date) : "") + StatusLabel.redraw })
        font.bold: true
    }
    ReportTable {
        objectName: "mushak63Lines"
        visible: !ctl.loading && ctl.hasData
        Layout.minimumHeight: 120
        minimumWidth: 700
        rowCount: page.items.length
        columns: [ { label: qsTr("auto.col_sl"), flex: 1 }, { label: qsTr("auto.col_description"), flex: 4 },
                   { label: qsTr("auto.col_quantity"), flex: 2, align: "right" }, { label: qsTr("auto.col_rate"), flex: 2, align: "right" },
                   { label: qsTr("auto.col_discount_pct"), flex: 2, align: "right" }, { label: qsTr("auto.col_vat_rate"), flex: 1, align: "right" },
                   { label: qsTr("auto.col_total"), flex: 2, align: "right" } ]
        // Every figure in the page's digits, as the totals below; the description is the
        // record's own text.
        cell: (r, c) => {
            const l = page.items[r]
            const text = [l.no, l.description, l.quantity, l.unitPrice, l.discountPct, l.vatRate, l.lineTotal][c]
            return (c === 1 ? text : Fmt.localiseDigits(text)) + StatusLabel.redraw
        }
        strong: (r, c) => c === 6
    }
    Rectangle {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        implicitHeight: totalsCol.implicitHeight + 24
        radius: 12
        color: AppColors.background
        border.color: AppColors.border
        Column {
            id: totalsCol
            x: 12; y: 12
            width: parent.width - 24
            spacing: 4
            Repeater {
                model: [
                    { l: qsTr("auto.sub_total"), v: page.f.subtotal || 0, show: true },
                    { l: qsTr("ui_finance.discount"), v: page.f.discount || 0, show: true },
                    { l: qsTr("ui_finance.vat"), v: page.f.vat || 0, show: true },
                    { l: qsTr("ui_finance.vds_withheld"), v: page.f.vds || 0, show: (page.f.vds || 0) > 0 }
                ]
                Item {
                    required property var modelData
                    visible: modelData.show
                    objectName: modelData.show ? "totalRow" : "hiddenTotalRow"
                    width: totalsCol.width
                    height: visible ? 24 : 0
                    Label { textFormat: Text.PlainText; text: parent.modelData.l }
                    Label { textFormat: Text.PlainText; anchors.right: parent.right; text: Fmt.money(parent.modelData.v) }
                }
            }
            Rectangle { width: totalsCol.width; height: 1; color: AppColors.border }
            Item {
                width: totalsCol.width
                height: 26
                Label { text: qsTr("ui_finance.grand_total"); font.bold: true }
                Label { textFormat: Text.PlainText; objectName: "grandTotal"; anchors.right: parent.right; text: Fmt.money(page.f.total || 0); font.bold: true }
            }
        }
    }
}
