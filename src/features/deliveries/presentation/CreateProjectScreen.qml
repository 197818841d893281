import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new project: a name is required; the budget, when typed, must be a number (a refusal
// is shown under the field); the client and the two days are optional. The form closes
// after the save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    property var party: null

    ProjectFormController {
        id: ctl
        objectName: "projectFormController"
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
                    text: qsTr("auto.new_project")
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
                    FieldLabel { text: qsTr("auto.project_name") }
                    FieldLabel { text: qsTr("auto.budget") }
                    InputField { objectName: "nameField"; Layout.preferredWidth: 1; maximumLength: TextLimits.name; placeholderText: qsTr("auto.project_name_hint"); text: ctl.name; onTextEdited: ctl.name = text }
                    InputField {
                        objectName: "budgetField"
                        Layout.preferredWidth: 1
                        maximumLength: TextLimits.number
                        placeholderText: Fmt.localiseDigits("0")
                        leftPadding: 30
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: Fmt.localiseDigits(ctl.budget)
                        onTextEdited: ctl.budget = text
                        Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                    }
                    Item { implicitHeight: 1; Layout.fillWidth: true; Layout.preferredWidth: 1 }
                    FieldError { objectName: "budgetError"; text: ctl.budgetError }
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("auto.client_optional") }
                PartyField {
                    objectName: "projectClient"
                    Layout.fillWidth: true
                    label: qsTr("auto.select_customer")
                    partyType: "customer"
                    // The form drops a client chosen in a file that has since gone.
                    value: ctl.customerId > 0 ? page.party : null
                    clearable: true
                    onChanged: (chosen) => { page.party = chosen; ctl.customerId = chosen && chosen.id ? chosen.id : 0 }
                    onCleared: { page.party = null; ctl.customerId = 0 }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    spacing: 12
                    DocumentDateField {
                        objectName: "startDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTr("auto.start_date")
                        date: ctl.startDate
                        text: ctl.dayText(ctl.startDate)
                        minimumDate: new Date(2020, 0, 1)
                        maximumDate: new Date(2040, 0, 1)
                        startOf: (d) => (d && !isNaN(d.getTime())) ? d : Fmt.today()
                        onPicked: (value) => ctl.startDate = value
                    }
                    DocumentDateField {
                        objectName: "endDateField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: qsTr("auto.end_date")
                        date: ctl.endDate
                        text: ctl.dayText(ctl.endDate)
                        minimumDate: new Date(2020, 0, 1)
                        maximumDate: new Date(2040, 0, 1)
                        startOf: (d) => (d && !isNaN(d.getTime())) ? d : Fmt.today()
                        onPicked: (value) => ctl.endDate = value
                    }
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
