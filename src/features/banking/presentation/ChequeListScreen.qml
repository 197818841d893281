import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The cheque register: what is still to come in and to go out, and every cheque by
// maturity. The actions sheet clears, bounces or cancels a pending cheque and deletes any
// cheque; both need "banking.transaction.create".
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ChequeListController {
        id: ctl
        objectName: "chequeListController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function statusColor(status) {
        return status === "cleared" ? AppColors.success : status === "bounced" ? AppColors.destructive
             : status === "cancelled" ? AppColors.mutedForeground : AppColors.warning
    }
    function openActions(id) {
        actions.chequeId = id
        ctl.pickCheque(id)
        actions.open()
    }

    component ActionEntry: ItemDelegate {
        id: entry
        property string iconName: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon { name: entry.iconName; size: 20; color: entry.tone }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.text; font.pixelSize: AppTheme.bodySize; color: entry.tone }
        }
    }
    component SummaryCard: Rectangle {
        id: summary
        property string label: ""
        property real amount: 0
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cardColumn.implicitHeight + 28
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            Text { textFormat: Text.PlainText; text: summary.label; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                text: Fmt.money(summary.amount)
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: summary.tone
            }
        }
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
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.cheque")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newCheque"
                        visible: ctl.canManage
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_cheque")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateChequeScreen.qml"))
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    SummaryCard { objectName: "receivableCard"; label: qsTr("auto.receivable_cheques"); amount: ctl.receivable; tone: AppColors.success }
                    SummaryCard { objectName: "payableCard"; label: qsTr("auto.payable_cheques"); amount: ctl.payable; tone: AppColors.destructive }
                }

                SkeletonList {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: ctl.loading
                    rowCount: 8
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "listError"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: ctl.loadError.length > 0
                    text: I18n.fill(qsTr("ui_banking.error"), { e: ctl.loadError })
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }
                EmptyState {
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "account_balance_wallet"
                    message: qsTr("auto.no_cheques_found")
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "chequeTable"
                        width: Math.max(900, parent.parent.width)
                        minimumWidth: 900
                        boundedHeight: false
                        rowCount: ctl.count
                        rowData: (index) => ctl.count >= 0 ? ctl.row(index) : ({})
                        columns: [
                            { label: qsTr("auto.cheque_number"), flex: 2 },
                            { label: qsTr("auto.bank_name"), flex: 3 },
                            { label: qsTr("auto.maturity_date"), flex: 2 },
                            { label: qsTr("ui_banking.type"), flex: 2 },
                            { label: qsTr("ui_banking.amount"), flex: 2, align: "right" },
                            { label: qsTr("ui_banking.status"), flex: 2 },
                            { label: "", width: 48 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var c: parent && parent.rowData ? parent.rowData : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                implicitWidth: 40
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column <= 2 || cell.column === 4
                                    horizontalAlignment: cell.column === 4 ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: cell.column === 4 ? Font.DemiBold : Font.Normal
                                    color: AppColors.foreground
                                    text: cell.column === 0 ? (cell.c.number || "") : cell.column === 1 ? (cell.c.bank || "")
                                        : cell.column === 2 ? (cell.c.maturity || "") : Fmt.money(cell.c.amount || 0)
                                }
                                RowLayout {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 3
                                    spacing: 4
                                    MaterialIcon {
                                        name: cell.c.received ? "south_west" : "north_east"
                                        size: 16
                                        color: cell.c.received ? AppColors.success : AppColors.destructive
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: cell.c.received ? qsTr("auto.received_type_label") : qsTr("auto.issued_type_label")
                                        font.pixelSize: AppTheme.bodySize
                                        color: AppColors.foreground
                                    }
                                }
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 5
                                    implicitWidth: chip.implicitWidth + 14
                                    implicitHeight: chip.implicitHeight + 6
                                    width: implicitWidth
                                    height: implicitHeight
                                    radius: AppTheme.chipRadius
                                    color: Qt.alpha(page.statusColor(cell.c.status), 0.12)
                                    Text {
                                        textFormat: Text.PlainText
                                        id: chip
                                        anchors.centerIn: parent
                                        text: cell.c.statusText || ""
                                        font.pixelSize: AppTheme.captionSize
                                        font.bold: true
                                        color: AppTheme.readable(page.statusColor(cell.c.status), Qt.tint(AppColors.card, parent.color))
                                    }
                                }
                                LedgerAction {
                                    objectName: "chequeActions"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 6 && ctl.canManage
                                    icon: "more_vert"
                                    label: qsTr("auto.actions")
                                    onTapped: page.openActions(cell.c.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: actions
        objectName: "chequeActionsSheet"
        property var chequeId: 0
        readonly property var cheque: ctl.count >= 0 && chequeId ? ctl.chequeById(chequeId) : ({})
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 380
            spacing: 4
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: (actions.cheque.number || "") + " — " + Fmt.money(actions.cheque.amount || 0)
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                elide: Text.ElideRight
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                text: I18n.fill(qsTr("auto.status_label"), { status: actions.cheque.statusText || "" })
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: AppColors.border }
            // Each entry acts on the cheque whose id the sheet was opened with.
            ActionEntry {
                objectName: "markCleared"
                visible: !!actions.cheque.pending
                iconName: "check_circle"; tone: AppColors.success
                text: qsTr("auto.marked_cleared")
                onClicked: { const id = actions.chequeId; actions.close(); ctl.setStatus(id, "cleared") }
            }
            ActionEntry {
                objectName: "markBounced"
                visible: !!actions.cheque.pending
                iconName: "cancel"; tone: AppColors.destructive
                text: qsTr("auto.marked_bounced")
                onClicked: { const id = actions.chequeId; actions.close(); ctl.setStatus(id, "bounced") }
            }
            ActionEntry {
                objectName: "markCancelled"
                visible: !!actions.cheque.pending
                iconName: "block"; tone: AppColors.mutedForeground
                text: qsTr("auto.cancel")
                onClicked: { const id = actions.chequeId; actions.close(); ctl.setStatus(id, "cancelled") }
            }
            ActionEntry {
                objectName: "deleteCheque"
                iconName: "delete"; tone: AppColors.destructive
                text: qsTr("auto.delete")
                onClicked: { const id = actions.chequeId; actions.close(); ctl.remove(id) }
            }
        }
    }

    SnackBarHost { id: snack }
}
