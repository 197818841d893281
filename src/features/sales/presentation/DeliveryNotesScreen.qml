import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The delivery notes that the server holds for the sales orders: a search over number,
// customer and order, each note's status (a reversal, active, reversed) and the
// reversal of an active note. Several notes may be in reversal at once.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    DeliveryNotesController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function askReverse(row) {
        const d = reverseDialog.createObject(page, { deliveryNumber: row.deliveryNumber })
        d.finished.connect((answer) => {
            if (answer)
                ctl.reverse(row.id, answer.date, answer.reason)
            d.destroy()
        })
        d.open()
    }
    Component { id: reverseDialog; ReverseDeliveryDialog { } }

    header: Rectangle {
        implicitHeight: 64
        color: AppColors.background
        ColumnLayout {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 24
            spacing: 2
            Text {
                text: qsTr("auto.delivery_notes")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                text: qsTr("auto.delivery_notes_subtitle")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "loadError"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.fill(qsTr("auto.failed_to_load_delivery_notes"), { error: ctl.loadError })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.destructive
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: qsTr("auto.try_again")
            onClicked: ctl.retry()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.hasList
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 20
                spacing: 12

                AppCard {
                    Layout.leftMargin: 24
                    Layout.preferredWidth: 320
                    padding: 4
                    TextField {
                        maximumLength: TextLimits.search
                        font.pixelSize: AppTheme.fieldSize
                        objectName: "noteSearch"
                        width: parent.width
                        placeholderText: qsTr("auto.delivery_search_hint")
                        leftPadding: 34
                        text: ctl.searchQuery
                        onTextEdited: ctl.searchQuery = text
                        MaterialIcon {
                            name: "search"
                            size: 18
                            color: AppColors.mutedForeground
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "countLine"
                    Layout.leftMargin: 24
                    text: I18n.fill(qsTr("auto.count_of_total_items"), { count: Fmt.count(ctl.listedCount), total: Fmt.count(ctl.totalCount) })
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }

                LedgerTable {
                    objectName: "notesTable"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    boundedHeight: false
                    rowCount: ctl.listedCount
                    emptyText: ctl.totalCount === 0 ? qsTr("auto.no_delivery_notes_yet") : qsTr("auto.no_delivery_notes_for_search")
                    emptyIcon: ctl.totalCount === 0 ? "local_shipping" : "search_off"
                    columns: [
                        { label: qsTr("auto.delivery_number"), flex: 2 },
                        { label: qsTr("auto.date"), flex: 2 },
                        { label: qsTr("auto.sales_order"), flex: 2 },
                        { label: qsTr("auto.customer"), flex: 2 },
                        { label: qsTr("auto.items"), flex: 1, align: "right" },
                        { label: qsTr("auto.total_quantity"), flex: 2, align: "right" },
                        { label: qsTr("auto.status"), flex: 2, align: "center" },
                        { label: qsTr("auto.action"), width: 90, align: "center" }
                    ]
                    cellDelegate: Component {
                        Item {
                            id: cell
                            readonly property var row: parent && parent.rowIndex >= 0 && parent.rowIndex < ctl.rows.length ? ctl.rows[parent.rowIndex] : ({})
                            readonly property int column: parent ? parent.columnIndex : 0
                            implicitHeight: 36
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                visible: cell.column < 6
                                text: cell.column === 0 ? (cell.row.deliveryNumber || "")
                                    : cell.column === 1 ? (cell.row.date || "")
                                    : cell.column === 2 ? (cell.row.orderNumber || "")
                                    : cell.column === 3 ? (cell.row.customer || "")
                                    : cell.column === 4 ? Fmt.localiseDigits(cell.row.itemCount || "") : Fmt.localiseDigits(cell.row.totalQty || "")
                                horizontalAlignment: cell.column >= 4 ? Text.AlignRight : Text.AlignLeft
                                font.family: cell.column === 0 || cell.column === 2 ? "monospace" : Qt.application.font.family
                                font.pixelSize: cell.column === 0 || cell.column === 2 ? AppTheme.smallSize : AppTheme.bodySize
                                font.weight: cell.column === 0 || cell.column === 5 ? Font.DemiBold : Font.Normal
                                color: cell.column === 1 ? AppColors.mutedForeground : AppColors.foreground
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            OrderPill {
                                anchors.centerIn: parent
                                visible: cell.column === 6
                                label: cell.row.statusLabel || ""
                                toneName: cell.row.statusTone || "muted"
                            }
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                visible: cell.column === 7 && cell.row.busy === true
                                running: visible
                            }
                            LedgerAction {
                                objectName: "reverse_" + (cell.row.id || "")
                                anchors.centerIn: parent
                                visible: cell.column === 7 && cell.row.busy !== true && cell.row.canReverse === true
                                icon: "undo"
                                tooltip: qsTr("auto.reverse")
                                tone: AppColors.destructive
                                onTapped: page.askReverse(cell.row)
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
