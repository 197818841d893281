import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Brings products, contacts, opening balances and the accounting program's XML into
// the company through the server; each card keeps its own state.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.data_import")
    subtitle: qsTr("auto.data_import_desc")
    maxWidth: 1400

    DataImportController { id: ctl; onNotice: (text, kind) => Snacks.show(text, kind) }
    DatePickerDialog {
        id: picker
        objectName: "asOfPicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: value => ctl.setAsOfDate(value)
    }

    GridLayout {
        id: grid
        objectName: "importCards"
        Layout.fillWidth: true
        columns: width >= 720 ? 2 : 1
        columnSpacing: 12
        rowSpacing: 12
        DataImportCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            title: qsTr("auto.product_import_title")
            description: qsTr("auto.product_import_desc")
            cardState: ctl.cards.products
            allowed: ctl.canManage
            onChooseFile: ctl.pickAndImport("products")
            onDownloadTemplate: ctl.downloadTemplate("products")
        }
        DataImportCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            title: qsTr("auto.contact_import_title")
            description: qsTr("auto.contact_import_desc")
            cardState: ctl.cards.contacts
            allowed: ctl.canManage
            onChooseFile: ctl.pickAndImport("contacts")
            onDownloadTemplate: ctl.downloadTemplate("contacts")
        }
        DataImportCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            title: qsTr("auto.opening_balance_import_title")
            description: qsTr("auto.opening_balance_import_desc")
            templateLocks: false
            cardState: ctl.cards.opening
            allowed: ctl.canManage
            onChooseFile: ctl.pickAndImport("opening")
            onDownloadTemplate: ctl.downloadTemplate("opening")
            Text { text: qsTr("auto.as_of_date"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            Button {
                objectName: "asOfDateButton"
                Layout.fillWidth: true
                flat: true
                text: "📅  " + ctl.asOfDate
                onClicked: { picker.selectedDate = ctl.asOfDateValue; picker.open() }
            }
        }
        DataImportCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            title: qsTr("auto.tally_import_title")
            description: qsTr("auto.tally_import_desc")
            hasTemplate: false
            chooseLabel: "auto.choose_tally_xml_file"
            cardState: ctl.cards.tally
            allowed: ctl.canManage
            onChooseFile: ctl.pickAndImport("tally")
        }
    }
    Rectangle {
        Layout.fillWidth: true
        color: AppColors.secondary
        radius: 8
        implicitHeight: notes.implicitHeight + 24
        ColumnLayout {
            id: notes
            x: 12; y: 12
            width: parent.width - 24
            spacing: 4
            Text { text: qsTr("auto.data_import_notes_title"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Repeater {
                model: ["auto.data_import_note_dupe", "auto.data_import_note_tally_size", "auto.data_import_note_header"]
                delegate: Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    text: "•  " + qsTr(modelData)
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.foreground
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
