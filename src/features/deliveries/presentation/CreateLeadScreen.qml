import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new lead: a name is required; the estimated value, when typed, must be a number (a
// refusal is shown under the field). The form closes after the save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LeadFormController {
        id: ctl
        objectName: "leadFormController"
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
                    text: qsTr("auto.new_lead")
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
                    FieldLabel { text: qsTr("auto.name") }
                    FieldLabel { text: qsTr("auto.source") }
                    InputField { objectName: "nameField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; text: ctl.name; onTextEdited: ctl.name = text }
                    ComboBox {
                        objectName: "sourceBox"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        model: ctl.sources()
                        textRole: "label"
                        valueRole: "value"
                        font.pixelSize: AppTheme.fieldSize
                        Component.onCompleted: currentIndex = indexOfValue(ctl.source)
                        onActivated: ctl.source = currentValue || "other"
                    }
                    FieldLabel { text: qsTr("auto.phone") }
                    FieldLabel { text: qsTr("auto.email") }
                    InputField { objectName: "phoneField"; Layout.preferredWidth: 1; maximumLength: TextLimits.number; inputMethodHints: Qt.ImhDialableCharactersOnly; text: ctl.phone; onTextEdited: ctl.phone = text }
                    InputField { objectName: "emailField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; inputMethodHints: Qt.ImhEmailCharactersOnly; text: ctl.email; onTextEdited: ctl.email = text }
                    FieldLabel { text: qsTr("auto.product_interest_optional") }
                    FieldLabel { text: qsTr("auto.estimated_value_taka") }
                    InputField { objectName: "interestField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; text: ctl.productInterest; onTextEdited: ctl.productInterest = text }
                    InputField {
                        objectName: "valueField"
                        Layout.preferredWidth: 1
                        maximumLength: TextLimits.number
                        placeholderText: Fmt.localiseDigits("0")
                        leftPadding: 30
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: Fmt.localiseDigits(ctl.estimatedValue)
                        onTextEdited: ctl.estimatedValue = text
                        Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                    }
                    Item { implicitHeight: 1; Layout.fillWidth: true; Layout.preferredWidth: 1 }
                    FieldError { objectName: "valueError"; text: ctl.valueError }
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
