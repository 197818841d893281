import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new loan taken: lender, type, principal, rate, tenure, start date and notes. It is
// recorded active with nothing repaid; the form closes after the save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LoanFormController {
        id: ctl
        objectName: "loanFormController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.DemiBold
        color: AppColors.foreground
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
                    text: qsTr("auto.new_loan")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("auto.lender_name") }
                InputField { objectName: "lenderField"; maximumLength: TextLimits.name; placeholderText: qsTr("auto.lender_name_hint"); text: ctl.lender; onTextEdited: ctl.lender = text }
                FieldLabel { text: qsTr("auto.loan_type") }
                ComboBox {
                    objectName: "typeBox"
                    Layout.fillWidth: true
                    font.pixelSize: AppTheme.fieldSize
                    textRole: "label"
                    valueRole: "value"
                    model: ctl.loanTypes()
                    currentIndex: Math.max(0, indexOfValue(ctl.loanType))
                    onActivated: ctl.loanType = currentValue || "bank"
                }
                FieldLabel { text: qsTr("auto.principal_amount") }
                InputField {
                    objectName: "principalField"
                    maximumLength: TextLimits.number
                    placeholderText: Fmt.localiseDigits("0")
                    leftPadding: 30
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    text: Fmt.localiseDigits(ctl.principal)
                    onTextEdited: ctl.principal = text
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        FieldLabel { text: qsTr("auto.interest_rate_percent") }
                        InputField { objectName: "rateField"; maximumLength: TextLimits.number; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhFormattedNumbersOnly; text: Fmt.localiseDigits(ctl.interestRate); onTextEdited: ctl.interestRate = text }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        FieldLabel { text: qsTr("auto.tenure_months") }
                        InputField { objectName: "tenureField"; maximumLength: TextLimits.number; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhDigitsOnly; text: Fmt.localiseDigits(ctl.tenure); onTextEdited: ctl.tenure = text }
                    }
                }
                DocumentDateField {
                    objectName: "startDateField"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    label: qsTr("auto.start_date")
                    date: ctl.startDate
                    text: Fmt.date(ctl.startDate)
                    minimumDate: new Date(2015, 0, 1)
                    maximumDate: new Date(2040, 0, 1)
                    startOf: (d) => d
                    onPicked: (value) => ctl.startDate = value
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
                        Text { textFormat: Text.PlainText; text: ctl.busy ? qsTr("auto.saving_in_progress") : qsTr("auto.save"); color: "white"; font.pixelSize: AppTheme.bodySize; font.bold: true }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }
    }
}
