import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A return of goods against a past sale the server knows, found by its invoice number,
// settled as a cash refund or, for a customer's sale, as a credit note against the due.
// Online only. Opened with an invoice number, it looks that sale up at once.
Page {
    id: page
    property string invoiceNumber: ""
    background: Rectangle { color: AppColors.canvas }

    SalesReturnController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCompleted: (result) => {
            const d = resultDialog.createObject(page, { lines: result.lines })
            d.finished.connect(() => { d.destroy(); page.close() })
            d.open()
        }
    }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    Component.onCompleted: {
        if (page.invoiceNumber.trim().length > 0) {
            ctl.invoiceNumber = page.invoiceNumber
            Qt.callLater(ctl.lookup)
        }
    }

    Component {
        id: resultDialog
        AppDialog {
            id: done
            property var lines: []
            dismissible: false
            preferredWidth: 380
            contentItem: ColumnLayout {
                spacing: 8
                Text {
                    Layout.margins: 20
                    Layout.bottomMargin: 4
                    text: qsTr("auto.return_completed")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                LayoutRepeater {
                    model: done.lines
                    Text {
                        textFormat: Text.PlainText
                        required property string modelData
                        Layout.leftMargin: 20
                        text: modelData
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                }
                Button {
                    objectName: "resultOk"
                    Layout.alignment: Qt.AlignRight
                    Layout.margins: 12
                    highlighted: true
                    text: qsTr("auto.ok")
                    onClicked: done.closeWith(true)
                }
            }
        }
    }

    component Card: Rectangle {
        default property alias content: inner.data
        property real padding: 16
        color: AppColors.background
        border.color: AppColors.border
        border.width: 1
        radius: AppRadius.surfaceR
        implicitHeight: inner.implicitHeight + padding * 2
        ColumnLayout {
            id: inner
            x: parent.padding
            y: parent.padding
            width: parent.width - parent.padding * 2
            spacing: 8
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
                y: 20
                spacing: 14

                ItemDelegate {
                    Layout.leftMargin: 8
                    padding: 4
                    onClicked: page.close()
                    contentItem: RowLayout {
                        spacing: 6
                        MaterialIcon { name: "arrow_back"; size: 18; color: AppColors.foreground }
                        Text {
                            text: qsTr("auto.sales_return_credit_note")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.foreground
                        }
                    }
                }
                Text {
                    Layout.leftMargin: 16
                    text: qsTr("auto.sales_return_credit_note")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }

                Card {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        TextField {
                            maximumLength: TextLimits.code
                            font.pixelSize: AppTheme.fieldSize
                            id: numberField
                            objectName: "invoiceNumberField"
                            Layout.fillWidth: true
                            placeholderText: qsTr("auto.invoice_number")
                            text: ctl.invoiceNumber
                            // While a return is posted the sale it is for stays.
                            readOnly: ctl.busy
                            onTextEdited: ctl.invoiceNumber = text
                            onAccepted: ctl.lookup()
                        }
                        Button {
                            objectName: "searchButton"
                            highlighted: true
                            enabled: ctl.canLookUp
                            text: ctl.lookingUp ? "" : qsTr("auto.search")
                            onClicked: ctl.lookup()
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                visible: ctl.lookingUp
                                running: visible
                            }
                        }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "lookupError"
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.fillWidth: true
                    visible: ctl.errorText.length > 0
                    wrapMode: Text.WordWrap
                    text: ctl.errorText
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: ctl.hasSale
                    spacing: 14

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.alignment: Qt.AlignTop
                        spacing: 14
                        Card {
                            Layout.fillWidth: true
                            Text {
                                textFormat: Text.PlainText
                                objectName: "saleHeadline"
                                text: ctl.saleHeadline
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "customerLine"
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                text: ctl.customerLine
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: ctl.totalLine
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                        }
                        Card {
                            Layout.fillWidth: true
                            Text {
                                text: qsTr("auto.returnable_items")
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            Repeater {
                                model: ctl.items
                                RowLayout {
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 0
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.fillWidth: true
                                            text: modelData.description
                                            font.pixelSize: AppTheme.bodySize
                                            font.bold: true
                                            elide: Text.ElideRight
                                            color: AppColors.foreground
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: modelData.soldLine
                                            font.pixelSize: AppTheme.captionSize
                                            color: AppColors.mutedForeground
                                        }
                                    }
                                    ToolButton {
                                        objectName: "decrease_" + index
                                        enabled: modelData.canDecrease
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("ui_sales.decrease_qty")
                                        contentItem: MaterialIcon { name: "remove"; size: 18; color: parent.enabled ? AppColors.foreground : AppColors.border }
                                        onClicked: ctl.decrease(index)
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        objectName: "returnQty_" + index
                                        Layout.minimumWidth: 36
                                        horizontalAlignment: Text.AlignHCenter
                                        text: modelData.quantity
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        color: AppColors.foreground
                                    }
                                    ToolButton {
                                        objectName: "increase_" + index
                                        enabled: modelData.canIncrease
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("ui_sales.increase_qty")
                                        contentItem: MaterialIcon { name: "add"; size: 18; color: parent.enabled ? AppColors.foreground : AppColors.border }
                                        onClicked: ctl.increase(index)
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        spacing: 14
                        Card {
                            Layout.fillWidth: true
                            Text {
                                text: qsTr("auto.return_type")
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                Button {
                                    objectName: "cashChip"
                                    highlighted: ctl.refundMode === "cash"
                                    flat: !highlighted
                                    text: qsTr("auto.cash_refund")
                                    onClicked: ctl.refundMode = "cash"
                                }
                                Button {
                                    objectName: "creditChip"
                                    enabled: ctl.creditAllowed
                                    highlighted: ctl.refundMode === "credit"
                                    flat: !highlighted
                                    text: qsTr("auto.credit_note_due_adjustment")
                                    onClicked: ctl.refundMode = "credit"
                                }
                            }
                            Text {
                                objectName: "walkInNote"
                                Layout.fillWidth: true
                                visible: !ctl.creditAllowed
                                wrapMode: Text.WordWrap
                                text: qsTr("auto.credit_note_not_available_walkin")
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                            Text {
                                text: qsTr("auto.refund_method")
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                            ComboBox {
                                font.pixelSize: AppTheme.fieldSize
                                objectName: "refundMethod"
                                Layout.fillWidth: true
                                model: ctl.refundMethods
                                // The codes go to the server; the user reads their names.
                                displayText: PaymentMethods.label(ctl.refundMethod)
                                currentIndex: Math.max(0, ctl.refundMethods.indexOf(ctl.refundMethod))
                                delegate: ItemDelegate {
                                    required property string modelData
                                    width: ListView.view ? ListView.view.width : 200
                                    text: PaymentMethods.label(modelData)
                                }
                                onActivated: (i) => ctl.refundMethod = ctl.refundMethods[i]
                            }
                        }
                        Card {
                            Layout.fillWidth: true
                            TextField {
                                maximumLength: TextLimits.note
                                font.pixelSize: AppTheme.fieldSize
                                objectName: "noteField"
                                Layout.fillWidth: true
                                placeholderText: qsTr("auto.note_optional")
                                text: ctl.note
                                onTextEdited: ctl.note = text
                            }
                        }
                        Text {
                            objectName: "returnInDoubt"
                            Layout.fillWidth: true
                            visible: ctl.returnInDoubt
                            text: qsTr("auto.sales_return_in_doubt_note")
                            wrapMode: Text.Wrap
                            color: AppColors.warning
                            font.pixelSize: AppTheme.smallSize
                        }
                        Button {
                            objectName: "submitReturn"
                            Layout.fillWidth: true
                            highlighted: true
                            Material.accent: AppColors.destructive
                            enabled: ctl.canSubmit
                            text: ctl.busy ? "" : ctl.submitLabel
                            onClicked: ctl.submit()
                            BusyIndicator {
                                anchors.centerIn: parent
                                width: 20
                                height: 20
                                visible: ctl.busy
                                running: visible
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
