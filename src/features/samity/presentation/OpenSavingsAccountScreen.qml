import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Opens a savings account for a member under an active scheme the server knows, with
// an optional opening deposit. The server gives the number and the maturity date.
Page {
    id: page
    objectName: "openSavingsAccountScreen"
    property int memberId: 0
    property string schemeId: ""
    property date openedDate: Fmt.today()
    background: Rectangle { color: AppColors.canvas }

    SamitySavingsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }
    Component.onCompleted: if (memberId > 0) ctl.chooseMember(memberId)

    function enrol() {
        const spec = AppMenu.resolveType("AddMemberScreen", "নতুন সদস্য", "New member", {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 520)
            x: (parent.width - width) / 2
            y: 24
            spacing: 12
            Text { text: qsTr("ui_samity.open_savings.title"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            AppCard {
                Layout.fillWidth: true
                padding: 20
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    MemberField { label: qsTr("ui_samity.common.member"); member: ctl.chosenMember; onTapped: pickerSheet.openFresh() }
                    EmptyState {
                        visible: ctl.schemes.length === 0
                        Layout.fillWidth: true
                        icon: "savings"
                        message: qsTr("ui_samity.open_savings.no_schemes")
                    }
                    SamityDropdown {
                        objectName: "savingsScheme"
                        visible: ctl.schemes.length > 0
                        label: qsTr("ui_samity.open_savings.scheme")
                        items: [{ value: "", label: qsTr("auto.select_scheme") }].concat(ctl.schemes)
                        value: page.schemeId
                        onChosen: (v) => page.schemeId = v
                    }
                    SamityDateField {
                        visible: ctl.schemes.length > 0
                        label: qsTr("ui_samity.open_savings.opened_date")
                        value: page.openedDate
                        onTapped: { picker.selectedDate = page.openedDate; picker.minimumDate = new Date(2000, 0, 1); picker.maximumDate = Fmt.tomorrow(); picker.open() }
                    }
                    SamityAmountField {
                        id: deposit
                        objectName: "openingDeposit"
                        visible: ctl.schemes.length > 0
                        label: qsTr("ui_samity.open_savings.opening_deposit")
                        helpText: qsTr("ui_samity.open_savings.opening_deposit_help")
                        errorText: ctl.amountError
                    }
                    Button {
                        objectName: "openAccount"
                        visible: ctl.schemes.length > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        highlighted: true
                        enabled: !ctl.busy
                        text: qsTr("ui_samity.open_savings.open")
                        onClicked: ctl.openAccount(page.schemeId, page.openedDate, deposit.text)
                    }
                }
            }
        }
    }
    MemberPickerSheet { id: pickerSheet; onPicked: (id) => ctl.chooseMember(id); onEnrolRequested: { pickerSheet.close(); page.enrol() } }
    DatePickerDialog { id: picker; onPicked: (value) => page.openedDate = value }
    SnackBarHost { id: snack }
}
