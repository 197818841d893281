import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// How a counter sale is paid: one or more tenders, the shortfall or the change, and
// whether the excess stays on the customer's account. Closes with {legs, keepExcess},
// or without a value when cancelled.
AppDialog {
    id: root
    objectName: "paymentDialog"
    property real total: 0
    readonly property alias controller: pay

    PaymentDialogController {
        id: pay
        total: root.total
    }

    preferredWidth: 420
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.payment")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: 64
            radius: AppTheme.cardRadius
            color: AppColors.tintPrimary
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 2
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("auto.total_1")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.smallSize
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "paymentTotal"
                    Layout.alignment: Qt.AlignHCenter
                    text: Fmt.money(root.total)
                    color: AppColors.foreground
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                }
            }
        }
        // Rows change in place (a leg's amount is a data change, not a new list), so the
        // field being typed in keeps its focus.
        LayoutRepeater {
            model: pay.legRows
            RowLayout {
                id: legRow
                required property string method
                required property string amountText
                required property int index
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 8
                // Method and amount share the row evenly: the amount needs the room
                // beside its currency sign for a figure to the paisa.
                ComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    model: PaymentMethods.codes
                    displayText: PaymentMethods.label(legRow.method)
                    currentIndex: PaymentMethods.codes.indexOf(legRow.method)
                    delegate: ItemDelegate {
                        required property string modelData
                        width: ListView.view ? ListView.view.width : 200
                        text: PaymentMethods.label(modelData)
                    }
                    onActivated: (i) => pay.setMethod(legRow.index, PaymentMethods.codes[i])
                }
                TextField {
                    maximumLength: TextLimits.number
                    font.pixelSize: AppTheme.fieldSize
                    id: legAmount
                    objectName: "legAmount" + legRow.index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: Fmt.localiseDigits(legRow.amountText)
                    leftPadding: 26
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onTextEdited: pay.setAmountText(legRow.index, text)
                    onTextChanged: Fmt.showTypedDigits(legAmount)
                    onActiveFocusChanged: if (activeFocus) selectAll()
                    Text {
                        font.pixelSize: AppTheme.bodySize
                        text: "৳"
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: AppColors.mutedForeground
                    }
                }
                ToolButton {
                    visible: pay.legRows.count > 1
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("ui_sales.remove_payment")
                    contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.destructive }
                    onClicked: pay.removeLeg(legRow.index)
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            objectName: "paymentAmountError"
            visible: pay.amountError !== ""
            text: pay.amountError
            wrapMode: Text.Wrap
            color: AppColors.destructive
            font.pixelSize: AppTheme.smallSize
        }
        Button {
            Layout.leftMargin: 12
            flat: true
            text: "+ " + qsTr("auto.add_payment_method")
            onClicked: pay.addLeg()
        }
        Text {
            textFormat: Text.PlainText
            Layout.leftMargin: 20
            objectName: "paymentChange"
            visible: pay.showChange
            text: I18n.fill(qsTr("auto.change_amount"), { amount: pay.changeText })
            color: AppColors.gold
            font.bold: true
            font.pixelSize: AppTheme.bodySize
        }
        Text {
            textFormat: Text.PlainText
            Layout.leftMargin: 20
            visible: pay.showShort
            text: I18n.fill(qsTr("auto.short_amount"), { amount: pay.shortText })
            color: AppColors.destructive
            font.bold: true
            font.pixelSize: AppTheme.bodySize
        }
        CheckBox {
            Layout.leftMargin: 12
            objectName: "keepExcess"
            visible: pay.showChange
            text: qsTr("auto.keep_excess_as_advance")
            checked: pay.keepExcess
            onToggled: pay.keepExcess = checked
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                flat: true
                text: qsTr("auto.canceled")
                onClicked: root.close()
            }
            Button {
                objectName: "confirmPayment"
                text: qsTr("auto.confirm_payment")
                enabled: pay.canConfirm
                highlighted: true
                onClicked: root.closeWith({ legs: pay.result(), keepExcess: pay.keepExcess })
            }
        }
    }
}
