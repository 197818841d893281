import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One bike sale: its summary and, for an instalment sale, the schedule with a payment
// button on every instalment not yet paid. Everything is read again after each change
// of the sales table, so a payment shows at once.
Page {
    id: page
    objectName: "saleDetail"
    property int saleId: 0
    background: Rectangle { color: AppColors.canvas }

    SaleDetailController {
        id: ctl
        saleId: page.saleId
        onNotice: (text, kind) => snack.show(text, kind)
        onPaid: (applied, requested) => {
            const shown = payDialog.opened
            payDialog.close()
            if (!shown)
                return // dismissed while it ran: the screen follows through its watch
            // Told when less than typed was taken, by more than the half paisa a rest
            // taken whole leaves (1.005 for a typed 1.01, which the binary difference
            // puts a hair past it); judged on the figures, not on their shown form,
            // which in whole-taka mode would hide a cut of up to half a taka.
            if (applied < requested - 0.005 - 1e-9)
                Snacks.show(I18n.fill(qsTr("auto.only_this_much_taken"), { amount: Fmt.money(applied) }), "default")
            if (page.StackView.view)
                page.StackView.view.replace(Qt.resolvedUrl("SaleDetailScreen.qml"), { saleId: page.saleId })
        }
        onPayFailed: (message) => payDialog.failure = message
    }
    readonly property var s: ctl.sale
    function tone(row) {
        if (row.settled) return AppColors.success
        if (row.status === "partial") return AppColors.warning
        if (row.dueDate < Fmt.today()) return AppColors.destructive
        return AppColors.mutedForeground
    }
    // The payment dialog of the instalment at this place of the schedule.
    function openPayment(index) { payDialog.openFor(ctl.schedule[index]) }
    function dayText(d) { return Fmt.date(d) }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.sales_details"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        }
    }

    component Line: RowLayout {
        property string label: ""
        property string value: ""
        property bool strong: false
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.label; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
        Text { textFormat: Text.PlainText; text: parent.value; font.pixelSize: AppTheme.bodySize; font.bold: parent.strong; color: parent.tone }
    }

    BusyIndicator { anchors.centerIn: parent; visible: !ctl.found; running: visible }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1100
        visible: ctl.found
        RowLayout {
            anchors.fill: parent
            spacing: 20
            AppCard {
                objectName: "summaryCard"
                Layout.preferredWidth: 380
                Layout.alignment: Qt.AlignTop
                padding: 18
                implicitHeight: summary.implicitHeight + 36
                ColumnLayout {
                    id: summary
                    anchors.fill: parent
                    spacing: 8
                    RowLayout {
                        spacing: 10
                        MaterialIcon { name: "two_wheeler"; size: 32; color: AppColors.primary }
                        ColumnLayout {
                            spacing: 0
                            Text { textFormat: Text.PlainText; text: page.s.bikeName || ""; font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; text: page.s.saleNumber || ""; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                    Line { visible: !!page.s.engineNumber; label: qsTr("ui_showroom.engine_no"); value: page.s.engineNumber || "" }
                    Line { visible: !!page.s.chassisNumber; label: qsTr("ui_showroom.chassis_no"); value: page.s.chassisNumber || "" }
                    Line { visible: !!page.s.bikeColor; label: qsTr("ui_showroom.color"); value: page.s.bikeColor || "" }
                    Line { label: qsTr("ui_showroom.bike_price_short"); value: Fmt.money(page.s.bikePrice || 0) }
                    Line { label: qsTr("ui_showroom.down_payment"); value: Fmt.money(page.s.downPayment || 0) }
                    Line {
                        visible: page.s.paymentType === "installment"
                        label: qsTr("ui_showroom.monthly_emi")
                        value: I18n.fill(qsTr("ui_showroom.emi_times_months"), { amount: Fmt.money(page.s.emiAmount || 0), durationMonths: Fmt.count(page.s.months || 0) })
                    }
                    Line { visible: page.s.paymentType === "installment"; label: qsTr("ui_showroom.total_interest"); value: Fmt.money(page.s.totalInterest || 0) }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                    Line { label: qsTr("ui_showroom.total_payable"); value: Fmt.money(page.s.totalPayable || 0); strong: true }
                    Line { label: qsTr("ui_showroom.collected"); value: Fmt.money(page.s.totalCollected || 0); tone: AppColors.success }
                    Line { objectName: "dueLine"; label: qsTr("ui_showroom.due"); value: Fmt.money(page.s.totalDue || 0); strong: true; tone: AppColors.destructive }
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignCenter
                visible: page.s.paymentType !== "installment"
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("auto.cash_1")
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.mutedForeground
            }

            AppCard {
                objectName: "schedulePanel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.s.paymentType === "installment"
                padding: 18
                ColumnLayout {
                    anchors.fill: parent
                    spacing: 8
                    Text { text: qsTr("auto.schedule_of_installments"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.scheduleLoading; running: visible }
                    Text {
                        Layout.fillWidth: true
                        visible: !ctl.scheduleLoading && ctl.schedule.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("auto.there_are_no_installments")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                    ListView {
                        id: rows
                        objectName: "scheduleRows"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: ctl.schedule
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: Item {
                            id: rowItem
                            required property var modelData
                            readonly property color tone: page.tone(modelData)
                            width: rows.width
                            height: 52
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                            RowLayout {
                                anchors.fill: parent
                                anchors.rightMargin: 8
                                spacing: 12
                                Rectangle {
                                    width: 32; height: 32; radius: 16
                                    color: Qt.alpha(rowItem.tone, 0.14)
                                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: Fmt.count(rowItem.modelData.number); font.bold: true; font.pixelSize: AppTheme.captionSize; color: AppTheme.readable(rowItem.tone, Qt.tint(AppColors.card, parent.color)) }
                                }
                                Text { textFormat: Text.PlainText; Layout.preferredWidth: 140; text: Fmt.money(rowItem.modelData.amount); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.dayText(rowItem.modelData.dueDate); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                                StatusBadge { visible: rowItem.modelData.settled; label: qsTr("ui_showroom.paid"); tone: rowItem.tone }
                                Button {
                                    objectName: "payButton"
                                    visible: !rowItem.modelData.settled && ctl.canCollect
                                    flat: true
                                    text: qsTr("auto.payment")
                                    onClicked: payDialog.openFor(rowItem.modelData)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: payDialog
        objectName: "payDialog"
        property var row: ({})
        property real owed: 0
        property string failure: ""
        function openFor(r) {
            row = r
            owed = r.amount - r.paidAmount
            failure = ""
            // The amount owed itself, to the paisa: a whole-taka figure confirmed unchanged
            // would leave paisa owing that the next dialog shows as 0.
            amountField.text = r.owedText
            open()
            amountField.forceActiveFocus()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 96 : 420)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: I18n.fill(qsTr("auto.installment_payment_no"), { no: Fmt.count(row.number || 0) })
        ColumnLayout {
            width: parent.width
            spacing: 8
            TextField {
        maximumLength: 120
                id: amountField
                onTextChanged: Fmt.showTypedDigits(amountField)
                objectName: "payAmount"
                Layout.fillWidth: true
                enabled: !ctl.busy
                placeholderText: qsTr("auto.amount_money")
                leftPadding: 28
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font.pixelSize: AppTheme.fieldSize
                Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
            }
            Text {
                textFormat: Text.PlainText
                text: I18n.fill(qsTr("auto.this_installment_owes"), { amount: Fmt.money(payDialog.owed) })
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            Text {
                textFormat: Text.PlainText
                objectName: "payFailure"
                Layout.fillWidth: true
                visible: payDialog.failure.length > 0
                text: payDialog.failure
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.captionSize
                color: AppColors.destructive
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; enabled: !ctl.busy; onClicked: payDialog.close() }
            Button {
                objectName: "payConfirm"
                text: qsTr("auto.payment")
                highlighted: true
                enabled: !ctl.busy
                onClicked: { payDialog.failure = ""; ctl.pay(payDialog.row.id, amountField.text) }
            }
        }
    }

    SnackBarHost { id: snack }
}
