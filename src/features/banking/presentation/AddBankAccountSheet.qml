import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The new-account sheet. Its add button asks the hub's controller to save and stays
// disabled while that save runs; the sheet closes when the controller reports the save.
DesktopSheet {
    id: sheet
    property var controller: null
    property string accountType: "current"
    property date openedOn: Fmt.today()

    function reset() {
        nameField.text = ""
        bankField.text = ""
        branchField.text = ""
        numberField.text = ""
        openingField.text = "0"
        sheet.accountType = "current"
        sheet.openedOn = Fmt.today()
    }
    function submit() {
        if (!sheet.controller || sheet.controller.busy)
            return
        sheet.controller.createAccount(nameField.text, bankField.text, branchField.text, numberField.text,
            sheet.accountType, openingField.text, sheet.openedOn)
    }

    Connections {
        target: sheet.controller
        ignoreUnknownSignals: true
        function onSaved() { sheet.close() }
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        implicitWidth: 420
        spacing: 12
        Text {
            Layout.topMargin: 4
            text: qsTr("auto.new_bank_account")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        TextField { id: nameField; objectName: "accountName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.account_name") }
        TextField { id: bankField; objectName: "bankName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.bank_name") }
        TextField { id: branchField; objectName: "branchName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.branch_optional") }
        TextField { id: numberField; objectName: "accountNumber"; Layout.fillWidth: true; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.account_number") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 2
                Text { text: qsTr("auto.account_type"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                ComboBox {
                    id: typeBox
                    objectName: "accountType"
                    Layout.fillWidth: true
                    font.pixelSize: AppTheme.fieldSize
                    textRole: "text"
                    valueRole: "value"
                    model: [{ text: qsTr("ui_banking.current"), value: "current" }, { text: qsTr("ui_banking.savings"), value: "savings" }]
                    currentIndex: sheet.accountType === "savings" ? 1 : 0
                    onActivated: sheet.accountType = currentValue
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 2
                Text { text: qsTr("auto.opening_balance"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                TextField {
                    id: openingField
                    onTextChanged: Fmt.showTypedDigits(openingField)
                    objectName: "openingBalance"
                    maximumLength: TextLimits.number
                    Layout.fillWidth: true
                    text: Fmt.localiseDigits("0")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("auto.opening_balance")
                }
            }
        }
        Text { text: qsTr("auto.opening_balance_date"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        Rectangle {
            objectName: "openedOn"
            Layout.fillWidth: true
            implicitHeight: 44
            radius: AppTheme.inputRadius
            border.color: AppColors.border
            color: "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: Fmt.date(sheet.openedOn); font.pixelSize: AppTheme.fieldSize; color: AppColors.foreground }
                MaterialIcon { name: "calendar_today"; size: 18; color: AppColors.mutedForeground }
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: picker.open() }
        }
        Button {
            objectName: "addAccount"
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
        selectedDate: sheet.openedOn
        minimumDate: new Date(2000, 0, 1)
        maximumDate: Fmt.today()
        onPicked: (value) => sheet.openedOn = value
    }
}
