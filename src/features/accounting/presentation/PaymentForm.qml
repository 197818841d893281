import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Money received from a customer or paid to a supplier, recorded on the server (online
// only): the party with its due, the amount, the method, a reference and notes. A
// payment whose answer was lost stays shown as it went until it is sent again.
Page {
    id: page
    property string kind: "customer"
    // The local id of the party to preselect (the party list passes `partyId`).
    property var initialContactId: undefined
    property var partyId: undefined
    readonly property bool isCustomer: kind === "customer"
    readonly property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    PaymentFormController {
        id: ctl
        kind: page.kind
        onNotice: (text, kind) => snack.show(text, kind)
    }
    Component.onCompleted: {
        const preset = page.initialContactId !== undefined ? page.initialContactId : page.partyId
        if (preset !== undefined && preset !== null)
            ctl.partyId = preset
    }

    Flickable {
        anchors.fill: parent
        contentHeight: wrap.height + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            id: wrap
            width: parent.width
            height: column.implicitHeight + 48
            maxWidth: 760
            ColumnLayout {
                id: column
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 24
                spacing: 12

                Text {
                    textFormat: Text.PlainText
                    text: page.isCustomer ? qsTr("auto.receiving_receiving_money") : qsTr("auto.payment_supplier_payment")
                    font.pixelSize: AppTheme.titleLargeSize
                    font.bold: true
                    color: AppColors.foreground
                }
                Text {
                    objectName: "paymentLockNote"
                    Layout.fillWidth: true
                    visible: ctl.locked
                    wrapMode: Text.Wrap
                    text: qsTr("accounting.payment_in_doubt")
                    color: AppColors.warning
                    font.pixelSize: AppTheme.bodySize
                }
                Text {
                    textFormat: Text.PlainText
                    text: page.isCustomer ? qsTr("auto.customer") : qsTr("auto.supplier")
                    font.bold: true
                    font.pixelSize: AppTheme.captionSize
                    color: AppColors.foreground
                }
                PartyField {
                    objectName: "paymentParty"
                    Layout.fillWidth: true
                    label: page.isCustomer ? qsTr("auto.select_customer_field") : qsTr("auto.select_supplier_field")
                    partyType: page.kind
                    value: ctl.party
                    enabled: !ctl.locked && !ctl.busy
                    onChanged: (party) => ctl.chooseParty(party)
                }
                Rectangle {
                    id: dueBox
                    objectName: "dueBox"
                    Layout.fillWidth: true
                    visible: ctl.partyId !== undefined && ctl.partyId !== null
                    readonly property color tone: ctl.dueOwing ? AppColors.destructive : AppColors.success
                    implicitHeight: 52
                    radius: 8
                    color: Qt.rgba(tone.r, tone.g, tone.b, 0.08)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: ctl.dueLabel
                            color: AppColors.foreground
                            font.pixelSize: AppTheme.bodySize
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "dueAmount"
                            text: ctl.dueText
                            color: dueBox.tone
                            font.pixelSize: AppTheme.fieldSize
                            font.bold: true
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: page.isCustomer ? qsTr("auto.collection_amount") : qsTr("auto.payment_amount")
                        font.bold: true
                        font.pixelSize: AppTheme.captionSize
                        color: AppColors.foreground
                    }
                    Button {
                        objectName: "placeTheRest"
                        visible: ctl.partyId !== undefined && ctl.partyId !== null && ctl.dueOwing
                        enabled: !ctl.locked
                        flat: true
                        text: qsTr("auto.place_the_rest_completely")
                        font.pixelSize: AppTheme.captionSize
                        onClicked: ctl.placeTheRest()
                    }
                }
                TextField {
                    objectName: "paymentAmount"
                    maximumLength: TextLimits.number
                    Layout.fillWidth: true
                    enabled: !ctl.locked
                    leftPadding: 36
                    font.pixelSize: AppTheme.titleLargeSize
                    font.bold: true
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: Fmt.localiseDigits(ctl.amountText)
                    onTextEdited: ctl.amountText = text
                    Text { x: 12; anchors.verticalCenter: parent.verticalCenter; text: "৳ "; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.mutedForeground }
                }
                Text {
                    text: qsTr("auto.payment_method")
                    font.bold: true
                    font.pixelSize: AppTheme.captionSize
                    color: AppColors.foreground
                }
                ElidedComboBox {
                    objectName: "paymentMethod"
                    Layout.fillWidth: true
                    enabled: !ctl.locked
                    textRole: "label"
                    valueRole: "value"
                    model: ctl.methods
                    currentIndex: count > 0 ? indexOfValue(ctl.method) : -1
                    onActivated: ctl.method = currentValue
                }
                AppCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        id: refs
                        width: parent.width
                        TextField {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "paymentReference"
                            maximumLength: TextLimits.code
                            Layout.fillWidth: true
                            enabled: !ctl.locked
                            placeholderText: qsTr("auto.transaction_cheque_number_optional")
                            text: ctl.reference
                            onTextEdited: ctl.reference = text
                        }
                        TextField {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "paymentNotes"
                            maximumLength: TextLimits.note
                            Layout.fillWidth: true
                            enabled: !ctl.locked
                            placeholderText: qsTr("auto.notes_optional")
                            text: ctl.notes
                            onTextEdited: ctl.notes = text
                        }
                    }
                }
                Button {
                    objectName: "savePayment"
                    Layout.alignment: Qt.AlignLeft
                    Layout.topMargin: 8
                    highlighted: true
                    enabled: !ctl.busy
                    implicitWidth: Math.max(200, implicitContentWidth + leftPadding + rightPadding)
                    text: ctl.busy ? "" : (page.isCustomer ? qsTr("auto.save_collection") : qsTr("ui_finance.send_payment"))
                    BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; visible: ctl.busy; running: visible }
                    onClicked: ctl.save()
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
