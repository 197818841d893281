import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One collection on a disbursed loan, with an optional penalty: saved here with the
// loan's new totals and sent at the next sync. The open part of the next instalment
// is offered with a tap.
Page {
    id: page
    objectName: "collectLoanScreen"
    property int loanId: 0
    property date collectDate: Fmt.today()
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityCollectController {
        id: ctl
        loanId: page.loanId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }
    readonly property var loan: ctl.loan

    // The page's bar in every state (also when the loan is gone or not disbursed): its
    // title and the way back without saving.
    header: ToolBar {
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                objectName: "collectBack"
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("ui_samity.common.collect_installment")
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
        }
    }

    SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 4; visible: ctl.state === "loading" }
    ErrorRetry {
        anchors.centerIn: parent
        visible: ctl.state === "error"
        title: qsTr("ui_samity.common.loan_load_error")
        detail: ctl.loadError
        onRetry: ctl.retry()
    }
    EmptyState { anchors.centerIn: parent; visible: ctl.state === "gone"; icon: "request_quote"; message: qsTr("ui_samity.common.loan_gone") }
    EmptyState { objectName: "collectOnlyDisbursed"; anchors.centerIn: parent; visible: ctl.state === "not_disbursed"; icon: "lock"; message: qsTr("ui_samity.collect.only_disbursed") }

    Flickable {
        anchors.fill: parent
        visible: ctl.state === "form"
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 760)
            x: (parent.width - width) / 2
            y: 16
            spacing: 12
            GradientSummaryCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    Text { textFormat: Text.PlainText; text: page.loan.member || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: "white" }
                    Text { textFormat: Text.PlainText; text: page.loan.loanNo || ""; font.pixelSize: AppTheme.smallSize; color: "white"; opacity: 0.85 }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 12
                        StatTile { Layout.fillWidth: true; label: qsTr("auto.due"); value: page.loan.due || ""; tone: AppColors.destructive }
                        StatTile { Layout.fillWidth: true; label: qsTr("auto.collected"); value: page.loan.collected || ""; tone: AppColors.success }
                    }
                }
            }
            AppCard {
                objectName: "collectSuggestion"
                Layout.fillWidth: true
                visible: !!ctl.suggestion.fill
                RowLayout {
                    width: parent.width
                    spacing: 10
                    MaterialIcon { name: "event"; size: 22; color: AppColors.primary }
                    Column {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.WordWrap; text: I18n.fill(qsTr("ui_samity.collect.next_installment"), { no: Fmt.count(ctl.suggestion.no || 0), date: ctl.suggestion.dateText || "" }); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { text: qsTr("ui_samity.collect.tap_to_fill"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }
                    Text { textFormat: Text.PlainText; text: ctl.suggestion.amountText || ""; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                }
                TapHandler { onTapped: amount.text = ctl.suggestion.fill }
            }
            SamityAmountField { id: amount; objectName: "collectAmount"; Layout.fillWidth: true; label: qsTr("ui_samity.collect.amount"); required: true; errorText: ctl.amountError }
            SamityAmountField { id: penalty; objectName: "collectPenalty"; Layout.fillWidth: true; label: qsTr("ui_samity.common.penalty"); helpText: qsTr("ui_samity.collect.penalty_help"); errorText: ctl.penaltyError }
            SamityDateField {
                Layout.fillWidth: true
                label: qsTr("ui_samity.common.date")
                value: page.collectDate
                onTapped: { picker.selectedDate = page.collectDate; picker.minimumDate = new Date(2000, 0, 1); picker.maximumDate = Fmt.tomorrow(); picker.open() }
            }
            SamityTextField { id: notes; Layout.fillWidth: true; label: qsTr("auto.notes"); maxLines: 2 }
            IconTextButton {
                objectName: "collectSubmit"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                highlighted: true
                Material.accent: AppTheme.readable(AppColors.success, "white")
                enabled: !ctl.busy
                busy: ctl.busy
                iconName: "check"
                text: qsTr("ui_samity.collect.submit")
                onClicked: ctl.collect(amount.text, penalty.text, page.collectDate, notes.text)
            }
            Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("ui_samity.collect.offline_note"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
        }
    }
    DatePickerDialog { id: picker; onPicked: (value) => page.collectDate = value }
    SnackBarHost { id: snack }
}
