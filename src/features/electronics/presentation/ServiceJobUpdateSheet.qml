import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Moving a job to another status with its charge and technician; the first move to
// "delivered" sends today's date.
DesktopSheet {
    id: sheet
    // The ask is the dialog's: a layout overwrites an implicit width set on it.
    preferredWidth: 460
    signal notice(string text, string kind)
    function start(job) { ctl.startUpdate(job) }

    ServiceJobController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 10
        Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_electronics_serials.update_job"), { job: ctl.jobNumber }); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: ctl.jobIssue; wrapMode: Text.WordWrap; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
        EleChips {
            Layout.fillWidth: true
            current: ctl.status
            options: ctl.statuses
            onChosen: (v) => ctl.status = v
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            // Labels over the fields: they open holding the job's charge and technician,
            // which hide the placeholders.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Text { text: qsTr("ui_electronics_serials.charge"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                TextField { Layout.fillWidth: true; maximumLength: TextLimits.number; inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.charge"); text: Fmt.localiseDigits(ctl.charge); onTextEdited: ctl.charge = text }
                Text { textFormat: Text.PlainText; visible: ctl.chargeError.length > 0; text: ctl.chargeError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Text { text: qsTr("ui_electronics_serials.technician"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                TextField { Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.technician"); text: ctl.technician; onTextEdited: ctl.technician = text }
            }
        }
        Button {
            Layout.fillWidth: true
            highlighted: true
            enabled: !ctl.busy
            text: ctl.busy ? qsTr("ui_electronics_serials.saving") : qsTr("ui_electronics_serials.save")
            onClicked: ctl.saveUpdate()
        }
    }
}
