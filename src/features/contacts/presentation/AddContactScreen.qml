import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The one form for a new customer, a new supplier or an edit of a contact. The area
// choice offers the active areas (and the contact's own stored area); "+ new area"
// asks for a name and finds an existing one before it makes another. A profile that may
// not save contacts sees the contact read-only, without a save button; so does an edit
// whose contact is not there (its form never turns into a new contact's).
Page {
    id: page
    property string initialType: "customer"
    property var contactId: undefined // a local id to edit
    readonly property bool customer: ctl.partyType === "customer"
    readonly property bool locked: !ctl.canSave
    readonly property bool opensAnEdit: contactId !== undefined && contactId !== null
    background: Rectangle { color: AppColors.canvas }

    ContactFormController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }
    Component.onCompleted: {
        if (opensAnEdit)
            ctl.startEdit(contactId)
        else
            ctl.startNew(initialType)
    }

    component Field: TextField {
        readOnly: page.locked
        font.pixelSize: AppTheme.fieldSize
        maximumLength: inputMethodHints & Qt.ImhFormattedNumbersOnly ? TextLimits.number
            : inputMethodHints & Qt.ImhDialableCharactersOnly ? TextLimits.phone
            : inputMethodHints & Qt.ImhEmailCharactersOnly ? TextLimits.email : TextLimits.name
        Layout.fillWidth: true
        selectByMouse: true
    }
    component Label2: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.smallSize
        color: AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: form
            width: Math.min(760, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12

            Text {
                textFormat: Text.PlainText
                text: ctl.editing || page.opensAnEdit ? qsTr("ui_contacts.edit_details")
                                  : (page.customer ? qsTr("ui_contacts.new_customer") : qsTr("auto.new_supplier"))
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: AppColors.foreground
            }
            // Why the form is empty: the contact opened for an edit is not there any more.
            Text {
                objectName: "formError"
                visible: text.length > 0
                text: ctl.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                font.pixelSize: AppTheme.bodySize
                color: AppColors.destructive
            }
            Text {
                objectName: "readOnlyNotice"
                visible: !ctl.canEdit
                text: qsTr("auto.contact_read_only")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            RowLayout {
                enabled: !page.locked
                RadioButton { objectName: "typeCustomer"; text: qsTr("ui_contacts.customer"); checked: page.customer; onClicked: ctl.setPartyType("customer") }
                RadioButton { objectName: "typeSupplier"; text: qsTr("ui_contacts.supplier"); checked: !page.customer; onClicked: ctl.setPartyType("supplier") }
            }
            Label2 { text: qsTr("ui_contacts.name") }
            Field {
                objectName: "nameField"
                text: ctl.name
                placeholderText: page.customer ? qsTr("ui_contacts.eg_velmar_traders") : qsTr("ui_contacts.e_g_dhaka_wholesale_ltd")
                onTextEdited: ctl.name = text
            }
            Text { textFormat: Text.PlainText; visible: ctl.nameError.length > 0; text: ctl.nameError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                Label2 { text: qsTr("ui_contacts.phone") }
                Label2 { text: qsTr("ui_contacts.email") }
                Field { objectName: "phoneField"; text: ctl.phone; placeholderText: Fmt.localiseDigits("01700000000"); inputMethodHints: Qt.ImhDialableCharactersOnly; onTextEdited: ctl.phone = text }
                Field { text: ctl.email; placeholderText: "name@example.com"; inputMethodHints: Qt.ImhEmailCharactersOnly; onTextEdited: ctl.email = text }
            }
            Label2 { text: qsTr("ui_contacts.address") }
            TextArea {
                font.pixelSize: AppTheme.fieldSize
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                readOnly: page.locked
                text: ctl.address
                wrapMode: TextEdit.Wrap
                onTextChanged: if (text !== ctl.address) ctl.address = text
            }
            GridLayout {
                Layout.fillWidth: true
                columns: page.customer ? 3 : 1
                columnSpacing: 12
                Label2 { text: qsTr("auto.area_zone") }
                Label2 { visible: page.customer; text: qsTr("ui_contacts.collection_day") }
                Label2 { visible: page.customer; text: qsTr("auto.tier") }
                ElidedComboBox {
                    enabled: !page.locked
                    font.pixelSize: AppTheme.fieldSize
                    id: areaBox
                    objectName: "areaChoice"
                    Layout.fillWidth: true
                    model: [{ key: -3, name: qsTr("auto.none_dash") }].concat(ctl.areaOptions).concat([{ key: -2, name: qsTr("auto.new_area_plus") }])
                    textRole: "name"
                    valueRole: "key"
                    displayText: currentIndex >= 0 ? currentText : qsTr("auto.select_area")
                    currentIndex: Math.max(0, indexOfValue(ctl.areaKey))
                    onActivated: {
                        if (currentValue === -2) {
                            newArea.open()
                            currentIndex = Math.max(0, indexOfValue(ctl.areaKey))
                        } else {
                            ctl.selectArea(currentValue)
                        }
                    }
                }
                ComboBox {
                    enabled: !page.locked
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "dayChoice"
                    visible: page.customer
                    Layout.fillWidth: true
                    model: ctl.dayOptions
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.collectionDay))
                    onActivated: ctl.setCollectionDay(currentValue)
                }
                ComboBox {
                    enabled: !page.locked
                    font.pixelSize: AppTheme.fieldSize
                    visible: page.customer
                    Layout.fillWidth: true
                    model: ctl.tierOptions
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.tier))
                    onActivated: ctl.setTier(currentValue)
                }
            }
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                Label2 { text: qsTr("auto.tin_bin") }
                Label2 { text: qsTr("auto.opening_balance_1") }
                // Shown in the page's digits as typed, kept and sent in Latin digits.
                Field { objectName: "taxIdField"; inputMethodHints: Qt.ImhDigitsOnly; text: Fmt.localiseDigits(ctl.taxId); placeholderText: qsTr("ui_contacts.12_digit_tin_or_9_digit_bin"); onTextEdited: ctl.taxId = Fmt.latinDigits(text) }
                Field { objectName: "openingField"; text: Fmt.localiseDigits(ctl.openingBalance); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextEdited: ctl.openingBalance = text }
                Item { visible: ctl.openingError.length > 0; Layout.fillWidth: true }
                Text { textFormat: Text.PlainText; visible: ctl.openingError.length > 0; text: ctl.openingError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
            }
            GridLayout {
                Layout.fillWidth: true
                columns: page.customer ? 2 : 1
                columnSpacing: 12
                Label2 { visible: page.customer; text: qsTr("auto.credit_limit") }
                Label2 { text: qsTr("auto.payment_terms") }
                Field { objectName: "creditField"; visible: page.customer; text: Fmt.localiseDigits(ctl.creditLimit); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextEdited: ctl.creditLimit = text }
                ComboBox {
                    enabled: !page.locked
                    font.pixelSize: AppTheme.fieldSize
                    Layout.fillWidth: true
                    model: ctl.termOptions
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.paymentTerm))
                    onActivated: ctl.setPaymentTerm(currentValue)
                }
                Text { textFormat: Text.PlainText; visible: page.customer && ctl.creditError.length > 0; text: ctl.creditError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
            }
            Text { font.pixelSize: AppTheme.bodySize; visible: !page.customer; text: qsTr("auto.bank_information_optional"); font.bold: true; color: AppColors.foreground }
            GridLayout {
                visible: !page.customer
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                Label2 { text: qsTr("auto.bank_name") }
                Label2 { text: qsTr("auto.account_number") }
                Field { text: ctl.bankName; placeholderText: qsTr("auto.dutch_bangla_bank"); onTextEdited: ctl.bankName = text }
                // Shown in the page's digits as typed, kept and sent in Latin digits.
                Field { text: Fmt.localiseDigits(ctl.accountNumber); inputMethodHints: Qt.ImhDigitsOnly; placeholderText: Fmt.localiseDigits("1234567890"); onTextEdited: ctl.accountNumber = Fmt.latinDigits(text) }
            }
            Label2 { text: qsTr("ui_contacts.notes") }
            TextArea {
                font.pixelSize: AppTheme.fieldSize
                Layout.fillWidth: true
                Layout.preferredHeight: 72
                readOnly: page.locked
                text: ctl.notes
                wrapMode: TextEdit.Wrap
                onTextChanged: if (text !== ctl.notes) ctl.notes = text
            }
        }
    }

    // The buttons stay in sight below the form, however tall it is.
    footer: ToolBar {
        background: Rectangle {
            color: AppColors.canvas
            Rectangle { width: parent.width; height: 1; color: AppColors.border }
        }
        RowLayout {
            width: Math.min(760, page.width - 48)
            x: (page.width - width) / 2
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                flat: true
                text: qsTr("ui_contacts.cancel")
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Button {
                objectName: "saveContactButton"
                visible: !page.locked
                highlighted: true
                Material.accent: AppTheme.filledFill
                enabled: !ctl.busy
                text: page.customer ? qsTr("ui_contacts.add_customer") : qsTr("ui_contacts.add_supplier")
                onClicked: ctl.submit()
                BusyIndicator { anchors.centerIn: parent; width: 18; height: 18; running: ctl.busy; visible: ctl.busy }
            }
        }
    }

    AppDialog {
        id: newArea
        onAboutToShow: areaName.text = ""
        preferredWidth: 380
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.new_area"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            TextField {
                font.pixelSize: AppTheme.fieldSize
                id: areaName
                objectName: "newAreaField"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                focus: true
                placeholderText: qsTr("auto.area_hint_example")
            }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("ui_contacts.cancel"); onClicked: newArea.closeWith(undefined) }
                Button {
                    flat: true
                    text: qsTr("auto.add")
                    onClicked: {
                        const name = areaName.text.trim()
                        if (name.length === 0)
                            return
                        ctl.addArea(name)
                        newArea.closeWith(name)
                    }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
