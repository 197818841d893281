import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The new-transaction sheet of one account: money in or out, the amount, description,
// reference and value date. Its add button stays disabled while the save runs; a
// refusal (a number that is none, an account no longer on this device) is shown by the
// screen and the sheet stays open; it closes when the controller reports the save.
DesktopSheet {
    id: sheet
    property var controller: null
    property string kind: "credit"
    property date when: Fmt.today()

    function reset() {
        amountField.text = ""
        descriptionField.text = ""
        referenceField.text = ""
        sheet.kind = "credit"
        sheet.when = Fmt.today()
    }
    function submit() {
        if (!sheet.controller || sheet.controller.busy)
            return
        sheet.controller.addTransaction(sheet.kind, amountField.text, descriptionField.text, referenceField.text, sheet.when)
    }
    function shownDate(d) { return Fmt.date(d) }

    Connections {
        target: sheet.controller
        ignoreUnknownSignals: true
        function onSaved() { sheet.close() }
    }

    component TypeTile: Rectangle {
        id: tile
        property string value
        property string label
        property color tone
        readonly property bool chosen: sheet.kind === value
        // Shades of the tone that the label reads on: on the card, and under white text.
        readonly property color ink: AppTheme.readable(tone, AppColors.card)
        readonly property color fill: AppTheme.readable(tone, AppTheme.onPrimary)
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: 42
        radius: 10
        color: chosen ? fill : Qt.rgba(ink.r, ink.g, ink.b, 0.08)
        border.color: chosen ? fill : Qt.rgba(ink.r, ink.g, ink.b, 0.3)
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: tile.label; font.bold: true; font.pixelSize: AppTheme.bodySize; color: tile.chosen ? AppTheme.onPrimary : tile.ink }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: sheet.kind = tile.value }
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        implicitWidth: 420
        spacing: 12
        Text {
            Layout.topMargin: 4
            text: qsTr("auto.new_transaction")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TypeTile { objectName: "kindCredit"; value: "credit"; label: qsTr("ui_banking.credit"); tone: AppColors.success }
            TypeTile { objectName: "kindDebit"; value: "debit"; label: qsTr("ui_banking.debit"); tone: AppColors.destructive }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Text { text: "৳"; font.pixelSize: AppTheme.fieldSize; color: AppColors.mutedForeground }
            TextField {
                id: amountField
                onTextChanged: Fmt.showTypedDigits(amountField)
                objectName: "amount"
                maximumLength: TextLimits.number
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font.pixelSize: AppTheme.fieldSize
                placeholderText: qsTr("ui_banking.amount")
            }
        }
        TextField { id: descriptionField; objectName: "description"; Layout.fillWidth: true; maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.description") }
        TextField { id: referenceField; objectName: "reference"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.reference") }
        Text { text: qsTr("ui_banking.date"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        Rectangle {
            objectName: "when"
            Layout.fillWidth: true
            implicitHeight: 44
            radius: AppTheme.inputRadius
            border.color: AppColors.border
            color: "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: sheet.shownDate(sheet.when); font.pixelSize: AppTheme.fieldSize; color: AppColors.foreground }
                MaterialIcon { name: "calendar_today"; size: 18; color: AppColors.mutedForeground }
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: picker.open() }
        }
        Button {
            objectName: "addTransaction"
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: 48
            highlighted: true
            enabled: !!sheet.controller && !sheet.controller.busy
            text: qsTr("auto.add_1")
            font.bold: true
            onClicked: sheet.submit()
        }
    }

    DatePickerDialog {
        id: picker
        selectedDate: sheet.when
        minimumDate: new Date(2020, 0, 1)
        maximumDate: Fmt.today()
        onPicked: (value) => sheet.when = value
    }
}
