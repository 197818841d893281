import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The electronics shop's start page: the server's figures of its instalment sales and
// the ways to every electronics screen. New instalment sales are made on the web.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    function open(file) { if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl(file)) }

    EleListController { id: ctl; kind: "eleDashboard" }
    readonly property var s: ctl.summary

    header: ElePageHeader { title: qsTr("auto.electronics_sales_installment"); page: page }

    SkeletonList {
        visible: ctl.loading
        anchors.fill: parent
        anchors.margins: 24
        rowCount: 5
    }
    ErrorRetry {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        detail: ctl.loadError
        onRetry: ctl.retry()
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
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.active_installments"); value: Fmt.localiseDigits(page.s.active || "0"); tone: AppColors.primary }
                    StatTile { Layout.fillWidth: true; label: qsTr("auto.total_due"); value: page.s.totalDue || ""; tone: AppColors.destructive }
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
                        icon: "receipt_long"; title: qsTr("auto.sales_list"); subtitle: qsTr("auto.all_installment_cash_sales")
                        onTapped: page.open("ElectronicsSalesScreen.qml")
                    }
                    EleNavCard {
                        objectName: "overdueCard"
                        Layout.fillWidth: true
                        icon: "event_busy"; title: qsTr("auto.overdue_installment_collection"); subtitle: page.s.overdueSub || ""
                        tone: (page.s.overdue || 0) >= 1 ? "destructive" : "primary"
                        onTapped: page.open("ElectronicsOverdueScreen.qml")
                    }
                }
                GridLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    columns: 3
                    columnSpacing: 12
                    EleNavCard {
                        Layout.fillWidth: true
                        icon: "qr_code"; title: qsTr("ui_electronics_serials.serials_title"); subtitle: qsTr("ui_electronics_serials.serials_sub")
                        onTapped: page.open("ElectronicsSerialsScreen.qml")
                    }
                    EleNavCard {
                        objectName: "warrantyCard"
                        Layout.fillWidth: true
                        icon: "verified"; title: qsTr("ui_electronics_serials.warranty_title"); subtitle: qsTr("ui_electronics_serials.warranty_sub")
                        tone: (page.s.warrantyExpiring || 0) >= 1 ? "warning" : "primary"
                        onTapped: page.open("ElectronicsWarrantyScreen.qml")
                    }
                    EleNavCard {
                        Layout.fillWidth: true
                        icon: "build"; title: qsTr("ui_electronics_serials.service_title"); subtitle: qsTr("ui_electronics_serials.service_sub")
                        onTapped: page.open("ElectronicsServiceScreen.qml")
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "warrantyNotice"
                    Layout.leftMargin: 24
                    visible: (page.s.warrantyExpiring || 0) > 0
                    text: page.s.warrantyLine || ""
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
                Text {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("auto.new_installment_sale_web_only")
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
            }
        }
    }
}
