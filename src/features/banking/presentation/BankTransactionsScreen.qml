import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One bank account's movements, newest date first, under a header with the account's
// live balance and the button that enters a movement. The detail pane of the banking
// hub, which hands over the account's row.
Item {
    id: root
    property var account: ({})
    readonly property bool compact: width < 1000
    readonly property var live: ctl.account
    // A full page for this account (the statement import, the match screen): the hub
    // pushes it on the shell's stack.
    signal openPage(string file, var properties)

    BankTransactionsController {
        id: ctl
        account: root.account
        onNotice: (text, kind) => snack.show(text, kind)
    }

    component HeaderAction: Item {
        id: action
        property string icon
        property string label
        property string tip
        signal triggered()
        implicitWidth: root.compact ? iconOnly.implicitWidth : full.implicitWidth
        implicitHeight: root.compact ? iconOnly.implicitHeight : full.implicitHeight
        ToolButton {
            id: iconOnly
            visible: root.compact
            contentItem: MaterialIcon { name: action.icon; size: 18; color: AppColors.primary }
            background: Rectangle { radius: 8; color: "transparent"; border.color: AppColors.border }
            ToolTip.visible: hovered
            ToolTip.text: action.tip
            onClicked: action.triggered()
        }
        IconTextButton {
            id: full
            visible: !root.compact
            outlined: true
            iconName: action.icon
            text: action.label
            ToolTip.visible: hovered
            ToolTip.text: action.tip
            onClicked: action.triggered()
        }
    }

    function openAddSheet() {
        txnSheet.reset()
        txnSheet.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "transactionsHeader"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            Layout.bottomMargin: 12
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.account.name || ""; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.account.subtitle || ""; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
            }
            Rectangle {
                objectName: "balanceBox"
                implicitWidth: balanceColumn.implicitWidth + 28
                implicitHeight: balanceColumn.implicitHeight + 16
                radius: 10
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                ColumnLayout {
                    id: balanceColumn
                    anchors.centerIn: parent
                    spacing: 0
                    Text { text: qsTr("auto.current_balance"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    Text { textFormat: Text.PlainText; objectName: "balanceText"; text: Fmt.money(ctl.balance); font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.primary }
                }
            }
            HeaderAction {
                objectName: "importAction"
                visible: ctl.canCreate
                icon: "upload_file"
                label: qsTr("bank_import.title")
                tip: qsTr("bank_import.import_tooltip")
                onTriggered: root.openPage("BankStatementImportScreen.qml", { account: root.live })
            }
            HeaderAction {
                objectName: "matchAction"
                icon: "fact_check"
                label: qsTr("bank_import.match_title")
                tip: qsTr("bank_import.match_tooltip")
                onTriggered: root.openPage("BankMatchScreen.qml", { account: root.live })
            }
            Button {
                objectName: "newTransaction"
                visible: ctl.canCreate
                highlighted: true
                text: "+  " + qsTr("auto.transaction")
                onClicked: root.openAddSheet()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            SkeletonList {
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 24 }
                visible: ctl.loading
                rowCount: 8
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.loadError.length > 0
                text: ctl.loadError
                color: AppColors.destructive
                font.pixelSize: AppTheme.bodySize
            }
            Text {
                objectName: "noTransactions"
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                text: qsTr("auto.there_are_no_transactions")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
            Flickable {
                id: scroller
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.bottomMargin: 24
                visible: !ctl.loading && ctl.count > 0
                contentWidth: table.width
                contentHeight: height
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                LedgerTable {
                    id: table
                    objectName: "transactionsTable"
                    width: Math.max(680, scroller.width)
                    height: scroller.height
                    minimumWidth: 680
                    rowCount: ctl.count
                    columns: [
                        { label: qsTr("auto.date"), flex: 2 },
                        { label: qsTr("auto.details"), flex: 4 },
                        { label: qsTr("auto.reference"), flex: 2 },
                        { label: qsTr("auto.earning"), flex: 2, align: "right" },
                        { label: qsTr("auto.withdrawal"), flex: 2, align: "right" },
                        { label: qsTr("auto.matched"), width: 90 }
                    ]
                    // One record per row, shared by its six cells.
                    rowData: (index) => ctl.count >= 0 ? ctl.row(index) : ({})
                    cellDelegate: Component {
                        Loader {
                            readonly property int column: parent ? parent.columnIndex : -1
                            readonly property var t: parent && parent.rowData ? parent.rowData : ({})
                            sourceComponent: column === 5 ? reconcileCell : column >= 3 ? amountCell : textCell
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var t: parent ? parent.t : ({})
            readonly property int column: parent ? parent.column : 0
            text: column === 0 ? (t.date || "") : column === 1 ? (t.description || "") : (t.reference || "")
            // A date is never cut: in a narrow pane it shrinks a little to fit its column.
            elide: column === 0 ? Text.ElideNone : Text.ElideRight
            fontSizeMode: column === 0 ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 10
            maximumLineCount: 1
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
    }
    Component {
        id: amountCell
        Text {
            textFormat: Text.PlainText
            readonly property var t: parent ? parent.t : ({})
            readonly property bool earning: (parent ? parent.column : 3) === 3
            // A row shows its credit or its debit, never both.
            text: earning ? (t.isCredit ? Fmt.money(t.credit) : "—") : (t.isCredit ? "—" : Fmt.money(t.debit || 0))
            horizontalAlignment: Text.AlignRight
            // Never cut: in the compact pane a large figure shrinks a little to fit.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            font.pixelSize: AppTheme.bodySize
            font.weight: Font.DemiBold
            color: earning ? AppColors.success : AppColors.destructive
        }
    }
    Component {
        id: reconcileCell
        Item {
            readonly property var t: parent ? parent.t : ({})
            readonly property bool busy: ctl.reconcilingRevision >= 0 && t.id !== undefined && ctl.reconciling(t.id)
            implicitHeight: 28
            BusyIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: parent.busy
                running: visible
                implicitWidth: 16
                implicitHeight: 16
            }
            LedgerAction {
                objectName: "reconcileAction"
                anchors.verticalCenter: parent.verticalCenter
                visible: ctl.canReconcile && !parent.busy
                icon: parent.t.reconciled ? "check_circle" : "radio_button_unchecked"
                tone: parent.t.reconciled ? AppColors.success : AppColors.mutedForeground
                tooltip: !parent.t.synced ? qsTr("bank_import.errors.not_synced")
                    : parent.t.reconciled ? qsTr("bank_import.unreconcile_tooltip") : qsTr("bank_import.reconcile_tooltip")
                onTapped: ctl.reconcile(parent.t.id)
            }
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !ctl.canReconcile && !!parent.t.reconciled
                name: "check_circle"
                size: 16
                color: AppColors.success
            }
        }
    }

    AddBankTxnSheet {
        id: txnSheet
        controller: ctl
    }

    SnackBarHost { id: snack }
}
