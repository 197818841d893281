import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Closing a running order: the bill with the typed discount, up to seven payment lines,
// what is still missing or the change to give, the customer who owes a short rest, and
// the settlement. It closes only by its own buttons; a settlement in doubt is sent again
// as it went.
DesktopSheet {
    id: sheet
    objectName: "settleSheet"
    dismissible: false
    preferredWidth: 520
    property var controller: null
    readonly property var c: controller

    function money(v) { return Fmt.money(v) }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        implicitWidth: 500
        spacing: 8
        Text { text: qsTr("restaurant.settle.title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 4
            Text { Layout.fillWidth: true; text: qsTr("restaurant.settle.subtotal"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; text: sheet.money(sheet.c ? sheet.c.subtotal : 0); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text { visible: !!sheet.c && sheet.c.clampedDiscount > 0; Layout.fillWidth: true; text: qsTr("restaurant.settle.discount"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; visible: !!sheet.c && sheet.c.clampedDiscount > 0; text: "-" + sheet.money(sheet.c ? sheet.c.clampedDiscount : 0); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text { visible: !!sheet.c && sheet.c.serviceCharge > 0; Layout.fillWidth: true; text: qsTr("restaurant.settle.service_charge"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; visible: !!sheet.c && sheet.c.serviceCharge > 0; text: sheet.money(sheet.c ? sheet.c.serviceCharge : 0); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text { visible: !!sheet.c && sheet.c.deliveryCharge > 0; Layout.fillWidth: true; text: qsTr("restaurant.settle.delivery"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; visible: !!sheet.c && sheet.c.deliveryCharge > 0; text: sheet.money(sheet.c ? sheet.c.deliveryCharge : 0); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Rectangle { Layout.columnSpan: 2; Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
            Text { Layout.fillWidth: true; text: qsTr("restaurant.settle.total"); font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; objectName: "settleTotal"; text: sheet.money(sheet.c ? sheet.c.total : 0); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.primary }
        }
        Text {
            Layout.fillWidth: true
            visible: !!sheet.c && !sheet.c.rateKnown
            wrapMode: Text.Wrap
            text: qsTr("restaurant.settle.service_charge_unknown")
            font.pixelSize: AppTheme.captionSize
            color: AppColors.warning
        }
        TextField {
            id: discountField
            objectName: "discountField"
            Layout.fillWidth: true
            maximumLength: TextLimits.number
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9০-৯.]*/ }
            font.pixelSize: AppTheme.fieldSize
            placeholderText: qsTr("restaurant.settle.discount_label")
            text: sheet.c ? Fmt.localiseDigits(sheet.c.discountText) : ""
            onTextEdited: sheet.c.discountText = text
            onTextChanged: Fmt.showTypedDigits(discountField)
            enabled: !!sheet.c && !sheet.c.pending
        }
        RowLayout {
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: qsTr("restaurant.settle.tender_label"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
            Button {
                objectName: "addMethod"
                visible: !!sheet.c && sheet.c.legs.length < 7
                flat: true
                text: "+ " + qsTr("restaurant.settle.add_method")
                font.pixelSize: AppTheme.labelSize
                onClicked: sheet.c.addLeg()
                enabled: !!sheet.c && !sheet.c.pending
            }
        }
        LayoutRepeater {
            // One row a line, by count: each change hands the lines anew, and rows made
            // anew on every key would take the typed box's focus away at its first key.
            model: sheet.c ? sheet.c.legs.length : 0
            RowLayout {
                id: leg
                required property int index
                readonly property var line: sheet.c && index < sheet.c.legs.length ? sheet.c.legs[index] : ({ method: "", amountText: "" })
                Layout.fillWidth: true
                spacing: 8
                ComboBox {
                    Layout.preferredWidth: 180
                    font.pixelSize: AppTheme.fieldSize
                    model: sheet.c.methods
                    displayText: qsTr("restaurant.settle.method_" + leg.line.method)
                    currentIndex: sheet.c.methods.indexOf(leg.line.method)
                    delegate: ItemDelegate {
                        required property var modelData
                        width: ListView.view ? ListView.view.width : implicitWidth
                        text: qsTr("restaurant.settle.method_" + modelData)
                        font.pixelSize: AppTheme.fieldSize
                    }
                    onActivated: index => sheet.c.setLegMethod(leg.index, sheet.c.methods[index])
                    enabled: !sheet.c.pending
                }
                TextField {
                    id: legAmount
                    objectName: "legAmount"
                    Layout.fillWidth: true
                    maximumLength: TextLimits.number
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    validator: RegularExpressionValidator { regularExpression: /[0-9০-৯.]*/ }
                    font.pixelSize: AppTheme.fieldSize
                    leftPadding: 28
                    text: Fmt.localiseDigits(leg.line.amountText)
                    onTextEdited: sheet.c.setLegAmount(leg.index, text)
                    onTextChanged: Fmt.showTypedDigits(legAmount)
                    enabled: !sheet.c.pending
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; font.pixelSize: AppTheme.fieldSize; color: AppColors.mutedForeground }
                }
                ToolButton {
                    visible: sheet.c.legs.length > 1
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("restaurant.settle.remove_method")
                    contentItem: MaterialIcon { name: "close"; size: 20; color: AppColors.destructive }
                    onClicked: sheet.c.removeLeg(leg.index)
                    enabled: !sheet.c.pending
                }
            }
        }
        Rectangle {
            objectName: "settleBand"
            Layout.fillWidth: true
            implicitHeight: band.implicitHeight + 16
            radius: 8
            readonly property color tone: sheet.c && sheet.c.remaining > 0 ? AppColors.warning : AppColors.success
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
            Text {
                textFormat: Text.PlainText
                id: band
                anchors.centerIn: parent
                text: !sheet.c ? "" : sheet.c.remaining > 0 ? I18n.fill(qsTr("restaurant.settle.remaining"), { amount: sheet.money(sheet.c.remaining) })
                    : sheet.c.change > 0 ? I18n.fill(qsTr("restaurant.settle.change_due"), { amount: sheet.money(sheet.c.change) })
                    : qsTr("restaurant.settle.paid_in_full")
                font.pixelSize: AppTheme.bodySize
                font.bold: true
                color: AppTheme.readable(parent.tone, Qt.tint(AppColors.card, parent.color))
            }
        }
        Text {
            visible: !!sheet.c && sheet.c.isShort
            text: qsTr("restaurant.settle.due_customer_label")
            font.pixelSize: AppTheme.captionSize
            color: AppColors.mutedForeground
        }
        ElidedComboBox {
            objectName: "contactPicker"
            Layout.fillWidth: true
            visible: !!sheet.c && sheet.c.isShort
            font.pixelSize: AppTheme.fieldSize
            model: sheet.c ? sheet.c.contacts : []
            textRole: "name"
            valueRole: "remoteId"
            displayText: currentIndex < 0 ? qsTr("restaurant.settle.pick_customer") : currentText
            currentIndex: sheet.c ? indexOfValue(sheet.c.contactId) : -1
            onActivated: sheet.c.chooseContact(currentValue)
            enabled: !!sheet.c && !sheet.c.pending
        }
        Text {
            Layout.fillWidth: true
            visible: !!sheet.c && sheet.c.pending
            wrapMode: Text.Wrap
            text: qsTr("restaurant.settle.in_doubt")
            font.pixelSize: AppTheme.captionSize
            color: AppColors.warning
        }
        Rectangle {
            objectName: "settleError"
            Layout.fillWidth: true
            visible: !!sheet.c && sheet.c.sheetError.length > 0
            implicitHeight: err.implicitHeight + 16
            radius: 8
            color: Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.10)
            border.color: AppColors.destructive
            // The red in a shade its small text reads in on the red's tint.
            Text { textFormat: Text.PlainText; id: err; anchors.fill: parent; anchors.margins: 8; wrapMode: Text.Wrap; text: sheet.c ? sheet.c.sheetError : ""; font.pixelSize: AppTheme.captionSize; color: AppTheme.readable(AppColors.destructive, Qt.tint(AppColors.card, parent.color)) }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                flat: true
                enabled: !!sheet.c && !sheet.c.busy
                text: qsTr("restaurant.settle.cancel")
                onClicked: sheet.close()
            }
            Button {
                objectName: "settleConfirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                implicitHeight: 48
                highlighted: true
                enabled: !!sheet.c && !sheet.c.busy
                text: !sheet.c ? "" : sheet.c.busy ? "…" : sheet.c.pending ? qsTr("restaurant.settle.retry") : qsTr("restaurant.settle.confirm")
                font.bold: true
                onClicked: sheet.c.confirm()
            }
        }
    }
}
