import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The loans the business has taken, active ones first, with the total still owed. A loan
// is deleted only after the question is answered yes.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LoanListController {
        id: ctl
        objectName: "loanListController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function askDelete(row) {
        confirm.loanId = row.id
        ctl.pickForDelete(row.id)
        confirm.summary = row.lender + " — " + Fmt.money(row.principal)
        confirm.open()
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
                        text: qsTr("auto.loan")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newLoan"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_loan")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateLoanScreen.qml"))
                    }
                }
                Rectangle {
                    objectName: "outstandingBanner"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: banner.implicitHeight + 32
                    radius: AppTheme.cardRadius
                    color: Qt.alpha(AppColors.primary, 0.08)
                    border.color: Qt.alpha(AppColors.primary, 0.25)
                    RowLayout {
                        id: banner
                        anchors.fill: parent
                        anchors.margins: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text { text: qsTr("auto.total_outstanding_loan"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "outstandingTotal"
                                text: Fmt.money(ctl.outstanding)
                                font.pixelSize: AppTheme.headlineSize
                                font.bold: true
                                color: AppColors.primary
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: I18n.fill(qsTr("auto.active_loans_count"), { count: Fmt.localiseDigits(String(ctl.activeCount)) })
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.foreground
                        }
                    }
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
                    icon: "request_quote"
                    message: qsTr("auto.no_loan_found")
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
                        objectName: "loanTable"
                        width: Math.max(900, parent.parent.width)
                        minimumWidth: 900
                        boundedHeight: false
                        rowCount: ctl.count
                        rowData: (index) => ctl.count >= 0 ? ctl.row(index) : ({})
                        columns: [
                            { label: qsTr("auto.lender_name"), flex: 3 },
                            { label: qsTr("auto.loan_type"), flex: 2 },
                            { label: qsTr("auto.interest_rate_percent"), flex: 2, align: "right" },
                            { label: qsTr("auto.tenure_months"), flex: 2, align: "right" },
                            { label: qsTr("ui_banking.outstanding"), flex: 2, align: "right" },
                            { label: qsTr("ui_banking.status"), flex: 2 },
                            { label: "", width: 48 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var l: parent && parent.rowData ? parent.rowData : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                implicitWidth: 40
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column <= 4
                                    horizontalAlignment: cell.column >= 2 ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: cell.column === 4 ? Font.DemiBold : Font.Normal
                                    color: AppColors.foreground
                                    text: cell.column === 0 ? (cell.l.lender || "") : cell.column === 1 ? (cell.l.typeLabel || "")
                                        : cell.column === 2 ? (cell.l.rateText || "") : cell.column === 3 ? (cell.l.tenure || "")
                                        : Fmt.money(cell.l.outstanding || 0)
                                }
                                Rectangle {
                                    readonly property color tone: cell.l.active ? AppColors.primary : AppColors.success
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 5
                                    width: chip.implicitWidth + 14
                                    height: chip.implicitHeight + 6
                                    radius: AppTheme.chipRadius
                                    color: Qt.alpha(tone, 0.12)
                                    Text {
                                        textFormat: Text.PlainText
                                        id: chip
                                        anchors.centerIn: parent
                                        text: cell.l.active ? qsTr("auto.ongoing") : qsTr("auto.paid_off")
                                        font.pixelSize: AppTheme.captionSize
                                        font.bold: true
                                        color: AppTheme.readable(parent.tone, Qt.tint(AppColors.card, parent.color))
                                    }
                                }
                                LedgerAction {
                                    objectName: "deleteLoan"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 6 && ctl.canManage
                                    icon: "delete"
                                    label: qsTr("auto.delete")
                                    tone: AppColors.destructive
                                    onTapped: page.askDelete(cell.l)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "deleteLoanDialog"
        property var loanId: 0
        property string summary: ""
        title: qsTr("auto.delete_loan_confirm")
        anchors.centerIn: parent
        modal: true
        width: 420
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: confirm.summary
            wrapMode: Text.WordWrap
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.no"); flat: true; onClicked: confirm.close() }
            Button {
                objectName: "confirmDelete"
                text: qsTr("auto.delete")
                flat: true
                Material.foreground: AppColors.destructive
                onClicked: { const id = confirm.loanId; confirm.close(); ctl.remove(id) }
            }
        }
    }

    SnackBarHost { id: snack }
}
