import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The EMI contracts' figures and the ways to the contracts and the overdue list. New
// contracts are made on the web.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    function open(file) { if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl(file)) }
    EleListController { id: ctl; kind: "emiDashboard" }
    readonly property var s: ctl.summary

    header: ElePageHeader { title: qsTr("auto.emi_sales"); page: page }

    SkeletonList { anchors.fill: parent; anchors.margins: 24; visible: ctl.loading; rowCount: 5 }
    ErrorRetry {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        detail: ctl.failedOnRequest ? qsTr("auto.internet_required_emi_data") : ctl.loadError
        onRetry: ctl.refresh()
    }
    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.hasValue
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16
                GridLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    columns: 4
                    columnSpacing: 12
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.active_contracts"); value: Fmt.localiseDigits(page.s.active || "0"); tone: AppColors.primary }
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.total_outstanding"); value: page.s.totalDue || ""; tone: AppColors.destructive }
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.this_months_collection"); value: page.s.month || ""; tone: AppColors.success }
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.overdue_installments"); value: page.s.overdueText || ""; tone: AppColors.warning }
                }
                GridLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    columns: 2
                    columnSpacing: 12
                    EleNavCard {
                        Layout.fillWidth: true
                        icon: "event_busy"; title: qsTr("auto.collect_overdue_installments"); subtitle: page.s.overdueSub || ""
                        tone: (page.s.overdue || 0) >= 1 ? "destructive" : "primary"
                        onTapped: page.open("EmiOverdueScreen.qml")
                    }
                    EleNavCard {
                        Layout.fillWidth: true
                        icon: "receipt_long"; title: qsTr("auto.all_contracts"); subtitle: qsTr("auto.active_and_completed_contracts")
                        onTapped: page.open("EmiContractsScreen.qml")
                    }
                }
                Text {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("auto.new_emi_contract_web_only")
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
            }
        }
    }
}
