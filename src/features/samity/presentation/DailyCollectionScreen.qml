import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The day's cash figures of the cooperative, as the server computes them, with their
// freshness: live, the stored copy of that day, or nothing.
Page {
    id: page
    objectName: "samityDailyCollection"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityDailyCollectionController { id: ctl; active: true }

    DatePickerDialog {
        id: picker
        minimumDate: new Date(2000, 0, 1)
        maximumDate: ctl.maximumDate
        onPicked: (value) => ctl.pickDate(value)
    }

    header: SamityReportHeader {
        page: page
        title: qsTr("ui_samity.hub.daily_collection")
        dateText: ctl.dateText
        loading: ctl.loading
        onPickDate: { picker.selectedDate = ctl.dateMoment; picker.open() }
        onReload: ctl.reload()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        ReportFreshnessBanner {
            Layout.fillWidth: true
            source: ctl.source
            cachedAt: ctl.source === "cached" ? ctl.cachedAt : null
        }
        SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 5 }
        EmptyState {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && !ctl.hasFigures
            icon: "cloud_off"
            message: qsTr("ui_samity.daily.load_failed")
            actionLabel: qsTr("auto.try_again")
            hasAction: true
            onAction: ctl.reload()
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.hasFigures
            contentHeight: figures.implicitHeight
            clip: true
            ScrollBar.vertical: DesktopScrollBar {}
            ColumnLayout {
                id: figures
                width: Math.min(scroller.width, 1100)
                spacing: 12
                GradientSummaryCard {
                    Layout.fillWidth: true
                    implicitHeight: net.implicitHeight + 32
                    Column {
                        id: net
                        width: parent.width
                        spacing: 6
                        Text { text: qsTr("ui_samity.daily.net_cash"); color: "white"; opacity: 0.85; font.pixelSize: AppTheme.bodySize }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "netCash"
                            text: ctl.netCashText
                            color: "white"
                            font.pixelSize: AppTheme.headlineSize
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            text: qsTr("ui_samity.daily.formula")
                            color: "white"
                            opacity: 0.75
                            wrapMode: Text.WordWrap
                            font.pixelSize: AppTheme.smallSize
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    SamityFigureCard { icon: "south_west"; tone: AppColors.success; label: qsTr("ui_samity.daily.savings_deposit"); amount: ctl.depositText }
                    SamityFigureCard { objectName: "withdrawCard"; icon: "north_east"; tone: AppColors.destructive; label: qsTr("ui_samity.daily.savings_withdraw"); amount: ctl.withdrawText }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    SamityFigureCard { icon: "payments"; tone: AppColors.primary; label: qsTr("ui_samity.daily.loan_collected"); amount: ctl.loanText }
                    SamityFigureCard { icon: "gavel"; tone: AppColors.warning; label: qsTr("ui_samity.common.penalty"); amount: ctl.penaltyText }
                }
            }
        }
    }
}
