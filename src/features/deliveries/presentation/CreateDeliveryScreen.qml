import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new delivery: recipient, phone and address are required; the amounts, when typed,
// must be numbers (a refusal is shown under its field). The form closes after the save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    DeliveryFormController {
        id: ctl
        objectName: "deliveryFormController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        // Equal shares in a grid: a label's own width must not widen its column.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        elide: Text.ElideRight
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        color: AppColors.foreground
    }
    component InputField: TextField {
        Layout.fillWidth: true
        font.pixelSize: AppTheme.fieldSize
        selectByMouse: true
    }
    component FieldError: Text {
        textFormat: Text.PlainText
        Layout.preferredWidth: 1
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.captionSize
        color: AppColors.destructive
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 88
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            // The form sits on a card, like the other forms of the app.
            Rectangle {
                x: 16
                y: 16
                width: parent.width - 32
                height: body.implicitHeight + 40
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
            }
            ColumnLayout {
                id: body
                width: parent.width - 72
                x: 36
                y: 36
                spacing: 6

                Text {
                    text: qsTr("auto.new_delivery")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 6
                    FieldLabel { text: qsTr("auto.recipient_name") }
                    FieldLabel { text: qsTr("auto.phone") }
                    InputField { objectName: "nameField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; text: ctl.recipientName; onTextEdited: ctl.recipientName = text }
                    InputField { objectName: "phoneField"; Layout.preferredWidth: 1; maximumLength: TextLimits.number; placeholderText: "01XXXXXXXXX"; inputMethodHints: Qt.ImhDialableCharactersOnly; text: ctl.recipientPhone; onTextEdited: ctl.recipientPhone = text }
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("auto.address") }
                TextArea {
                    objectName: "addressField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("auto.delivery_address")
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    text: ctl.recipientAddress
                    onTextChanged: if (text !== ctl.recipientAddress) ctl.recipientAddress = text
                }
                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    columns: 3
                    columnSpacing: 12
                    rowSpacing: 6
                    FieldLabel { text: qsTr("auto.area_optional") }
                    FieldLabel { text: qsTr("auto.cod_amount") }
                    FieldLabel { text: qsTr("auto.delivery_charge") }
                    InputField { objectName: "areaField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; placeholderText: qsTr("auto.area_example"); text: ctl.area; onTextEdited: ctl.area = text }
                    InputField { objectName: "codField"; Layout.preferredWidth: 1; maximumLength: TextLimits.number; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhFormattedNumbersOnly; text: Fmt.localiseDigits(ctl.codAmount); onTextEdited: ctl.codAmount = text }
                    InputField { objectName: "chargeField"; Layout.preferredWidth: 1; maximumLength: TextLimits.number; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhFormattedNumbersOnly; text: Fmt.localiseDigits(ctl.deliveryCharge); onTextEdited: ctl.deliveryCharge = text }
                    Item { implicitHeight: 1; Layout.fillWidth: true; Layout.preferredWidth: 1 }
                    FieldError { objectName: "codError"; text: ctl.codError }
                    FieldError { objectName: "chargeError"; text: ctl.chargeError }
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("auto.notes_optional") }
                TextArea {
                    objectName: "notesField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 64
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("auto.description")
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    text: ctl.notes
                    onTextChanged: if (text !== ctl.notes) ctl.notes = text
                }
                Button {
                    objectName: "saveButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 12
                    Layout.preferredHeight: 48
                    highlighted: true
                    enabled: !ctl.busy
                    onClicked: ctl.save()
                    contentItem: RowLayout {
                        spacing: 8
                        BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                        MaterialIcon { visible: !ctl.busy; name: "check"; size: 18; color: "white" }
                        Text { textFormat: Text.PlainText; text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save"); color: "white"; font.pixelSize: AppTheme.bodySize; font.bold: true }
                    }
                }
            }
        }
    }
}
