import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One parsed entry, editable before it is written: the party, the sale lines, the
// category, the invoice to settle, the amount and the method. Once written it takes no
// space; its outcome stands in the chat as a reply.
Rectangle {
    id: card
    property EntryCardController ctl: null
    objectName: "entryConfirmCard"
    visible: ctl !== null && !ctl.done
    implicitHeight: visible ? body.implicitHeight + 24 : 0
    radius: AppRadius.cardR
    color: AppColors.tintPrimary
    border.color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.3)

    function indexOfValue(options, value) {
        for (let i = 0; i < options.length; ++i)
            if (options[i].value === value)
                return i
        return -1
    }
    component Labeled: ColumnLayout {
        property string label: ""
        default property alias content: holder.data
        spacing: 2
        Text { textFormat: Text.PlainText; text: parent.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        Column {
            id: holder
            Layout.fillWidth: true
        }
    }
    component Choice: ElidedComboBox {
        property var options: []
        property string chosen: ""
        signal picked(string value)
        width: parent ? parent.width : implicitWidth
        model: options
        textRole: "label"
        valueRole: "value"
        currentIndex: { const i = card.indexOfValue(options, chosen); return i < 0 ? options.length - 1 : i }
        onActivated: (i) => picked(options[i].value)
    }

    ColumnLayout {
        id: body
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            // The kind's sign from the icon font: no font here draws the emoji.
            MaterialIcon {
                objectName: "cardTitleIcon"
                readonly property var byIntent: ({ sale: "receipt_long", expense: "payments", receive_payment: "savings", pay_supplier: "local_shipping" })
                visible: name.length > 0
                name: card.ctl ? (byIntent[card.ctl.intent] || "") : ""
                size: AppTheme.bodySize + 2
                color: AppColors.inkNavy
            }
            Text { textFormat: Text.PlainText; text: card.ctl ? card.ctl.title : ""; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.inkNavy }
            Text {
                textFormat: Text.PlainText
                visible: card.ctl && card.ctl.lowConfidence
                text: "⚠️ " + qsTr("auto.please_verify")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.goldText
            }
            Item { Layout.fillWidth: true }
        }
        Labeled {
            Layout.fillWidth: true
            visible: card.ctl && card.ctl.showParty
            label: card.ctl ? card.ctl.partyLabel : ""
            Choice {
                objectName: "cardParty"
                visible: card.ctl && card.ctl.contactOptions.length > 0
                options: card.ctl ? card.ctl.contactOptions : []
                chosen: card.ctl ? card.ctl.contactId : ""
                onPicked: (v) => card.ctl.contactId = v
            }
            Text {
                textFormat: Text.PlainText
                visible: card.ctl && card.ctl.contactOptions.length === 0
                width: parent.width
                elide: Text.ElideRight
                text: card.ctl ? card.ctl.partyLine : ""
                font.pixelSize: AppTheme.bodySize
                color: card.ctl && card.ctl.partyLineIsNew ? AppColors.success : AppColors.mutedForeground
            }
        }
        LayoutRepeater {
            // One row a line, by count: each change hands the lines anew, and rows made
            // anew on every key would take the typed box's focus away at its first key.
            model: card.ctl && card.ctl.intent === "sale" ? card.ctl.lines.length : 0
            delegate: RowLayout {
                required property int index
                readonly property var line: card.ctl && index < card.ctl.lines.length ? card.ctl.lines[index]
                    : ({ candidates: [], productId: "", name: "", quantityText: "", unitPriceText: "" })
                Layout.fillWidth: true
                spacing: 8
                Labeled {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 5
                    label: qsTr("auto.product_label")
                    Choice {
                        visible: line.candidates.length >= 2
                        options: line.candidates
                        chosen: line.productId
                        onPicked: (v) => card.ctl.setLineProduct(index, v)
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: line.candidates.length < 2
                        width: parent.width
                        elide: Text.ElideRight
                        text: line.name
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                }
                Labeled {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    label: qsTr("auto.quantity_label")
                    TextField {
                        font.pixelSize: AppTheme.fieldSize
                        width: parent.width
                        id: lineQuantity
                        objectName: "lineQuantity" + index
                        text: Fmt.localiseDigits(line.quantityText)
                        maximumLength: 16
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextEdited: card.ctl.setLineQuantity(index, text)
                        onTextChanged: Fmt.showTypedDigits(lineQuantity)
                    }
                }
                Labeled {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    label: qsTr("auto.unit_price_label")
                    TextField {
                        font.pixelSize: AppTheme.fieldSize
                        width: parent.width
                        id: linePrice
                        objectName: "linePrice" + index
                        text: Fmt.localiseDigits(line.unitPriceText)
                        maximumLength: 16
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        onTextEdited: card.ctl.setLineUnitPrice(index, text)
                        onTextChanged: Fmt.showTypedDigits(linePrice)
                    }
                }
            }
        }
        Labeled {
            Layout.fillWidth: true
            visible: card.ctl && card.ctl.intent === "expense" && card.ctl.categoryOptions.length > 0
            label: qsTr("auto.expense_category")
            Choice {
                options: card.ctl ? card.ctl.categoryOptions : []
                chosen: card.ctl ? card.ctl.categoryAccountId : ""
                onPicked: (v) => card.ctl.categoryAccountId = v
            }
        }
        Labeled {
            Layout.fillWidth: true
            visible: card.ctl && (card.ctl.intent === "receive_payment" || card.ctl.intent === "pay_supplier")
                     && card.ctl.invoiceOptions.length > 0
            label: qsTr("auto.which_invoice_to_apply")
            Choice {
                objectName: "cardInvoice"
                options: card.ctl ? card.ctl.invoiceOptions : []
                chosen: card.ctl ? card.ctl.invoiceId : ""
                onPicked: (v) => card.ctl.invoiceId = v
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Labeled {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: card.ctl ? card.ctl.amountLabel : ""
                TextField {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "cardAmount"
                    width: parent.width
                    text: card.ctl ? Fmt.localiseDigits(card.ctl.amountText) : ""
                    maximumLength: 16
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    onTextEdited: card.ctl.setAmount(text)
                }
            }
            Labeled {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTr("auto.payment_method_label")
                Choice {
                    objectName: "cardMethod"
                    options: card.ctl ? card.ctl.methodOptions : []
                    chosen: card.ctl ? card.ctl.method : "cash"
                    onPicked: (v) => card.ctl.method = v
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: card.ctl && card.ctl.intent === "sale"
            horizontalAlignment: Text.AlignRight
            textFormat: Text.StyledText
            text: card.ctl ? card.ctl.totalText + (card.ctl.dueText.length > 0
                  ? "&nbsp;&nbsp;&nbsp;<font color='" + AppColors.goldText + "'>" + card.ctl.dueText + "</font>" : "") : ""
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        IconTextButton {
            objectName: "cardWrite"
            Layout.fillWidth: true
            highlighted: true
            Material.accent: AppTheme.filledFill
            enabled: card.ctl && !card.ctl.busy
            text: card.ctl && card.ctl.busy ? qsTr("auto.writing_ellipsis") : "✍️ " + qsTr("auto.write_to_ledger")
            onClicked: card.ctl.confirm()
        }
    }
}
