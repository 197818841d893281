import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new fund transfer: from one cash or bank account the server knows to another, the
// amount, the date and a description. It moves no bank balance here; the server books
// it in the ledger.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    TransferFormController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        color: AppColors.foreground
    }
    component AccountBox: ElidedComboBox {
        property var chosenId: 0
        signal chosen(var id)
        Layout.fillWidth: true
        model: ctl.accounts
        textRole: "name"
        displayText: currentIndex < 0 ? qsTr("auto.select_account") : currentText
        currentIndex: {
            for (let i = 0; i < ctl.accounts.length; ++i)
                if (ctl.accounts[i].id === chosenId)
                    return i
            return -1
        }
        onActivated: (index) => chosen(ctl.accounts[index].id)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: body
                width: parent.width
                y: 16
                spacing: 6

                Text {
                    Layout.leftMargin: 16
                    text: qsTr("auto.fund_transfer")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                SkeletonList { Layout.fillWidth: true; Layout.margins: 16; visible: ctl.accountsLoading; rowCount: 8 }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: !ctl.accountsLoading && ctl.accountsError.length > 0
                    text: ctl.accountsError
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }
                Text {
                    objectName: "syncPrompt"
                    Layout.fillWidth: true
                    Layout.margins: 32
                    horizontalAlignment: Text.AlignHCenter
                    visible: !ctl.accountsLoading && ctl.accountsError.length === 0 && ctl.accounts.length === 0
                    text: qsTr("auto.no_cash_bank_account_sync_prompt")
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
                ColumnLayout {
                    objectName: "transferForm"
                    Layout.fillWidth: true
                    Layout.margins: 16
                    visible: !ctl.accountsLoading && ctl.accountsError.length === 0 && ctl.accounts.length > 0
                    spacing: 6
                    FieldLabel { text: qsTr("auto.source_from") }
                    AccountBox { objectName: "fromBox"; chosenId: ctl.fromId; onChosen: (id) => ctl.fromId = id }
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "arrow_downward"; size: 22; color: AppColors.mutedForeground }
                    FieldLabel { text: qsTr("auto.destination_to") }
                    AccountBox { objectName: "toBox"; chosenId: ctl.toId; onChosen: (id) => ctl.toId = id }
                    FieldLabel { Layout.topMargin: 8; text: qsTr("ui_expenses.amount") }
                    TextField {
                        objectName: "amountField"
                        Layout.fillWidth: true
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: Fmt.localiseDigits("0")
                        leftPadding: 30
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        maximumLength: TextLimits.number
                        selectByMouse: true
                        text: Fmt.localiseDigits(ctl.amount)
                        onTextEdited: ctl.amount = text
                        Text {
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: "৳"
                            color: AppColors.mutedForeground
                            font.pixelSize: AppTheme.fieldSize
                        }
                    }
                    DocumentDateField {
                        objectName: "dateField"
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        label: qsTr("auto.date")
                        date: ctl.date
                        text: ctl.dateText
                        minimumDate: new Date(2020, 0, 1)
                        maximumDate: ctl.latestDate
                        startOf: (d) => d
                        onPicked: (value) => ctl.date = value
                    }
                    FieldLabel { Layout.topMargin: 8; text: qsTr("auto.description_optional") }
                    TextArea {
                        objectName: "descriptionField"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: qsTr("auto.eg_bank_deposit")
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        text: ctl.description
                        onTextChanged: if (text !== ctl.description) ctl.description = text
                    }
                    Button {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        Layout.preferredHeight: 52
                        highlighted: true
                        enabled: !ctl.busy
                        onClicked: ctl.save()
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                            MaterialIcon { visible: !ctl.busy; name: "swap_horiz"; size: 18; color: "white" }
                            Text {
                                textFormat: Text.PlainText
                                text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.make_transfer")
                                color: "white"
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                            }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }
            }
        }
    }
}
