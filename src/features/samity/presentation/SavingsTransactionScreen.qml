import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One deposit into or withdrawal from one account, with the balance it leaves; saved
// here with the account's new balance and sent at the next sync.
Page {
    id: page
    objectName: "savingsTransactionScreen"
    property int accountId: 0
    property string initialType: "deposit"
    property string txnType: initialType
    property date txnDate: Fmt.today()
    background: Rectangle { color: AppColors.canvas }

    SamitySavingsController {
        id: ctl
        accountId: page.accountId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }
    readonly property var account: ctl.account
    readonly property bool withdraw: txnType === "withdraw"

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 480)
            x: (parent.width - width) / 2
            y: 24
            spacing: 12
            Text { textFormat: Text.PlainText; text: page.withdraw ? qsTr("ui_samity.common.withdraw") : qsTr("ui_samity.common.deposit"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            SkeletonList { Layout.fillWidth: true; Layout.preferredHeight: 200; rowCount: 4; visible: page.accountId > 0 && !ctl.accountLoaded && ctl.loading }
            EmptyState { Layout.fillWidth: true; visible: !ctl.accountLoaded && !ctl.loading; icon: "savings"; message: qsTr("ui_samity.savings_txn.gone") }
            GradientSummaryCard {
                visible: ctl.accountLoaded
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 4
                    Text { textFormat: Text.PlainText; text: page.account.scheme || ""; font.pixelSize: AppTheme.bodySize; color: "white" }
                    Text { textFormat: Text.PlainText; objectName: "txnBalance"; text: page.account.balance || ""; font.pixelSize: AppTheme.headlineSize; font.bold: true; color: "white" }
                    Text { textFormat: Text.PlainText; text: page.account.accountNo || ""; font.pixelSize: AppTheme.smallSize; color: "white"; opacity: 0.85 }
                }
            }
            RowLayout {
                visible: ctl.accountLoaded
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: [{ value: "deposit", icon: "south_west", key: "ui_samity.enum.savings_txn_type.deposit" }, { value: "withdraw", icon: "north_east", key: "ui_samity.enum.savings_txn_type.withdraw" }]
                    Button {
                        required property var modelData
                        objectName: "txnType_" + modelData.value
                        Layout.fillWidth: true
                        // Chosen is drawn as highlighted alone: Material fills a checked
                        // highlighted button in a pale accent that white text cannot be read on.
                        highlighted: page.txnType === modelData.value
                        // A screen reader still hears the choice as a checked option.
                        Accessible.checkable: true
                        Accessible.checked: highlighted
                        text: qsTr(modelData.key)
                        onClicked: page.txnType = modelData.value
                    }
                }
            }
            SamityAmountField { id: amount; objectName: "txnAmount"; visible: ctl.accountLoaded; label: qsTr("ui_samity.common.amount"); errorText: ctl.amountError }
            SamityDateField {
                visible: ctl.accountLoaded
                label: qsTr("ui_samity.common.date")
                value: page.txnDate
                onTapped: { picker.selectedDate = page.txnDate; picker.minimumDate = new Date(2000, 0, 1); picker.maximumDate = Fmt.tomorrow(); picker.open() }
            }
            SamityTextField { id: notes; visible: ctl.accountLoaded; label: qsTr("auto.notes"); maxLines: 2 }
            Button {
                objectName: "txnSubmit"
                visible: ctl.accountLoaded
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                highlighted: true
                Material.accent: page.withdraw ? AppColors.destructive : AppTheme.readable(AppColors.success, "white")
                enabled: !ctl.busy && page.account.active === true
                text: page.withdraw ? qsTr("ui_samity.savings_txn.do_withdraw") : qsTr("ui_samity.savings_txn.do_deposit")
                onClicked: ctl.record(page.txnType, amount.text, page.txnDate, notes.text)
            }
            Text {
                textFormat: Text.PlainText
                visible: ctl.accountLoaded && page.account.active !== true
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: I18n.fill(qsTr("ui_samity.savings_txn.not_active"), { status: page.account.statusLabel || "" })
                color: AppColors.destructive
                font.pixelSize: AppTheme.smallSize
            }
        }
    }
    DatePickerDialog { id: picker; onPicked: (value) => page.txnDate = value }
    SnackBarHost { id: snack }
}
