import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Bulk work on the list's kind of contacts, online: the CSV template, the import of a
// CSV or Excel file, and the deletion of every contact of the kind after the word is
// typed. The local list follows through the sync that each of them starts.
AppDialog {
    id: dialog
    property string partyType: "customer"
    readonly property bool customers: partyType === "customer"
    width: Math.min(maxContentWidth, 460)

    ContactImportController {
        id: ctl
        partyType: dialog.partyType
        onNotice: (text, kind) => Snacks.show(text, kind)
        onPurged: dialog.close()
    }

    preferredWidth: 460
    contentItem: ColumnLayout {
        spacing: 10
        Text {
            textFormat: Text.PlainText
            Layout.margins: 20
            Layout.bottomMargin: 4
            text: dialog.customers ? qsTr("auto.import_delete_customers") : qsTr("auto.import_delete_suppliers")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Button {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            enabled: !ctl.busy
            text: qsTr("auto.save_csv_template")
            onClicked: ctl.saveTemplate()
        }
        Button {
            objectName: "importFileButton"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            enabled: !ctl.busy && ctl.canManage
            text: qsTr("auto.import_csv_xlsx_file")
            onClicked: ctl.importFile()
        }
        Button {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            enabled: !ctl.busy && ctl.canManage
            text: qsTr("auto.delete_all")
            // The destructive red, shaded to be read on the button's grey.
            Material.foreground: AppTheme.readable(AppColors.destructive, Material.buttonColor)
            onClicked: purgeDialog.open()
        }
        BusyIndicator { visible: ctl.busy; running: ctl.busy; Layout.alignment: Qt.AlignHCenter }
        Text {
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.bodySize
            visible: ctl.errorText.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            wrapMode: Text.WordWrap
            text: ctl.errorText
            color: AppColors.destructive
        }
        Rectangle {
            visible: ctl.hasOutcome
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: outcome.implicitHeight + 20
            radius: 8
            color: AppColors.secondary
            ColumnLayout {
                id: outcome
                x: 10; y: 10
                width: parent.width - 20
                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: ctl.summary; color: AppColors.foreground }
                LayoutRepeater {
                    model: ctl.failureLines
                    Text { textFormat: Text.PlainText; required property string modelData; Layout.fillWidth: true; wrapMode: Text.WordWrap; text: modelData; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
                }
            }
        }
        RowLayout {
            Layout.margins: 12
            Layout.alignment: Qt.AlignRight
            Button { flat: true; text: qsTr("auto.close"); onClicked: dialog.close() }
        }
    }

    AppDialog {
        id: purgeDialog
        onAboutToShow: word.text = ""
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                textFormat: Text.PlainText
                Layout.margins: 20
                Layout.bottomMargin: 0
                text: dialog.customers ? qsTr("auto.delete_all_customers_confirm") : qsTr("auto.delete_all_suppliers_confirm")
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
            Text { font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20; wrapMode: Text.WordWrap; text: qsTr("auto.purge_warning"); color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                wrapMode: Text.WordWrap
                text: I18n.fill(qsTr("auto.confirm_type_word"), { word: ctl.confirmWord })
                color: AppColors.mutedForeground
            }
            TextField { maximumLength: TextLimits.search; font.pixelSize: AppTheme.fieldSize; id: word; objectName: "purgeWord"; Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20 }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("ui_contacts.cancel"); onClicked: purgeDialog.close() }
                Button {
                    flat: true
                    enabled: ctl.wordMatches(word.text)
                    text: qsTr("ui_contacts.delete")
                    Material.foreground: AppColors.destructive
                    onClicked: { ctl.purge(word.text); purgeDialog.close() }
                }
            }
        }
    }
}
