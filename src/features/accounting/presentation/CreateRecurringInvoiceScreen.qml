import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The new recurring bill: name and customer, amount and line text, the schedule
// (frequency, day of month, due days, start and end), auto-send and notes. The server
// raises the invoices; this form only stores and sends the template.
Page {
    id: page
    property var customer: null
    background: Rectangle { color: AppColors.canvas }

    RecurringInvoiceFormController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
        // A choice the controller let go (another company's file) is no longer shown.
        onChoiceChanged: if (ctl.customerId <= 0) page.customer = null
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        font.bold: true
        color: AppColors.foreground
    }
    component Field: TextField {
        Layout.fillWidth: true
        font.pixelSize: AppTheme.fieldSize
        selectByMouse: true
        maximumLength: inputMethodHints & Qt.ImhFormattedNumbersOnly ? TextLimits.number : TextLimits.name
    }
    component Cell: ColumnLayout {
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 6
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
                        text: qsTr("auto.new_recurring_invoice")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Cell {
                            FieldLabel { text: qsTr("auto.name") }
                            Field {
                                objectName: "nameField"
                                placeholderText: qsTr("auto.example_shop_rent_hint")
                                text: ctl.name
                                onTextEdited: ctl.name = text
                            }
                        }
                        Cell {
                            FieldLabel { text: qsTr("auto.customer") }
                            PartyField {
                                objectName: "customerField"
                                Layout.fillWidth: true
                                label: qsTr("auto.select_customer")
                                partyType: "customer"
                                value: page.customer
                                onChanged: (party) => {
                                    page.customer = party
                                    ctl.customerId = party.id
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Cell {
                            FieldLabel { text: qsTr("ui_expenses.amount") }
                            Field {
                                objectName: "amountField"
                                placeholderText: Fmt.localiseDigits("0")
                                leftPadding: 30
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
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
                        Cell {
                            FieldLabel { text: qsTr("auto.description_optional") }
                            Field {
                                objectName: "descriptionField"
                                placeholderText: qsTr("auto.example_june_rent")
                                text: ctl.description
                                onTextEdited: ctl.description = text
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Cell {
                            FieldLabel { text: qsTr("auto.recurrence") }
                            ElidedComboBox {
                                objectName: "frequencyBox"
                                Layout.fillWidth: true
                                model: ctl.frequencies
                                textRole: "label"
                                currentIndex: {
                                    for (let i = 0; i < ctl.frequencies.length; ++i)
                                        if (ctl.frequencies[i].code === ctl.frequency)
                                            return i
                                    return -1
                                }
                                onActivated: (index) => ctl.frequency = ctl.frequencies[index].code
                            }
                        }
                        Cell {
                            FieldLabel { text: qsTr("auto.day_of_month") }
                            Field {
                                objectName: "dayOfMonthField"
                                placeholderText: Fmt.localiseDigits("0")
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                text: Fmt.localiseDigits(ctl.dayOfMonth)
                                onTextEdited: ctl.dayOfMonth = text
                            }
                        }
                        Cell {
                            FieldLabel { text: qsTr("auto.due_days") }
                            Field {
                                objectName: "dueDaysField"
                                placeholderText: Fmt.localiseDigits("0")
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                text: Fmt.localiseDigits(ctl.dueDays)
                                onTextEdited: ctl.dueDays = text
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        DocumentDateField {
                            objectName: "startDateField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: qsTr("auto.start_date")
                            date: ctl.startDate
                            text: ctl.startText
                            minimumDate: new Date(2020, 0, 1)
                            maximumDate: new Date(2040, 0, 1)
                            startOf: (d) => d
                            onPicked: (value) => ctl.startDate = value
                        }
                        DocumentDateField {
                            objectName: "endDateField"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: qsTr("auto.end_date_optional")
                            date: ctl.endDate
                            text: ctl.endText
                            minimumDate: new Date(2020, 0, 1)
                            maximumDate: new Date(2040, 0, 1)
                            startOf: (d) => (d && !isNaN(d.getTime())) ? d : Fmt.today()
                            onPicked: (value) => ctl.endDate = value
                        }
                        Cell {
                            FieldLabel { text: qsTr("auto.auto_send") }
                            Switch {
                                objectName: "autoSendSwitch"
                                checked: ctl.autoSend
                                onToggled: ctl.autoSend = checked
                            }
                        }
                    }
                    FieldLabel { text: qsTr("auto.notes_optional") }
                    TextArea {
                        objectName: "notesField"
                        font.pixelSize: AppTheme.fieldSize
                        Layout.fillWidth: true
                        Layout.preferredHeight: 72
                        placeholderText: qsTr("auto.description")
                        wrapMode: TextEdit.Wrap
                        selectByMouse: true
                        text: ctl.notes
                        onTextChanged: if (text !== ctl.notes) ctl.notes = text
                    }
                    Button {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        highlighted: true
                        enabled: !ctl.busy && ctl.canCreate
                        onClicked: ctl.save()
                        contentItem: RowLayout {
                            spacing: 8
                            Item { Layout.fillWidth: true }
                            BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                            MaterialIcon { visible: !ctl.busy; name: "check"; size: 18; color: "white" }
                            Text {
                                textFormat: Text.PlainText
                                text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save")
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
