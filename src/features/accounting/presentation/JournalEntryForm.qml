import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The new manual journal entry: narration, date, lines of an account with a debit or a
// credit, their totals and whether they balance, and Post (create and post on the
// server). After a post that failed the lines stay locked to what was sent.
Item {
    id: form
    objectName: "journalEntryForm"
    signal posted()
    signal notice(string text, string kind)
    readonly property alias controller: fc

    JournalFormController {
        id: fc
        onNotice: (text, kind) => form.notice(text, kind)
        onPosted: form.posted()
    }

    DatePickerDialog {
        id: datePicker
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (value) => fc.entryDate = value
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: Math.min(parent.width - 48, 900)
            spacing: 12

            Text {
                text: qsTr("ui_finance.new_journal_entry")
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                objectName: "journalLockNote"
                Layout.fillWidth: true
                visible: fc.locked
                wrapMode: Text.Wrap
                text: fc.lockNote
                color: AppColors.warning
                font.pixelSize: AppTheme.bodySize
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                TextField {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "narration"
                    maximumLength: TextLimits.note
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    enabled: !fc.locked
                    placeholderText: qsTr("ui_finance.narration")
                    text: fc.narration
                    onTextEdited: fc.narration = text
                }
                TextField {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "entryDate"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    readOnly: true
                    enabled: !fc.locked
                    placeholderText: qsTr("ui_finance.date")
                    text: fc.dateText
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            datePicker.selectedDate = fc.entryDate
                            datePicker.open()
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: qsTr("ui_finance.journal_lines")
                    font.bold: true
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.foreground
                }
                Button {
                    objectName: "addLine"
                    flat: true
                    enabled: !fc.locked
                    text: qsTr("auto.add_line")
                    onClicked: fc.addLine()
                }
            }
            ProgressBar {
                Layout.fillWidth: true
                visible: fc.accountsLoading
                indeterminate: true
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: fc.accountsError.length > 0
                wrapMode: Text.Wrap
                text: fc.accountsError
                color: AppColors.destructive
                font.pixelSize: AppTheme.bodySize
            }
            LayoutRepeater {
                id: lineRepeater
                // Rows change in place: choosing an account keeps this delegate alive while
                // its drop-down is still handling the choice.
                model: !fc.accountsLoading && fc.accountsError.length === 0 ? fc.lineModel : null
                delegate: RowLayout {
                    id: line
                    required property int index
                    required property string accountId
                    required property string debitText
                    required property string creditText
                    Layout.fillWidth: true
                    spacing: 8
                    // The other side of a line emptied by an amount arrives through the
                    // row's own text: the fields stay bound to it.
                    ElidedComboBox {
                        objectName: "lineAccount" + line.index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        enabled: !fc.locked
                        textRole: "label"
                        valueRole: "value"
                        model: fc.accountOptions
                        displayText: currentIndex < 0 ? qsTr("ui_finance.account") : currentText
                        // Read again once the entries are there (`count`): the value alone is set first.
                        currentIndex: count > 0 ? indexOfValue(line.accountId) : -1
                        onActivated: fc.setAccount(line.index, currentValue)
                    }
                    TextField {
                        font.pixelSize: AppTheme.fieldSize
                        id: debitField
                        objectName: "lineDebit" + line.index
                        maximumLength: TextLimits.number
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        enabled: !fc.locked
                        placeholderText: qsTr("ui_finance.debit_dr")
                        leftPadding: 24
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: Fmt.localiseDigits(line.debitText)
                        onTextEdited: fc.setDebit(line.index, text)
                        Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground }
                    }
                    TextField {
                        font.pixelSize: AppTheme.fieldSize
                        id: creditField
                        objectName: "lineCredit" + line.index
                        maximumLength: TextLimits.number
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        enabled: !fc.locked
                        placeholderText: qsTr("ui_finance.credit_cr")
                        leftPadding: 24
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: Fmt.localiseDigits(line.creditText)
                        onTextEdited: fc.setCredit(line.index, text)
                        Text { x: 8; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground }
                    }
                    ToolButton {
                        objectName: "removeLine" + line.index
                        visible: fc.lineCount >= 3
                        enabled: !fc.locked
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_finance.remove_line")
                        contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.destructive }
                        onClicked: fc.removeLine(line.index)
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
            RowLayout {
                Layout.fillWidth: true
                Text { Layout.fillWidth: true; text: qsTr("auto.total_1"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                Text { textFormat: Text.PlainText; objectName: "formTotalDebit"; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: fc.totalDebitText; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                Text { textFormat: Text.PlainText; objectName: "formTotalCredit"; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: fc.totalCreditText; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
            }
            RowLayout {
                objectName: "balanceStatus"
                visible: fc.showBalance
                spacing: 6
                MaterialIcon { name: fc.balanced ? "check_circle" : "warning"; size: 18; color: fc.balanced ? AppColors.success : AppColors.warning }
                Text {
                    textFormat: Text.PlainText
                    text: fc.balanced ? qsTr("ui_finance.balanced") : fc.differenceText
                    color: fc.balanced ? AppColors.success : AppColors.warning
                    font.pixelSize: AppTheme.bodySize
                }
            }
            Button {
                objectName: "postEntry"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 48
                enabled: !fc.busy
                highlighted: true
                Material.accent: fc.balanced ? AppColors.primary : AppColors.mutedForeground
                text: fc.busy ? "" : qsTr("ui_finance.post_entry")
                BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; visible: fc.busy; running: visible; Material.accent: "white" }
                onClicked: fc.post()
            }
        }
    }
}
