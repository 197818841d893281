import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The payroll periods the server keeps, the selected one's detail beside them, and the
// payroll writes. Generate, bonus, pay and reverse keep their dialog open and busy until
// the server answered (a second press cannot post twice); they and the other period
// actions show only to holders of "hr.payroll.run".
Page {
    id: page
    objectName: "desktopPayrollScreen"
    background: Rectangle { color: AppColors.canvas }

    PayrollController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onDialogDone: (dialog) => {
            if (dialog === "generate") generateDialog.close()
            else if (dialog === "bonus") bonusDialog.close()
            else if (dialog === "pay") payDialog.close()
            else if (dialog === "reverse") reverseDialog.close()
            else if (dialog === "item") itemDialog.close()
            else if (dialog === "delete") deleteDialog.close()
        }
    }

    function toneColor(tone) {
        return tone === "success" ? AppColors.success : tone === "warning" ? AppColors.warning
             : tone === "destructive" ? AppColors.destructive : tone === "primary" ? AppColors.primary : AppColors.mutedForeground
    }
    function statusColor(s) { return toneColor(HrPayText.periodStatusTone(s)) }
    function periodTitle(p) { return HrPayText.monthName(p.month) + " " + Fmt.localiseDigits(String(p.year)) }
    function openPayslip(item) {
        const spec = AppMenu.resolveType("PayslipScreen", item.employeeName, item.employeeName,
                                         { periodId: ctl.selectedId, employeeId: item.employeeId, employeeName: item.employeeName })
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    // A period action of the pane: approve and pay filled; reverse and delete outlined in
    // the destructive colour. It acts on the id of the period the pane shows.
    component PeriodAction: IconTextButton {
        required property string kind
        objectName: "action_" + kind
        visible: ctl.actions.indexOf(kind) >= 0
        enabled: !ctl.busy
        highlighted: kind === "approve" || kind === "pay"
        outlined: !highlighted
        tone: AppColors.destructive
        onClicked: {
            const id = ctl.selected.id
            if (kind === "approve") ctl.approve(id)
            else if (kind === "pay") payDialog.openFor(ctl.selected)
            else if (kind === "reverse") reverseDialog.openFor(ctl.selected)
            else deleteDialog.openFor(ctl.selected)
        }
    }
    // A figure of the totals card: the amount in bold over its label; the three spread evenly.
    component PeriodStat: ColumnLayout {
        id: stat
        property string label: ""
        property real amount: 0
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: Fmt.money(stat.amount); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: stat.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0

            // The period list.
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
                        Text { Layout.fillWidth: true; text: qsTr("ui_hr.hub.payroll"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                        ToolButton {
                            objectName: "bonusRunButton"
                            visible: ctl.canRun
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_hr.payroll.bonus_run")
                            contentItem: MaterialIcon { name: "card_giftcard"; size: 22; color: AppColors.primary }
                            onClicked: bonusDialog.openFresh()
                        }
                    }
                    IconTextButton {
                        objectName: "generateButton"
                        Layout.fillWidth: true
                        visible: ctl.canRun
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.salary_preparation")
                        onClicked: generateDialog.openFresh()
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        SkeletonList { anchors.fill: parent; rowCount: 6; leading: true; visible: ctl.listState === "loading" }
                        Column {
                            anchors.centerIn: parent
                            width: parent.width
                            spacing: 8
                            visible: ctl.listState === "error" || (ctl.listState === "ready" && ctl.periods.length === 0)
                            MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: ctl.listState === "error" ? "cloud_off" : "payments"; size: 40; color: AppColors.mutedForeground }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                text: ctl.listState === "error" ? ctl.listError : qsTr("auto.there_is_no_pay_period")
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.mutedForeground
                            }
                        }
                        ListView {
                            id: periodList
                            objectName: "periodList"
                            anchors.fill: parent
                            clip: true
                            visible: ctl.listState === "ready" && ctl.periods.length > 0
                            model: ctl.periods
                            delegate: ItemDelegate {
                                id: periodRow
                                required property var modelData
                                width: periodList.width
                                height: 60
                                background: Rectangle { color: periodRow.modelData.id === ctl.selectedId ? Qt.alpha(AppColors.primary, 0.08) : "transparent"; radius: 8 }
                                onClicked: ctl.select(periodRow.modelData.id)
                                contentItem: RowLayout {
                                    spacing: 8
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: page.periodTitle(periodRow.modelData); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: I18n.fill(qsTr("ui_hr.payroll.net_amount"), { amount: Fmt.money(periodRow.modelData.totalNet) }); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                    Rectangle {
                                        implicitWidth: chip.implicitWidth + 16
                                        implicitHeight: 24
                                        radius: 12
                                        color: Qt.alpha(page.statusColor(periodRow.modelData.status), 0.15)
                                        Text { textFormat: Text.PlainText; id: chip; anchors.centerIn: parent; text: HrPayText.periodStatusLabel(periodRow.modelData.status); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.readable(page.statusColor(periodRow.modelData.status), Qt.tint(AppColors.card, parent.color)) }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The detail pane of the selected period.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Text {
                    anchors.centerIn: parent
                    visible: ctl.listState === "ready" && ctl.selected.id === undefined
                    text: qsTr("auto.select_an_item_to_view_details")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
                ColumnLayout {
                    id: pane
                    objectName: "periodDetail"
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 16
                    visible: ctl.selected.id !== undefined
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Text { textFormat: Text.PlainText; text: ctl.selected.id !== undefined ? page.periodTitle(ctl.selected) : ""; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                        Rectangle {
                            implicitWidth: paneChip.implicitWidth + 16
                            implicitHeight: 26
                            radius: 13
                            color: Qt.alpha(page.statusColor(ctl.selected.status || ""), 0.15)
                            Text { textFormat: Text.PlainText; id: paneChip; anchors.centerIn: parent; text: HrPayText.periodStatusLabel(ctl.selected.status || ""); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.readable(page.statusColor(ctl.selected.status || ""), Qt.tint(AppColors.card, parent.color)) }
                        }
                        Item { Layout.fillWidth: true }
                        // The four buttons stand in the layout for good, each shown when the
                        // period offers it: a layout whose items are replaced on every change of
                        // the period list can be left holding a deleted one (Qt 6.4).
                        PeriodAction { kind: "approve"; text: qsTr("ui_hr.payroll.approve") }
                        PeriodAction { kind: "pay"; text: qsTr("auto.make_payment") }
                        PeriodAction { kind: "reverse"; text: qsTr("auto.reverse") }
                        PeriodAction { kind: "delete"; text: qsTr("ui_hr.common.delete") }
                    }
                    Text {
                        visible: ctl.selected.status === "approved"
                        text: qsTr("ui_hr.payroll.approved_hint")
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                    AppCard {
                        Layout.fillWidth: true
                        RowLayout {
                            width: parent.width
                            PeriodStat { label: qsTr("auto.gross"); amount: ctl.selected.totalGross || 0 }
                            PeriodStat { label: qsTr("ui_hr.payslip.deductions"); amount: ctl.selected.totalDeductions || 0 }
                            PeriodStat { label: qsTr("ui_hr.payroll.net"); amount: ctl.selected.totalNet || 0 }
                        }
                    }
                    Text { text: qsTr("auto.items"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        clip: true
                        SkeletonList { anchors.fill: parent; rowCount: 6; visible: ctl.detailState === "loading" }
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            visible: ctl.detailState === "error" || (ctl.detailState === "ready" && ctl.items.length === 0)
                            text: ctl.detailState === "error" ? ctl.detailError : qsTr("auto.no_data")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                        ListView {
                            id: lines
                            objectName: "payrollLines"
                            anchors.fill: parent
                            anchors.margins: 1
                            visible: ctl.detailState === "ready"
                            model: ctl.items
                            delegate: ItemDelegate {
                                id: line
                                required property var modelData
                                width: lines.width
                                height: 52
                                onClicked: page.openPayslip(line.modelData)
                                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                                contentItem: RowLayout {
                                    spacing: 8
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: line.modelData.employeeName; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    ToolButton {
                                        objectName: "correctLine"
                                        visible: ctl.canCorrect
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("auto.correction")
                                        contentItem: MaterialIcon { name: "edit"; size: 18; color: AppColors.mutedForeground }
                                        onClicked: itemDialog.openFor(ctl.selectedId, line.modelData)
                                    }
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 90; horizontalAlignment: Text.AlignRight; text: Fmt.money(line.modelData.netSalary); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    MaterialIcon { name: "chevron_right"; size: 18; color: AppColors.mutedForeground }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: generateDialog
        objectName: "generateDialog"
        property int month: 1
        property int year: 2026
        // The drop-downs are set with the values, as a choice made before replaced their
        // bindings: what they show is what is sent.
        function openFresh() {
            const now = Fmt.today()
            month = now.getMonth() + 1
            year = now.getFullYear()
            monthBox.currentIndex = month - 1
            yearBox.currentIndex = Math.max(0, yearBox.model.indexOf(year))
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        title: qsTr("auto.salary_preparation")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 360
            spacing: 12
            Label { text: qsTr("ui_hr.payroll.month") }
            ComboBox { font.pixelSize: AppTheme.fieldSize;
                id: monthBox
                objectName: "generateMonth"
                Layout.fillWidth: true
                model: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
                displayText: HrPayText.monthName(generateDialog.month)
                delegate: ItemDelegate { required property int modelData; width: parent ? parent.width : 200; text: HrPayText.monthName(modelData) }
                currentIndex: generateDialog.month - 1
                onActivated: (i) => generateDialog.month = i + 1
            }
            Label { text: qsTr("ui_hr.payroll.year") }
            ComboBox { font.pixelSize: AppTheme.fieldSize;
                id: yearBox
                objectName: "generateYear"
                Layout.fillWidth: true
                model: ctl.yearChoices()
                // The year stays a number; only its text is in the page's digits.
                displayText: Fmt.localiseDigits(String(currentValue))
                delegate: ItemDelegate { required property int modelData; width: parent ? parent.width : 200; text: Fmt.localiseDigits(String(modelData)) }
                currentIndex: Math.max(0, model.indexOf(generateDialog.year))
                onActivated: (i) => generateDialog.year = model[i]
            }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("auto.payroll_generate_note"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: generateDialog.close() }
            Button {
                objectName: "generateConfirm"
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("ui_hr.payroll.create")
                onClicked: ctl.generate(generateDialog.year, generateDialog.month)
            }
        }
    }

    TitledDialog {
        id: bonusDialog
        objectName: "bonusDialog"
        property date openedAt: Fmt.today()
        function openFresh() {
            openedAt = Fmt.today()
            bonusPercent.text = "100"
            bonusMonths.text = ""
            bonusNote.text = qsTr("ui_hr.payroll.bonus_default_note")
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.payroll.bonus_run")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 380
            spacing: 8
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: bonusPercent; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.payroll.bonus_percent"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(bonusPercent) }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.payroll.bonus_percent_help"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: bonusMonths; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.payroll.bonus_min_months"); inputMethodHints: Qt.ImhDigitsOnly; onTextChanged: Fmt.showTypedDigits(bonusMonths) }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("auto.empty_means_everyone_gets_it"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.note; id: bonusNote; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.common.note") }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: bonusDialog.close() }
            Button {
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("ui_hr.payroll.create")
                onClicked: ctl.bonus(bonusPercent.text, bonusMonths.text, bonusNote.text, bonusDialog.openedAt)
            }
        }
    }

    TitledDialog {
        id: payDialog
        objectName: "payDialog"
        property var period: ({})
        property string method: "cash"
        // The drop-down opens on "cash" with the method sent, also after an earlier choice.
        function openFor(p) { period = p; method = "cash"; payMethodBox.currentIndex = 0; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        title: qsTr("auto.salary_payment")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 360
            spacing: 12
            Text { textFormat: Text.PlainText; text: Fmt.money(payDialog.period.totalNet || 0); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
            Label { text: qsTr("ui_hr.payroll.method") }
            ComboBox { font.pixelSize: AppTheme.fieldSize;
                id: payMethodBox
                objectName: "payMethod"
                Layout.fillWidth: true
                model: HrPayText.methods("payroll")
                textRole: "label"
                valueRole: "code"
                onActivated: payDialog.method = currentValue
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                objectName: "payInDoubt"
                // Read again when a call ends (a failed one may have left the payment in doubt).
                visible: !ctl.busy && payDialog.period.id !== undefined && ctl.inDoubt("pay", payDialog.period.id)
                text: qsTr("ui_hr.payroll.in_doubt")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.warning
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: payDialog.close() }
            Button {
                objectName: "payConfirm"
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("ui_hr.payroll.confirm")
                onClicked: ctl.pay(payDialog.period.id, payDialog.method)
            }
        }
    }

    // A month's payroll is deleted only once the user has seen which month and how much.
    TitledDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property var period: ({})
        function openFor(p) { period = p; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.payroll.delete_title")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        Text {
            textFormat: Text.PlainText
            objectName: "deleteQuestion"
            width: 380
            wrapMode: Text.Wrap
            text: deleteDialog.period.id === undefined ? ""
                : I18n.fill(qsTr("ui_hr.payroll.delete_question"),
                            { month: page.periodTitle(deleteDialog.period), total: Fmt.money(deleteDialog.period.totalNet || 0) })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: deleteDialog.close() }
            Button {
                objectName: "deleteConfirm"
                highlighted: true
                enabled: !ctl.busy
                Material.accent: AppColors.destructive
                text: qsTr("ui_hr.common.delete")
                onClicked: ctl.deletePeriod(deleteDialog.period.id)
            }
        }
    }

    TitledDialog {
        id: reverseDialog
        objectName: "reverseDialog"
        property var period: ({})
        function openFor(p) { period = p; reverseReason.text = ""; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.payroll.reverse_title")
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 380
            spacing: 12
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.payroll.reverse_body"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.note; id: reverseReason; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.leave.reason") }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: reverseDialog.close() }
            Button {
                highlighted: true
                enabled: !ctl.busy
                Material.accent: AppColors.destructive
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("auto.reverse")
                onClicked: ctl.reverse(reverseDialog.period.id, reverseReason.text)
            }
        }
    }

    TitledDialog {
        id: itemDialog
        objectName: "itemDialog"
        property string periodId: ""
        property var item: ({})
        function openFor(pid, it) {
            periodId = pid
            item = it
            allowField.text = HrPayText.amountField(it.otherAllowances)
            deductField.text = HrPayText.amountField(it.otherDeductions)
            pfField.text = HrPayText.amountField(it.providentFund)
            open()
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        title: I18n.fill(qsTr("auto.employee_correction"), { name: itemDialog.item.employeeName || "" })
        closePolicy: ctl.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        ColumnLayout {
            width: 360
            spacing: 8
            Label { text: qsTr("ui_hr.labels.other_allowances") }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: allowField; Layout.fillWidth: true; inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(allowField) }
            Label { text: qsTr("ui_hr.labels.other_deductions") }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: deductField; Layout.fillWidth: true; inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(deductField) }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("auto.advance_installment_note"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            Label { text: qsTr("ui_hr.labels.provident_fund") }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: pfField; Layout.fillWidth: true; inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(pfField) }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; enabled: !ctl.busy; onClicked: itemDialog.close() }
            Button {
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("ui_hr.common.saving") : qsTr("auto.save")
                onClicked: ctl.updateItem(itemDialog.periodId, itemDialog.item.id, allowField.text, deductField.text, pfField.text)
            }
        }
    }
}
