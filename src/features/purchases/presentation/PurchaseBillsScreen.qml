import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's purchase bills (online only, nothing kept in the database): a chip per
// status, the outstanding sum of the listed bills, the table; a draft's row asks to
// approve it (for users who may), the paper clip opens a bill's attachments.
Page {
    id: page
    objectName: "purchaseBillsScreen"
    background: Rectangle { color: AppColors.canvas }

    PurchaseBillsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    readonly property alias controller: ctl

    function toneColor(tone) {
        return tone === "success" ? AppColors.success : tone === "destructive" ? AppColors.destructive
             : tone === "muted" ? AppColors.mutedForeground : tone === "warning" ? AppColors.warning : AppColors.primary
    }
    function tapped(row) {
        if (!ctl.asksApproval(row))
            return
        // The dialog names one bill and approves that one, by its id, whatever the list
        // does while it is open.
        approveDialog.billId = ctl.billIdAt(row)
        approveDialog.billTitle = ctl.approveTitle(row)
        approveDialog.open()
    }
    function openAttachments(row) {
        const r = ctl.rows[row]
        const sheet = attachmentsComponent.createObject(page, { title: ctl.attachmentsTitle(row), entityId: r.id })
        sheet.open()
        return sheet
    }

    Component {
        id: attachmentsComponent
        AttachmentsSheet {
            entityType: "invoice"
            permissionKeys: ["accounting.invoice.create", "purchasing.purchase.update"]
            onClosed: destroy()
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: qsTr("auto.purchase_bills")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                Button {
                    objectName: "refreshBills"
                    flat: true
                    leftPadding: 36
                    text: qsTr("auto.refresh")
                    MaterialIcon { name: "refresh"; size: 18; color: AppColors.primary; x: 12; anchors.verticalCenter: parent.verticalCenter }
                    onClicked: ctl.refresh()
                }
            }

            Flickable {
                Layout.fillWidth: true
                implicitHeight: chipRow.implicitHeight
                contentWidth: chipRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chipRow
                    spacing: 8
                    Repeater {
                        model: ctl.chips
                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: "chip_" + (modelData.code.length > 0 ? modelData.code : "all")
                            checked: modelData.selected
                            text: modelData.label
                            implicitHeight: 32
                            implicitWidth: chipText.implicitWidth + 28
                            hoverEnabled: true
                            background: Rectangle {
                                radius: 16
                                color: chip.checked ? AppColors.primary
                                     : chip.hovered ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                                     : AppColors.background
                                border.color: chip.checked ? AppColors.primary : AppColors.border
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                id: chipText
                                text: chip.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: AppTheme.bodySize
                                font.bold: chip.checked
                                color: chip.checked ? "white" : AppColors.foreground
                            }
                            onClicked: ctl.statusFilter = modelData.code
                        }
                    }
                }
            }

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                visible: ctl.loading
                running: visible
                Material.accent: AppColors.primary
            }
            ErrorRetry {
                Layout.fillWidth: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                icon: "cloud_off"
                onRetry: ctl.refresh()
            }
            Text {
                objectName: "noBills"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 48
                visible: ctl.hasList && ctl.count === 0
                text: qsTr("auto.no_purchase_bills_found")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }

            AppCard {
                objectName: "outstandingBanner"
                Layout.fillWidth: true
                visible: ctl.hasList && ctl.count > 0
                implicitHeight: banner.implicitHeight + 2 * padding
                RowLayout {
                    id: banner
                    width: parent.width
                    MaterialIcon { name: "account_balance_wallet"; size: 22; color: AppColors.destructive }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.total_outstanding_bills")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "outstandingValue"
                        text: ctl.outstandingText
                        font.pixelSize: AppTheme.titleSize
                        font.bold: true
                        color: AppColors.destructive
                    }
                }
            }

            LedgerTable {
                id: table
                objectName: "billTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 400
                visible: ctl.hasList && ctl.count > 0
                minimumWidth: 860
                rowCount: ctl.count
                rowTapEnabled: true
                onRowTapped: (row) => page.tapped(row)
                columns: [
                    { label: qsTr("auto.invoice_number"), flex: 2 },
                    { label: qsTr("auto.contact"), flex: 3 },
                    { label: qsTr("auto.date"), flex: 2 },
                    { label: qsTr("auto.status"), flex: 2 },
                    { label: qsTr("auto.total"), flex: 2, align: "right" },
                    { label: qsTr("auto.bill_balance_due"), flex: 2, align: "right" },
                    { label: "", width: 44 }
                ]
                cellDelegate: Component {
                    Item {
                        id: cell
                        readonly property int column: parent ? parent.columnIndex : 0
                        readonly property int rowIndex: parent ? parent.rowIndex : -1
                        readonly property var rowData: rowIndex >= 0 && rowIndex < ctl.rows.length ? ctl.rows[rowIndex] : ({})
                        readonly property color tone: page.toneColor(rowData.statusTone || "")
                        implicitHeight: 28
                        implicitWidth: 40
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: cell.column <= 2 || cell.column === 4 || cell.column === 5
                            horizontalAlignment: cell.column >= 4 ? Text.AlignRight : Text.AlignLeft
                            font.pixelSize: AppTheme.bodySize
                            font.bold: cell.column === 0 || cell.column === 4
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: cell.column === 2 ? AppColors.mutedForeground
                                 : cell.column === 5 ? (cell.rowData.owing ? AppColors.destructive : AppColors.mutedForeground)
                                 : AppColors.foreground
                            text: cell.column === 0 ? (cell.rowData.number || "")
                                : cell.column === 1 ? (cell.rowData.party || "")
                                : cell.column === 2 ? (cell.rowData.date || "")
                                : cell.column === 4 ? (cell.rowData.totalText || "")
                                : cell.column === 5 ? (cell.rowData.dueText || "") : ""
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cell.column === 3
                            width: chipLabel.implicitWidth + 16
                            height: 22
                            radius: 11
                            color: Qt.rgba(cell.tone.r, cell.tone.g, cell.tone.b, 0.12)
                            Text {
                                textFormat: Text.PlainText
                                id: chipLabel
                                anchors.centerIn: parent
                                text: cell.rowData.statusLabel || ""
                                color: AppTheme.readable(cell.tone, Qt.tint(AppColors.card, parent.color))
                                font.bold: true
                                font.pixelSize: AppTheme.captionSize
                            }
                        }
                        LedgerAction {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cell.column === 6
                            icon: "attach_file"
                            tooltip: I18n.fill(qsTr("attachments.open_for"), { number: cell.rowData.number || "" })
                            onTapped: page.openAttachments(cell.rowIndex)
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: approveDialog
        objectName: "approveDialog"
        property string billId: ""
        property string billTitle: ""
        preferredWidth: 440
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                textFormat: Text.PlainText
                Layout.margins: 16
                Layout.bottomMargin: 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: approveDialog.billTitle
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            Text {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("auto.bill_approve_gl_notice")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { objectName: "cancelApprove"; text: qsTr("auto.cancel"); flat: true; onClicked: approveDialog.close() }
                Button {
                    objectName: "confirmApprove"
                    text: qsTr("auto.approve")
                    highlighted: true
                    onClicked: {
                        approveDialog.close()
                        ctl.approve(approveDialog.billId)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
