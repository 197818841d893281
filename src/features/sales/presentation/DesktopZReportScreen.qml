import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The counter's short day-end report: the server's figures of the chosen day, fetched
// afresh each time the page opens.
Page {
    id: page
    objectName: "counterZReport"
    background: Rectangle { color: AppColors.canvas }

    CounterZReportController { id: ctl }

    DatePickerDialog {
        id: picker
        minimumDate: new Date(2020, 0, 1)
        maximumDate: Fmt.today()
        onPicked: (value) => ctl.pickDay(value)
    }

    header: ToolBar {
        Material.background: AppColors.card
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("auto.z_report")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            Button {
                objectName: "dayButton"
                flat: true
                text: ctl.dayText
                
                onClicked: { picker.selectedDate = ctl.dayMoment; picker.open() }
            }
        }
    }

    BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
    Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        text: ctl.loadError
        color: AppColors.destructive
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        font.pixelSize: AppTheme.bodySize
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.empty
        text: qsTr("auto.no_sales_this_day")
        color: AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length === 0 && !ctl.empty
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: content
            width: scroller.width - 48
            x: 24
            y: 24
            spacing: 14
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatTile { Layout.fillWidth: true; label: qsTr("auto.invoices"); value: ctl.countText }
                StatTile { Layout.fillWidth: true; label: qsTr("auto.total_sales"); value: ctl.totalSalesText; tone: AppColors.primary }
                StatTile { Layout.fillWidth: true; label: qsTr("auto.total_collected"); value: ctl.totalPaidText; tone: AppColors.success }
                StatTile { Layout.fillWidth: true; label: qsTr("auto.vat"); value: ctl.totalVatText; tone: AppColors.warning }
            }
            Text { text: qsTr("auto.payment_breakdown"); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.foreground }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: flow.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
                Flow {
                    id: flow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 24
                    Repeater {
                        model: ctl.breakdown
                        Column {
                            required property var modelData
                            Text { textFormat: Text.PlainText; text: modelData.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                            Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: modelData.amountText; font.bold: true; color: AppColors.foreground }
                        }
                    }
                }
            }
            Text { text: qsTr("auto.invoices"); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.foreground }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rowsColumn.implicitHeight + 16
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
                Column {
                    id: rowsColumn
                    x: 12
                    y: 8
                    width: parent.width - 24
                    Repeater {
                        model: ctl.rows
                        Item {
                            required property var modelData
                            width: rowsColumn.width
                            height: 48
                            Column {
                                anchors.left: parent.left
                                anchors.right: total.left
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; text: modelData.invoiceNumber; font.bold: true; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: modelData.customerName + (modelData.returnedText ? " · " + modelData.returnedText : ""); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                            }
                            Text {
                                textFormat: Text.PlainText
                                id: total
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                font.pixelSize: AppTheme.bodySize
                                text: modelData.totalText
                                color: AppColors.foreground
                            }
                        }
                    }
                }
            }
        }
    }
}
