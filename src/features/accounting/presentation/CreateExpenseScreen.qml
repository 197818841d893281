import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The new-expense form: the expense and payment accounts the server knows, the amount,
// the date, the payee and a note. Saving records the expense offline and asks for a
// sync; a failure keeps everything entered.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ExpenseFormController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        font.bold: true
        color: AppColors.foreground
    }
    // A picker over one account list: a thin bar while it loads, its error, the sync
    // note while it is empty, else the drop-down.
    component AccountPicker: ColumnLayout {
        id: picker
        property string label: ""
        property var accounts: []
        property bool loading: false
        property string error: ""
        property string emptyText: ""
        property string hint: ""
        property var chosenId: 0
        signal chosen(var id)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 6
        FieldLabel { text: picker.label }
        ProgressBar { Layout.fillWidth: true; visible: picker.loading; indeterminate: true }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: !picker.loading && picker.error.length > 0
            text: picker.error
            wrapMode: Text.WordWrap
            font.pixelSize: AppTheme.bodySize
            color: AppColors.destructive
        }
        Rectangle {
            objectName: "syncNote"
            Layout.fillWidth: true
            visible: !picker.loading && picker.error.length === 0 && picker.accounts.length === 0
            implicitHeight: noteRow.implicitHeight + 20
            radius: AppRadius.controlR
            color: AppColors.background
            border.color: AppColors.border
            RowLayout {
                id: noteRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                MaterialIcon { name: "cloud_off"; size: 18; color: AppColors.mutedForeground }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: picker.emptyText
                    wrapMode: Text.WordWrap
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
            }
        }
        ElidedComboBox {
            objectName: "accountBox"
            Layout.fillWidth: true
            visible: !picker.loading && picker.error.length === 0 && picker.accounts.length > 0
            model: picker.accounts
            textRole: "name"
            displayText: currentIndex < 0 ? picker.hint : currentText
            currentIndex: {
                for (let i = 0; i < picker.accounts.length; ++i)
                    if (picker.accounts[i].id === picker.chosenId)
                        return i
                return -1
            }
            onActivated: (index) => picker.chosen(picker.accounts[index].id)
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: card.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            AppCard {
                id: card
                y: 24
                width: parent.width
                padding: 20
                implicitHeight: form.implicitHeight + 40
                ColumnLayout {
                    id: form
                    width: parent.width
                    spacing: 14

                    Text {
                        text: qsTr("auto.new_expense")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        AccountPicker {
                            objectName: "categoryPicker"
                            label: qsTr("auto.expense_category")
                            accounts: ctl.categories
                            loading: ctl.categoriesLoading
                            error: ctl.categoriesError
                            emptyText: qsTr("auto.no_category_sync_needed")
                            hint: qsTr("auto.select_category")
                            chosenId: ctl.categoryId
                            onChosen: (id) => ctl.categoryId = id
                        }
                        AccountPicker {
                            objectName: "paymentPicker"
                            label: qsTr("auto.payment_source")
                            accounts: ctl.paymentAccounts
                            loading: ctl.paymentAccountsLoading
                            error: ctl.paymentAccountsError
                            emptyText: qsTr("auto.no_account_sync_needed")
                            hint: qsTr("auto.select_account")
                            chosenId: ctl.paymentAccountId
                            onChosen: (id) => ctl.paymentAccountId = id
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            spacing: 6
                            FieldLabel { text: qsTr("ui_expenses.amount") }
                            TextField {
                                objectName: "amountField"
                                font.pixelSize: AppTheme.fieldSize
                                Layout.fillWidth: true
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
                        }
                        DocumentDateField {
                            objectName: "dateField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: qsTr("auto.date")
                            date: ctl.expenseDate
                            text: ctl.dateText
                            minimumDate: new Date(2020, 0, 1)
                            maximumDate: ctl.latestDate
                            startOf: (d) => d
                            onPicked: (value) => ctl.expenseDate = value
                        }
                    }
                    FieldLabel { text: qsTr("auto.paid_to_optional") }
                    TextField {
                        objectName: "payeeField"
                        font.pixelSize: AppTheme.fieldSize
                        Layout.fillWidth: true
                        placeholderText: qsTr("auto.payee_hint_example")
                        maximumLength: TextLimits.name
                        selectByMouse: true
                        text: ctl.payee
                        onTextEdited: ctl.payee = text
                    }
                    FieldLabel { text: qsTr("auto.note_optional") }
                    TextArea {
                        objectName: "noteField"
                        font.pixelSize: AppTheme.fieldSize
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        placeholderText: qsTr("auto.description")
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        text: ctl.note
                        onTextChanged: if (text !== ctl.note) ctl.note = text
                    }
                    Button {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !ctl.busy
                        onClicked: ctl.save()
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                            MaterialIcon { visible: !ctl.busy; name: "check"; size: 18; color: "white" }
                            Text {
                                textFormat: Text.PlainText
                                text: ctl.busy ? qsTr("auto.saving_ellipsis") : qsTr("auto.save")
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
