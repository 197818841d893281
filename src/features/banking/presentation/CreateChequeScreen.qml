import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new cheque, received from a customer or issued to a supplier. It starts pending; the
// form closes after the save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    property var party: null

    ChequeFormController {
        id: ctl
        objectName: "chequeFormController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
        // A party the controller let go (another company's file) is no longer shown.
        onContactChanged: if (ctl.contactId <= 0) page.party = null
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        color: AppColors.foreground
    }
    component TypeTile: Rectangle {
        id: tile
        property string value: ""
        property string label: ""
        property string iconName: ""
        property color tone: AppColors.primary
        readonly property bool chosen: ctl.type === value
        // A shade of the tone the label reads in on its tint of the card.
        readonly property color ink: AppTheme.readable(tone, AppColors.card)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 52
        radius: AppTheme.cardRadius
        color: chosen ? Qt.alpha(ink, 0.12) : AppColors.card
        border.color: chosen ? ink : AppColors.border
        border.width: chosen ? 1.5 : 1
        RowLayout {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon { name: tile.iconName; size: 20; color: tile.chosen ? tile.ink : AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; text: tile.label; font.pixelSize: AppTheme.bodySize; font.bold: tile.chosen; color: tile.chosen ? tile.ink : AppColors.mutedForeground }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.type = tile.value }
    }
    component InputField: TextField {
        Layout.fillWidth: true
        font.pixelSize: AppTheme.fieldSize
        selectByMouse: true
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: body
                width: parent.width - 32
                x: 16
                y: 16
                spacing: 6

                Text {
                    text: qsTr("auto.new_cheque")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    TypeTile { objectName: "typeReceived"; value: "received"; label: qsTr("auto.received_type_label"); iconName: "south_west"; tone: AppColors.success }
                    TypeTile { objectName: "typeIssued"; value: "issued"; label: qsTr("auto.issued_type_label"); iconName: "north_east"; tone: AppColors.destructive }
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("auto.cheque_number") }
                InputField { objectName: "numberField"; maximumLength: TextLimits.number; placeholderText: qsTr("auto.cheque_number_hint"); text: ctl.number; onTextEdited: ctl.number = text }
                FieldLabel { text: qsTr("auto.bank_name") }
                InputField { objectName: "bankField"; maximumLength: TextLimits.name; placeholderText: qsTr("auto.bank_name_hint"); text: ctl.bankName; onTextEdited: ctl.bankName = text }
                FieldLabel { text: qsTr("auto.branch_optional") }
                InputField { objectName: "branchField"; maximumLength: TextLimits.name; placeholderText: qsTr("auto.branch_name"); text: ctl.branch; onTextEdited: ctl.branch = text }
                FieldLabel { text: qsTr("auto.amount_money") }
                InputField {
                    objectName: "amountField"
                    maximumLength: TextLimits.number
                    placeholderText: Fmt.localiseDigits("0")
                    leftPadding: 30
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: Fmt.localiseDigits(ctl.amount)
                    onTextEdited: ctl.amount = text
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    DocumentDateField {
                        objectName: "issueDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTr("auto.issue_date")
                        date: ctl.issueDate
                        text: ctl.dayText(ctl.issueDate)
                        minimumDate: new Date(2020, 0, 1)
                        maximumDate: new Date(2035, 0, 1)
                        startOf: (d) => d
                        onPicked: (value) => ctl.issueDate = value
                    }
                    DocumentDateField {
                        objectName: "maturityDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTr("auto.maturity_date")
                        date: ctl.maturityDate
                        text: ctl.dayText(ctl.maturityDate)
                        minimumDate: new Date(2020, 0, 1)
                        maximumDate: new Date(2035, 0, 1)
                        startOf: (d) => d
                        onPicked: (value) => ctl.maturityDate = value
                    }
                }
                FieldLabel {
                    Layout.topMargin: 8
                    text: ctl.type === "received" ? qsTr("auto.received_from_optional") : qsTr("auto.issued_to_optional")
                }
                PartyField {
                    objectName: "chequeParty"
                    Layout.fillWidth: true
                    label: qsTr("auto.select_option")
                    partyType: ctl.type === "received" ? "customer" : "supplier"
                    value: page.party
                    clearable: true
                    onChanged: (chosen) => { page.party = chosen; ctl.contactId = chosen && chosen.id ? chosen.id : 0 }
                    onCleared: { page.party = null; ctl.contactId = 0 }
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
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    Layout.preferredHeight: 52
                    highlighted: true
                    enabled: !ctl.busy
                    onClicked: ctl.save()
                    contentItem: RowLayout {
                        spacing: 8
                        Item { Layout.fillWidth: true }
                        BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                        MaterialIcon { visible: !ctl.busy; name: "check"; size: 18; color: "white" }
                        Text { textFormat: Text.PlainText; text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save"); color: "white"; font.pixelSize: AppTheme.bodySize; font.bold: true }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }
    }
}
