import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Goods back at the counter: look the sale up by number, say how much of each line
// comes back, choose how the money goes back, and post the return online.
Page {
    id: page
    objectName: "posReturnsScreen"
    background: Rectangle { color: AppColors.canvas }

    PosReturnsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCleared: { number.text = ""; note.text = "" }
    }

    header: ToolBar {
        Material.background: AppColors.card
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("auto.pos_return")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: content
                width: parent.width
                anchors.top: parent.top
                anchors.topMargin: 24
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    TextField {
                        maximumLength: TextLimits.code
                        font.pixelSize: AppTheme.fieldSize
                        id: number
                        objectName: "returnInvoiceNumber"
                        Layout.fillWidth: true
                        placeholderText: qsTr("auto.invoice_number")
                        Keys.onReturnPressed: ctl.lookup(text)
                        Keys.onEnterPressed: ctl.lookup(text)
                    }
                    Button {
                        objectName: "returnSearch"
                        text: qsTr("auto.search_1")
                        enabled: !ctl.lookingUp
                        highlighted: true
                        onClicked: ctl.lookup(number.text)
                    }
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.lookingUp
                    running: visible
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: ctl.hasSale
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        objectName: "returnHeading"
                        text: ctl.heading
                        font.pixelSize: AppTheme.titleSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    // Rows made anew only by a look-up: typing a quantity changes no row,
                    // so the field keeps its focus and the text as typed.
                    LayoutRepeater {
                        model: ctl.itemRows
                        AppCard {
                            id: itemCard
                            required property int index
                            required property string description
                            required property string soldText
                            Layout.fillWidth: true
                            implicitHeight: 72
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.bodySize
                                        Layout.fillWidth: true
                                        text: itemCard.description
                                        elide: Text.ElideRight
                                        font.bold: true
                                        color: AppColors.foreground
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: itemCard.soldText
                                        font.pixelSize: AppTheme.smallSize
                                        color: AppColors.mutedForeground
                                    }
                                }
                                TextField {
                                    maximumLength: TextLimits.number
                                    font.pixelSize: AppTheme.fieldSize
                                    id: returnQtyField
                                    objectName: "returnQty" + itemCard.index
                                    Layout.preferredWidth: 130
                                    placeholderText: qsTr("auto.return_qty")
                                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                                    Component.onCompleted: text = Fmt.localiseDigits(ctl.returnQuantityText(itemCard.index))
                                    onTextEdited: ctl.setReturnQuantity(itemCard.index, text)
                                    onTextChanged: Fmt.showTypedDigits(returnQtyField)
                                }
                            }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            Text { text: qsTr("auto.refund_method"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                            ComboBox {
                                font.pixelSize: AppTheme.fieldSize
                                Layout.fillWidth: true
                                model: PaymentMethods.codes
                                displayText: PaymentMethods.label(ctl.refundMethod)
                                currentIndex: PaymentMethods.codes.indexOf(ctl.refundMethod)
                                delegate: ItemDelegate {
                                    required property string modelData
                                    width: ListView.view ? ListView.view.width : 200
                                    text: PaymentMethods.label(modelData)
                                }
                                onActivated: (i) => ctl.refundMethod = PaymentMethods.codes[i]
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            Text { text: qsTr("auto.refund_mode"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                            RowLayout {
                                RadioButton {
                                    text: qsTr("auto.refund_cash")
                                    checked: ctl.refundMode === "cash"
                                    onToggled: if (checked) ctl.refundMode = "cash"
                                }
                                RadioButton {
                                    objectName: "refundCredit"
                                    text: qsTr("auto.refund_credit_note")
                                    enabled: ctl.saleHasContact
                                    checked: ctl.refundMode === "credit"
                                    onToggled: if (checked) ctl.refundMode = "credit"
                                }
                            }
                        }
                    }
                    TextField {
                        maximumLength: TextLimits.note
                        font.pixelSize: AppTheme.fieldSize
                        id: note
                        Layout.fillWidth: true
                        placeholderText: qsTr("auto.note_optional")
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 52
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        RowLayout {
                            anchors.fill: parent
                            anchors.margins: 14
                            Text { font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; text: qsTr("auto.refund_total"); font.bold: true; color: AppColors.foreground }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "refundTotal"
                                text: Fmt.money(ctl.refundTotal)
                                font.bold: true
                                font.pixelSize: AppTheme.subtitleSize
                                color: AppColors.destructive
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "refundSplit"
                        Layout.fillWidth: true
                        visible: ctl.refundSplitText !== ""
                        text: ctl.refundSplitText
                        wrapMode: Text.Wrap
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.smallSize
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "returnQtyError"
                        Layout.fillWidth: true
                        visible: ctl.quantityError !== ""
                        text: ctl.quantityError
                        wrapMode: Text.Wrap
                        color: AppColors.destructive
                        font.pixelSize: AppTheme.smallSize
                    }
                    Text {
                        objectName: "returnInDoubt"
                        Layout.fillWidth: true
                        visible: ctl.returnInDoubt
                        text: qsTr("auto.return_in_doubt_note")
                        wrapMode: Text.Wrap
                        color: AppColors.warning
                        font.pixelSize: AppTheme.smallSize
                    }
                    Button {
                        objectName: "processReturn"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        enabled: ctl.canSubmit
                        Material.background: AppColors.destructive
                        Material.foreground: "white"
                        text: ctl.submitting ? "" : qsTr("auto.process_return")
                        onClicked: ctl.submit(note.text)
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: ctl.submitting
                            running: visible
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
