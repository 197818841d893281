import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The month's VAT collected and paid as the server computes it, with the return as a PDF.
ReportPage {
    id: page
    reportTitle: qsTr("auto.vat_return_musak")
    property int month: Fmt.today().getMonth() + 1
    property int year: Fmt.today().getFullYear()
    readonly property var f: ctl.figures
    readonly property var monthKeys: ["auto.january", "auto.february", "ui_finance.march", "auto.april", "ui_finance.may",
        "auto.june", "auto.july", "auto.august", "auto.september", "auto.october", "auto.november", "auto.december"]
    readonly property var years: ctl.vatYears()
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "vat_return"; args: ({ year: page.year, month: page.month }) }

    headerExtra: [
        ElidedComboBox {
            objectName: "monthPicker"
            width: 150
            model: page.monthKeys.map(k => qsTr(k))
            currentIndex: page.month - 1
            // A new list of names (a switch of language) makes the box take its first
            // entry (the control's own rule): the month of the figures holds.
            onModelChanged: currentIndex = Qt.binding(() => page.month - 1)
            onActivated: index => page.month = index + 1
        },
        ElidedComboBox {
            objectName: "yearPicker"
            width: 110
            // The years in the page's digits, named again on a switch of language.
            model: page.years.map(y => Fmt.localiseDigits(String(y)) + StatusLabel.redraw)
            currentIndex: page.years.indexOf(page.year)
            onModelChanged: currentIndex = Qt.binding(() => page.years.indexOf(page.year))
            onActivated: index => page.year = page.years[index]
        }
    ]
    actions: [
        Button {
            objectName: "vatPdfButton"
            text: qsTr("export.pdf")
            enabled: ctl.hasData && !ctl.loading && !ctl.sharing
            onClicked: ctl.sharePdf()
        }
    ]

    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: qsTr("auto.mushak_internet_required")
        actionText: qsTr("auto.retry")
        onAction: ctl.reload()
    }
    GridLayout {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 12
        rowSpacing: 12
        FigureCard { compact: true; label: qsTr("finance.vat_collected"); value: Fmt.money(page.f.totalOutputVat || 0); tone: AppColors.success }
        FigureCard { compact: true; label: qsTr("finance.vat_paid_on_purchase"); value: Fmt.money(page.f.totalInputVat || 0); tone: AppColors.primary }
        FigureCard {
            objectName: "netVatCard"
            compact: true; label: qsTr("finance.net_vat_payable"); value: Fmt.money(page.f.netVatPayable || 0)
            tone: page.f.netVatRefund === true ? AppColors.success : AppColors.warning
        }
        FigureCard { compact: true; label: qsTr("finance.total_invoice_count"); value: Fmt.count(page.f.salesCount || 0); tone: AppColors.mutedForeground }
    }
    Rectangle {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        implicitHeight: note.implicitHeight + 24
        radius: 8
        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
        border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.3)
        RowLayout {
            id: note
            anchors.fill: parent
            anchors.margins: 12
            MaterialIcon { name: "verified"; size: 18; color: AppColors.primary }
            Label { text: qsTr("auto.mushak_server_computed_note"); wrapMode: Text.WordWrap; Layout.fillWidth: true }
        }
    }
    Item { Layout.fillHeight: true; visible: !ctl.loading && ctl.hasData }
}
