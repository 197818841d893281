import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The frame of the advanced HR sheets: title, fields, an optional footnote and one
// full-width save button, disabled until the inputs are acceptable or while saving.
DesktopSheet {
    id: sheet
    property string sheetTitle: ""
    property string saveLabel: qsTr("auto.save")
    property string footnote: ""
    property bool canSave: false
    property bool saving: false
    default property alias fields: holder.data
    signal save()
    preferredWidth: 560

    ColumnLayout {
        width: parent.width
        spacing: 12
        Text { textFormat: Text.PlainText; text: sheet.sheetTitle; font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        ColumnLayout { id: holder; Layout.fillWidth: true; spacing: 10 }
        Text { textFormat: Text.PlainText; visible: sheet.footnote.length > 0; Layout.fillWidth: true; text: sheet.footnote; wrapMode: Text.WordWrap; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        Button {
            objectName: "sheetSave"
            Layout.fillWidth: true
            highlighted: true
            enabled: sheet.canSave && !sheet.saving
            text: sheet.saving ? qsTr("ui_hr.common.saving") : sheet.saveLabel
            onClicked: sheet.save()
        }
    }
}
