import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The day-end (Z) report of the menu: the server's report of the chosen day, or the
// day's invoices on this computer when the server cannot be reached (said so).
Page {
    id: page
    objectName: "zReportScreen"
    background: Rectangle { color: AppColors.canvas }

    ZReportController { id: ctl }

    DatePickerDialog {
        id: picker
        minimumDate: new Date(2024, 0, 1)
        maximumDate: Fmt.today()
        onPicked: (value) => ctl.pickDay(value)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: content
                x: 24
                width: parent.width - 48
                anchors.top: parent.top
                anchors.topMargin: 24
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.z_report_day_end")
                        font.pixelSize: AppTheme.headlineSize
                        font.bold: true
                        color: AppColors.foreground
                        elide: Text.ElideRight
                    }
                    Button {
                        objectName: "dayButton"
                        flat: true
                        text: ctl.dateText
                        onClicked: { picker.selectedDate = ctl.dayMoment; picker.open() }
                    }
                    ReportActions { builder: () => ctl.document() }
                    RefreshAction { refresh: () => ctl.load() }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !ctl.loading
                    spacing: 14

                    Rectangle {
                        objectName: "offlineNotice"
                        Layout.fillWidth: true
                        visible: ctl.offline
                        implicitHeight: offlineText.implicitHeight + 20
                        radius: AppTheme.cardRadius
                        color: AppColors.tintWarning
                        border.color: AppColors.warning
                        Text {
                            font.pixelSize: AppTheme.bodySize
                            id: offlineText
                            x: 12
                            y: 10
                            width: parent.width - 24
                            wrapMode: Text.Wrap
                            text: qsTr("auto.offline_z_report_notice")
                            color: AppColors.foreground
                        }
                    }

                    GradientSummaryCard {
                        Layout.fillWidth: true
                        implicitHeight: 110
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 20
                            ColumnLayout {
                                Layout.fillWidth: true
                                Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.total_sales"); color: "white"; opacity: 0.85 }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "zTotalSales"
                                    text: ctl.totalSalesText
                                    color: "white"
                                    font.bold: true
                                    font.pixelSize: AppTheme.headlineSize
                                }
                            }
                            ColumnLayout {
                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.alignment: Qt.AlignRight; text: ctl.countText; color: "white"; font.bold: true }
                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.alignment: Qt.AlignRight; text: ctl.receivedDueText; color: "white"; opacity: 0.85 }
                            }
                        }
                    }

                    Text {
                        visible: ctl.breakdown.length > 0
                        text: qsTr("auto.by_payment_method")
                        font.bold: true
                        font.pixelSize: AppTheme.subtitleSize
                        color: AppColors.foreground
                    }
                    LedgerTable {
                        Layout.fillWidth: true
                        visible: ctl.breakdown.length > 0
                        boundedHeight: false
                        rowCount: ctl.breakdown.length
                        columns: [
                            { label: qsTr("auto.by_payment_method"), flex: 3 },
                            { label: qsTr("auto.total_collected"), flex: 2, align: "right" }
                        ]
                        cellText: (row, column) => column === 0 ? ctl.breakdown[row].label : ctl.breakdown[row].amountText
                    }

                    Text {
                        textFormat: Text.PlainText
                        text: I18n.fill(qsTr("auto.invoices_with_count"), { count: Fmt.count(ctl.invoiceCount) })
                        font.bold: true
                        font.pixelSize: AppTheme.subtitleSize
                        color: AppColors.foreground
                    }
                    Text {
                        font.pixelSize: AppTheme.bodySize
                        visible: ctl.invoiceCount === 0
                        text: qsTr("auto.no_sales_this_day")
                        color: AppColors.mutedForeground
                    }
                    LayoutRepeater {
                        model: ctl.invoiceCount === 0 ? [] : ctl.lines
                        AppCard {
                            id: rowTile
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 52
                            // The card pads its content already.
                            RowLayout {
                                anchors.fill: parent
                                Text {
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.bodySize
                                    Layout.fillWidth: true
                                    text: rowTile.modelData.title
                                    elide: Text.ElideRight
                                    color: AppColors.foreground
                                    font.weight: Font.DemiBold
                                }
                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: rowTile.modelData.totalText; color: AppColors.foreground; font.bold: true }
                                Text {
                                    textFormat: Text.PlainText
                                    visible: rowTile.modelData.dueText.length > 0
                                    text: "  " + rowTile.modelData.dueText
                                    color: AppColors.destructive
                                    font.pixelSize: AppTheme.captionSize
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
