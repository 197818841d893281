import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Workers paid by the day, week or hour: each with the balance of the wage ledger, the
// chosen worker's ledger (from the local mirror), accrual from attendance and payout.
Page {
    id: page
    objectName: "desktopWageBalanceScreen"
    background: Rectangle { color: AppColors.canvas }

    WageBalanceController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onDialogDone: (dialog) => { if (dialog === "accrue") accrueDialog.close(); else withdrawDialog.close() }
    }

    function signedColor(v) { return HrPayText.inAdvance(v) ? AppColors.destructive : AppColors.success }

    component MiniTotal: AppCard {
        id: mini
        property string label: ""
        property real amount: 0
        property color tone: AppColors.success
        ColumnLayout {
            width: parent.width
            spacing: 2
            // The figure is the same after a switch of language; its digits are drawn again.
            Text { textFormat: Text.PlainText; text: Fmt.money(mini.amount) + StatusLabel.redraw; font.pixelSize: AppTheme.titleSize; font.bold: true; color: mini.tone }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: mini.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            Rectangle {
                Layout.preferredWidth: 360
                Layout.fillHeight: true
                color: AppColors.card
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        Text { Layout.fillWidth: true; text: qsTr("ui_hr.hub.wage_ledger"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                        ToolButton {
                            objectName: "accrueButton"
                            visible: ctl.canPay
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.accrue_from_attendance")
                            contentItem: MaterialIcon { name: "calculate"; size: 22; color: AppColors.primary }
                            onClicked: accrueDialog.openFresh()
                        }
                    }
                    TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.name;
                        objectName: "wageSearch"
                        Layout.fillWidth: true
                        placeholderText: qsTr("auto.search_1")
                        leftPadding: 32
                        onTextChanged: ctl.search = text
                        MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 4; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppColors.mutedForeground }
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        SkeletonList { anchors.fill: parent; rowCount: 6; visible: ctl.state === "loading" }
                        ErrorRetry {
                            anchors.centerIn: parent
                            width: parent.width
                            visible: ctl.state === "error"
                            title: qsTr("ui_hr.wage_ledger.load_failed")
                            detail: ctl.loadError
                            onRetry: ctl.retry()
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: ctl.state === "ready" && ctl.workers.length === 0
                            text: ctl.anyWorkers ? qsTr("auto.no_staff") : qsTr("ui_hr.wage_balance.empty")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                        ListView {
                            id: workerList
                            objectName: "workerList"
                            anchors.fill: parent
                            clip: true
                            spacing: 4
                            visible: ctl.state === "ready" && ctl.workers.length > 0
                            model: ctl.workers
                            header: Item {
                                width: workerList.width
                                height: totals.implicitHeight + 8
                                RowLayout {
                                    id: totals
                                    width: parent.width
                                    spacing: 8
                                    MiniTotal { Layout.fillWidth: true; Layout.preferredWidth: 1; label: qsTr("auto.total_due_to_employees"); amount: ctl.totalOwed; tone: AppColors.success }
                                    MiniTotal { Layout.fillWidth: true; Layout.preferredWidth: 1; label: qsTr("auto.total_advance_to_employees"); amount: ctl.totalAdvance; tone: AppColors.destructive }
                                }
                            }
                            delegate: ItemDelegate {
                                id: tile
                                required property var modelData
                                width: workerList.width
                                height: 56
                                background: Rectangle { color: tile.modelData.employeeId === ctl.selectedId ? Qt.alpha(AppColors.primary, 0.08) : "transparent"; radius: 8 }
                                onClicked: ctl.select(tile.modelData.employeeId)
                                contentItem: RowLayout {
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: tile.modelData.name; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; text: tile.modelData.employeeNumber + " \u00B7 " + HrPayText.payTypeLabel(tile.modelData.payType) + StatusLabel.redraw; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                    Text { textFormat: Text.PlainText; text: HrPayText.signedMoney(tile.modelData.balance) + StatusLabel.redraw; font.pixelSize: AppTheme.bodySize; font.bold: true; color: page.signedColor(tile.modelData.balance) }
                                }
                            }
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property var worker: ctl.selected
                Text {
                    anchors.centerIn: parent
                    visible: ctl.state === "ready" && parent.worker.employeeId === undefined
                    text: qsTr("auto.select_an_item_to_view_details")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
                WageDetailPane {
                    objectName: "wageDetail"
                    anchors.fill: parent
                    visible: parent.worker.employeeId !== undefined
                    worker: parent.worker
                    canPay: ctl.canPay
                    resolving: ctl.resolving
                    ledger: ctl.ledger
                    ledgerBalance: ctl.ledgerBalance
                    onPayRequested: withdrawDialog.openFor(ctl.selected)
                }
            }
        }
    }

    DatePickerDialog { id: datePicker; property var target: null; minimumDate: new Date(2020, 0, 1); maximumDate: Fmt.today(); onPicked: (d) => { if (target) target.value = d } }

    TitledDialog {
        id: accrueDialog
        objectName: "accrueDialog"
        property date fromDate: Fmt.today()
        property date toDate: Fmt.today()
        function openFresh() {
            const now = Fmt.today()
            fromDate = new Date(now.getTime() - 518400000)
            toDate = now
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 460
        title: qsTr("auto.accrue_from_attendance")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        QtObject { id: fromHolder; property date value: accrueDialog.fromDate; onValueChanged: accrueDialog.fromDate = value }
        QtObject { id: toHolder; property date value: accrueDialog.toDate; onValueChanged: accrueDialog.toDate = value }
        ColumnLayout {
            width: 420
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Button { Layout.fillWidth: true; flat: true; text: qsTr("auto.start_date") + ": " + Fmt.date(accrueDialog.fromDate); onClicked: { datePicker.target = fromHolder; datePicker.selectedDate = accrueDialog.fromDate; datePicker.open() } }
                Button { Layout.fillWidth: true; flat: true; text: qsTr("auto.end_date") + ": " + Fmt.date(accrueDialog.toDate); onClicked: { datePicker.target = toHolder; datePicker.selectedDate = accrueDialog.toDate; datePicker.open() } }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: hint.implicitHeight + 20
                radius: 8
                color: Qt.alpha(AppColors.primary, 0.08)
                Text { id: hint; anchors.fill: parent; anchors.margins: 10; wrapMode: Text.Wrap; text: qsTr("ui_hr.wage_balance.idempotent_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; enabled: !ctl.busy; onClicked: accrueDialog.close() }
            Button {
                objectName: "accrueConfirm"
                highlighted: true
                enabled: !ctl.busy
                // While the call runs, a small white ring in place of the label.
                text: ctl.busy ? "" : qsTr("auto.calculate_accrual")
                onClicked: ctl.accrue(accrueDialog.fromDate, accrueDialog.toDate)
                BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: ctl.busy; visible: running; Material.accent: "white" }
            }
        }
    }

    TitledDialog {
        id: withdrawDialog
        objectName: "withdrawDialog"
        property var worker: ({})
        property string method: "cash"
        readonly property var split: ctl.preview(amountField.text, worker.balance || 0)
        readonly property bool amountOk: held.amount !== undefined || HrPayText.typedAmount(amountField.text) >= 1
        // A payout in doubt is what Pay sends again: the form shows it and takes no changes
        // until the server has settled it (read again when a call ends).
        readonly property var held: (ctl.busy, worker.employeeId !== undefined) ? ctl.heldPayout(worker.employeeId) : ({})
        readonly property bool locked: held.amount !== undefined
        function showHeld() {
            if (!locked)
                return
            amountField.text = Fmt.amount(held.amount)
            notesField.text = held.notes
            method = held.paymentMethod
            methodBox.currentIndex = Math.max(0, methodBox.indexOfValue(held.paymentMethod))
        }
        onLockedChanged: showHeld()
        function openFor(w) { worker = w; method = "cash"; amountField.text = ""; notesField.text = ""; methodBox.currentIndex = 0; showHeld(); open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 460
        title: I18n.fill(qsTr("ui_hr.wage_ledger.pay_title"), { name: withdrawDialog.worker.name || "" })
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        onOpened: amountField.forceActiveFocus()
        ColumnLayout {
            width: 420
            spacing: 8
            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: HrPayText.signedMoney(withdrawDialog.worker.balance || 0); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: page.signedColor(withdrawDialog.worker.balance || 0) }
            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: !HrPayText.inAdvance(withdrawDialog.worker.balance || 0) ? qsTr("auto.current_balance") : qsTr("ui_hr.wage_ledger.already_advanced"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: amountField; objectName: "payoutAmount"; readOnly: withdrawDialog.locked; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.wage_ledger.amount"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(amountField) }
            Text { textFormat: Text.PlainText; visible: HrPayText.typedAmountError(amountField.text).length > 0; text: HrPayText.typedAmountError(amountField.text); font.pixelSize: AppTheme.smallSize; color: AppColors.destructive }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; visible: withdrawDialog.split.asAdvance > 0; text: I18n.fill(qsTr("ui_hr.wage_ledger.over_balance"), { amount: Fmt.money(withdrawDialog.split.asAdvance) }); font.pixelSize: AppTheme.smallSize; color: AppColors.warning }
            Label { text: qsTr("auto.payment_source") }
            ComboBox { font.pixelSize: AppTheme.fieldSize; id: methodBox; objectName: "payoutMethod"; enabled: !withdrawDialog.locked; Layout.fillWidth: true; model: HrPayText.methods("wage"); textRole: "label"; valueRole: "code"; onActivated: withdrawDialog.method = currentValue }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.note; id: notesField; objectName: "payoutNotes"; readOnly: withdrawDialog.locked; Layout.fillWidth: true; placeholderText: qsTr("auto.notes") }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                objectName: "payoutInDoubt"
                // Read again when a call ends (a failed one may have left the payout in doubt).
                visible: !ctl.busy && withdrawDialog.locked
                text: qsTr("ui_hr.payroll.in_doubt") + " " + qsTr("ui_hr.wage_ledger.payout_locked")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.warning
            }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.wage_ledger.needs_internet"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; enabled: !ctl.busy; onClicked: withdrawDialog.close() }
            Button {
                objectName: "payoutConfirm"
                highlighted: true
                enabled: !ctl.busy && withdrawDialog.amountOk
                text: ctl.busy ? "" : qsTr("ui_hr.wage_ledger.pay")
                onClicked: ctl.withdraw(withdrawDialog.worker.employeeId, amountField.text, withdrawDialog.method, notesField.text)
                BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: ctl.busy; visible: running; Material.accent: "white" }
            }
        }
    }
}
