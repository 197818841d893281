import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Assets against liabilities and equity as of today, from the server or its stored copy.
ReportPage {
    id: page
    reportTitle: qsTr("finance.balance_sheet")
    readonly property var f: ctl.figures
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "balance_sheet"; args: ({ day: Fmt.isoDate(Fmt.today()) }) }

    actions: [ ExportMenuButton { spec: ReportExports.balanceSheet(Fmt.today()) } ]

    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: ctl.failed ? I18n.fill(qsTr("ui_finance.error"), { error: ctl.error }) : qsTr("auto.offline_balance_sheet_needs_internet")
    }
    Flickable {
        id: bsFlick
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentHeight: bsFlickBody.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: bsFlickBody
            width: bsFlick.width
            spacing: 12
            Rectangle {
                objectName: "balanceStatus"
                readonly property color tone: page.f.isBalanced ? AppColors.success : AppColors.destructive
                Layout.fillWidth: true
                implicitHeight: 40
                radius: 8
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                Label {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: page.f.isBalanced ? qsTr("auto.balanced_assets_equal") : qsTr("auto.not_balanced_check_books")
                    color: AppTheme.readable(parent.tone, Qt.tint(AppColors.card, parent.color))
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatementSection {
                    objectName: "assetsSection"
                    title: qsTr("finance.assets"); rows: page.f.assets || []; total: page.f.assetsTotal || 0
                    tone: AppColors.primary; negativeRed: true; emptyText: qsTr("auto.there_is_no_account")
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 12
                    StatementSection {
                        objectName: "liabilitiesSection"
                        title: qsTr("auto.liabilities"); rows: page.f.liabilities || []; total: page.f.liabilitiesTotal || 0
                        tone: AppColors.warning; negativeRed: true; emptyText: qsTr("auto.there_is_no_account")
                    }
                    StatementSection {
                        title: qsTr("finance.equity"); rows: page.f.equity || []; total: page.f.equityTotal || 0
                        tone: AppColors.success; negativeRed: true; emptyText: qsTr("auto.there_is_no_account")
                    }
                }
            }
        }
    }
}
