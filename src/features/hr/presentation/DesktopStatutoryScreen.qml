import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Income tax withheld at source and provident fund: what is still to be deposited (live,
// the last stored copy with its age, or unknown offline) and the deposits recorded.
Page {
    id: page
    objectName: "desktopStatutoryScreen"
    background: Rectangle { color: AppColors.canvas }

    StatutoryController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onDialogDone: depositDialog.close()
    }

    component BalanceCard: AppCard {
        id: card
        property string title: ""
        property real amount: 0
        property string note: ""
        ColumnLayout {
            width: parent.width
            spacing: 4
            Text { textFormat: Text.PlainText; text: card.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; text: ctl.balancesKnown ? Fmt.money(card.amount) : "\u2014"; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.warning }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: card.note; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            anchors.margins: 24
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 24
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Text { Layout.fillWidth: true; text: qsTr("auto.statutory_deposits_title"); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                ToolButton {
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.refresh")
                    contentItem: MaterialIcon { name: "refresh"; size: 22; color: AppColors.foreground }
                    onClicked: ctl.refresh()
                }
                IconTextButton {
                    objectName: "recordDeposit"
                    visible: ctl.canRecord
                    highlighted: true
                    iconName: "add"
                    text: qsTr("ui_hr.statutory.record")
                    onClicked: depositDialog.openFresh()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 16
                BalanceCard { Layout.fillWidth: true; Layout.preferredWidth: 1; title: qsTr("auto.tds_outstanding"); amount: ctl.balances.tds || 0; note: qsTr("ui_hr.statutory.tds_note") }
                BalanceCard { Layout.fillWidth: true; Layout.preferredWidth: 1; title: qsTr("ui_hr.statutory.pf_due"); amount: ctl.balances.pf || 0; note: qsTr("ui_hr.statutory.pf_note") }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "balanceSource"
                Layout.leftMargin: 24
                visible: text.length > 0
                text: ctl.sourceNote
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
            Text { Layout.leftMargin: 24; text: qsTr("ui_hr.statutory.history"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                SkeletonList { anchors.fill: parent; rowCount: 5; visible: !ctl.historyReady && ctl.historyError.length === 0 }
                ErrorRetry { anchors.centerIn: parent; visible: ctl.historyError.length > 0; title: qsTr("ui_hr.statutory.load_failed"); detail: ctl.historyError; onRetry: ctl.refresh() }
                EmptyState { anchors.centerIn: parent; visible: ctl.historyReady && ctl.history.length === 0; icon: "receipt_long"; message: qsTr("ui_hr.statutory.empty") }
                LedgerTable {
                    objectName: "depositTable"
                    anchors.fill: parent
                    visible: ctl.historyReady && ctl.history.length > 0
                    rowCount: ctl.history.length
                    columns: [{ label: qsTr("ui_hr.statutory.what"), flex: 3 }, { label: qsTr("ui_hr.statutory.date"), flex: 2 },
                              { label: qsTr("ui_hr.statutory.period"), flex: 2 }, { label: qsTr("ui_hr.statutory.challan_no"), flex: 2 },
                              { label: qsTr("ui_hr.statutory.paid_from"), flex: 2 }, { label: qsTr("ui_hr.statutory.amount"), flex: 2, align: "right" }]
                    // The type semi-bold, the challan number in a monospace font, the amount bold.
                    cellDelegate: Component {
                        Text {
                            textFormat: Text.PlainText
                            readonly property var r: parent && parent.rowIndex >= 0 && parent.rowIndex < ctl.history.length ? ctl.history[parent.rowIndex] : ({})
                            readonly property int column: parent ? parent.columnIndex : 0
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: column === 5 ? Text.AlignRight : Text.AlignLeft
                            font.pixelSize: AppTheme.tableDataTextSize
                            font.weight: column === 0 ? Font.DemiBold : column === 5 ? Font.Bold : Font.Normal
                            font.family: column === 3 ? "monospace" : Qt.application.font.family
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: AppColors.foreground
                            text: column === 0 ? (r.typeLabel || "") : column === 1 ? (r.date || "") : column === 2 ? (r.period || "")
                                : column === 3 ? (r.challan || "") : column === 4 ? (r.method || "") : Fmt.money(r.amount || 0)
                        }
                    }
                }
            }
        }
    }

    DatePickerDialog { id: depositDate; minimumDate: new Date(2020, 0, 1); maximumDate: Fmt.today(); onPicked: (d) => depositDialog.date = d }

    TitledDialog {
        id: depositDialog
        objectName: "depositDialog"
        property string type: "tds"
        property string method: "bank_transfer"
        property date date: Fmt.today()
        property var handed: ({ tds: 0, pf: 0 })
        readonly property bool amountOk: HrPayText.typedAmount(depAmount.text) >= 1
        function openFresh() {
            handed = { tds: ctl.balances.tds || 0, pf: ctl.balances.pf || 0 }
            type = "tds"; method = "bank_transfer"; date = Fmt.today()
            typeBox.currentIndex = 0; methodBox.currentIndex = 0
            depAmount.text = ""; depChallan.text = ""; depPeriod.text = ""; depNotes.text = ""
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 520
        title: qsTr("ui_hr.statutory.sheet_title")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 480
            spacing: 8
            Label { text: qsTr("ui_hr.statutory.what") }
            ComboBox { font.pixelSize: AppTheme.fieldSize;
                id: typeBox
                Layout.fillWidth: true
                model: [{ code: "tds", label: ctl.typeLabel("tds") }, { code: "pf", label: ctl.typeLabel("pf") }]
                textRole: "label"
                valueRole: "code"
                onActivated: depositDialog.type = currentValue
            }
            Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.outstanding_deposit_limit_note"), { amount: Fmt.money(depositDialog.type === "pf" ? depositDialog.handed.pf : depositDialog.handed.tds) }); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            RowLayout {
                Layout.fillWidth: true
                TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: depAmount; objectName: "depositAmount"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.statutory.amount"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(depAmount) }
                Button { Layout.fillWidth: true; flat: true; text: qsTr("ui_hr.statutory.date") + ": " + Fmt.date(depositDialog.date); onClicked: { depositDate.selectedDate = depositDialog.date; depositDate.open() } }
            }
            Text { textFormat: Text.PlainText; visible: HrPayText.typedAmountError(depAmount.text).length > 0; text: HrPayText.typedAmountError(depAmount.text); font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
            Text {
                Layout.fillWidth: true
                visible: !ctl.busy && HrPayText.heldWrite("hr.statutory.deposit:" + (depositDialog.type || "tds"))
                wrapMode: Text.Wrap
                text: qsTr("ui_hr.payroll.in_doubt")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.warning
            }
            RowLayout {
                Layout.fillWidth: true
                TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.name; id: depChallan; Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.alignment: Qt.AlignTop; placeholderText: qsTr("ui_hr.statutory.challan_no") }
                // The period's label on the field, its example under it.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.name; id: depPeriod; objectName: "depositPeriod"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.statutory.period") }
                    Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.statutory.period_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                }
            }
            Label { text: qsTr("ui_hr.statutory.paid_from") }
            ComboBox { font.pixelSize: AppTheme.fieldSize; id: methodBox; Layout.fillWidth: true; model: HrPayText.methods("statutory"); textRole: "label"; valueRole: "code"; onActivated: depositDialog.method = currentValue }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.note; id: depNotes; Layout.fillWidth: true; placeholderText: qsTr("auto.notes") }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: accNote.implicitHeight + 20
                radius: 8
                color: Qt.alpha(AppColors.primary, 0.08)
                Text { id: accNote; anchors.fill: parent; anchors.margins: 10; wrapMode: Text.Wrap; text: qsTr("auto.deposit_accounting_note"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; enabled: !ctl.busy; onClicked: depositDialog.close() }
            Button {
                objectName: "depositConfirm"
                highlighted: true
                enabled: !ctl.busy && depositDialog.amountOk
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("ui_hr.statutory.record")
                onClicked: ctl.deposit(depositDialog.type, depAmount.text, depositDialog.date, depChallan.text, depPeriod.text, depositDialog.method, depNotes.text)
            }
        }
    }
}
