import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new service job, linked to a sold unit found by serial number or IMEI (or opened
// from the warranty desk already linked). The issue is required; a charge that is no
// number is refused under its field.
DesktopSheet {
    id: sheet
    // The ask is the dialog's: a layout overwrites an implicit width set on it.
    preferredWidth: 480
    signal notice(string text, string kind)
    signal created()
    function prefill(lookup) { ctl.prefillFrom(lookup) }

    ServiceJobController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: { sheet.created(); sheet.close() }
    }
    Component { id: picker; DatePickerDialog { } }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 10
        Text { text: qsTr("ui_electronics_serials.new_service_job"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: unitField
                objectName: "unitField"
                Layout.fillWidth: true
                maximumLength: TextLimits.search
                font.pixelSize: AppTheme.fieldSize
                placeholderText: qsTr("ui_electronics_serials.link_unit")
                text: ctl.unitText
                onTextEdited: ctl.unitText = text
                onAccepted: ctl.findUnit(text)
            }
            ToolButton { enabled: !ctl.unit.busy; contentItem: MaterialIcon { name: "search"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.find"); onClicked: ctl.findUnit(unitField.text) }
        }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: ctl.unitMessage.length > 0; text: ctl.unitMessage; wrapMode: Text.WordWrap; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        ProgressBar { Layout.fillWidth: true; visible: ctl.unit.busy; indeterminate: true }
        RowLayout {
            visible: ctl.linked
            spacing: 8
            Text { textFormat: Text.PlainText; text: ctl.linkedLine; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
            ElePill { label: ctl.linkedBadge.label || ""; tone: ctl.linkedBadge.tone || "muted" }
        }
        TextField { Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.product_label"); text: ctl.productLabel; onTextEdited: ctl.productLabel = text }
        TextField { objectName: "issueField"; Layout.fillWidth: true; maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.issue"); text: ctl.issue; onTextEdited: ctl.issue = text }
        Switch { text: qsTr("ui_electronics_serials.under_warranty"); checked: ctl.underWarranty; onToggled: ctl.underWarranty = checked }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            ColumnLayout {
                Layout.fillWidth: true
                TextField { Layout.fillWidth: true; maximumLength: TextLimits.number; inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.charge"); text: Fmt.localiseDigits(ctl.charge); onTextEdited: ctl.charge = text }
                Text { textFormat: Text.PlainText; visible: ctl.chargeError.length > 0; text: ctl.chargeError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
            }
            TextField { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.technician"); text: ctl.technician; onTextEdited: ctl.technician = text }
        }
        Button {
            flat: true
            text: I18n.fill(qsTr("ui_electronics_serials.received_on"), { date: Fmt.date(ctl.receivedDate) })
            onClicked: {
                const d = picker.createObject(sheet.parent, { selectedDate: ctl.receivedDate, minimumDate: ctl.firstDate, maximumDate: ctl.lastDate })
                d.picked.connect((v) => ctl.receivedDate = v)
                d.closed.connect(() => d.destroy())
                d.open()
            }
        }
        TextField { Layout.fillWidth: true; maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.notes"); text: ctl.notes; onTextEdited: ctl.notes = text }
        Button {
            objectName: "createJob"
            Layout.fillWidth: true
            highlighted: true
            enabled: !ctl.busy
            text: ctl.busy ? qsTr("ui_electronics_serials.saving") : qsTr("ui_electronics_serials.create_job")
            onClicked: ctl.create()
        }
    }
}
