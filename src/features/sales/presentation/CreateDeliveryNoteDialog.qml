import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Records a delivery, partial or full, against one server sales order: a quantity field
// for every line with something left to deliver, starting at what is left. A success
// closes the dialog with the new note; the close button closes it without one, also
// while a post runs (the post still reaches the server), and so does a note made in a
// session that has ended since.
AppDialog {
    id: root
    property var order
    signal notice(string text, string kind)
    dismissible: false

    CreateDeliveryNoteController {
        id: form
        order: root.order
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (note) => root.closeWith(note)
        onDropped: root.closeWith(undefined)
    }

    preferredWidth: 760
    contentItem: ColumnLayout {
        spacing: 12
        RowLayout {
            id: header
            Layout.margins: 20
            Layout.bottomMargin: 0
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    text: qsTr("auto.create_delivery_note")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: form.subtitle
                    font.pixelSize: AppTheme.captionSize
                    color: AppColors.mutedForeground
                }
            }
            ToolButton {
                objectName: "closeButton"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_sales.close")
                contentItem: MaterialIcon { name: "close"; size: 20; color: AppColors.foreground }
                onClicked: root.closeWith(undefined)
            }
        }
        OrderDateField {
            Layout.leftMargin: 20
            label: qsTr("auto.delivery_date")
            value: form.deliveryDate
            text: form.dateText
            onPicked: (d) => form.deliveryDate = d
        }
        RowLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Repeater {
                model: [
                    { key: "auto.item", share: 3, right: false },
                    { key: "auto.ordered", share: 2, right: true },
                    { key: "auto.remaining", share: 2, right: true },
                    { key: "auto.now", share: 2, right: true }
                ]
                Text {
                    textFormat: Text.PlainText
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: modelData.share
                    horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                    text: qsTr(modelData.key)
                    font.pixelSize: AppTheme.captionSize
                    font.weight: Font.DemiBold
                    color: AppColors.mutedForeground
                }
            }
        }
        ListView {
            id: linesView
            objectName: "deliveryLines"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            // Every line shows up to the dialog's 640; beyond that the lines scroll.
            Layout.preferredHeight: Math.max(48, Math.min(contentHeight, 380))
            clip: true
            model: form.lines
            delegate: ColumnLayout {
                required property var modelData
                width: linesView.width
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        elide: Text.ElideRight
                        text: modelData.description
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        horizontalAlignment: Text.AlignRight
                        text: Fmt.localiseDigits(modelData.ordered)
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        horizontalAlignment: Text.AlignRight
                        text: Fmt.localiseDigits(modelData.remaining)
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        implicitHeight: qtyField.implicitHeight
                        TextField {
                            maximumLength: TextLimits.number
                            font.pixelSize: AppTheme.fieldSize
                            id: qtyField
                            objectName: "qty_" + modelData.lineId
                            visible: modelData.editable
                            anchors.right: parent.right
                            width: Math.min(parent.width, 120)
                            horizontalAlignment: TextInput.AlignRight
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            // A row scrolled out is made anew when it comes back: it
                            // shows what was typed, which is what a submit sends.
                            text: Fmt.localiseDigits(form.quantityText(modelData.lineId))
                            onTextEdited: form.setQuantityText(modelData.lineId, text)
                            onTextChanged: Fmt.showTypedDigits(qtyField)
                            onActiveFocusChanged: if (activeFocus) selectAll()
                        }
                        Text {
                            visible: !modelData.editable
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: "—"
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                    }
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            }
        }
        Button {
            objectName: "createDeliveryButton"
            Layout.fillWidth: true
            Layout.margins: 20
            Layout.topMargin: 0
            highlighted: true
            enabled: !form.busy
            text: form.busy ? "" : qsTr("auto.create_delivery")
            onClicked: form.submit()
            BusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: form.busy
                running: visible
            }
        }
    }
}
