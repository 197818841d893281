import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// showEditEmployeeDialog: the employee's master data sent to the server (online). It
// opens with the stored values (amounts as stored, to the paisa) and writes nothing
// here: the row takes the change when it comes back. An employee the server does not
// know yet cannot be saved.
AppDialog {
    id: dialog
    preferredWidth: 560

    EditEmployeeController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: dialog.close()
    }
    property var employeeId: 0

    function openFor(id) {
        employeeId = id
        const v = ctl.prefill(id)
        fields.fill(v)
        open()
    }

    contentItem: ColumnLayout {
        spacing: 0
        Text { Layout.margins: 16; text: qsTr("auto.edit_employee"); font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: Math.min(fields.implicitHeight + 16, dialog.maxContentHeight - 140)
            contentWidth: availableWidth
            clip: true
            EmployeeFormFields {
                id: fields
                x: 16
                width: parent.width - 32
                controller: ctl
                editing: true
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Item { Layout.fillWidth: true }
            Button { flat: true; text: qsTr("auto.canceled"); onClicked: dialog.close() }
            Button {
                objectName: "saveEmployeeButton"
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? "" : qsTr("auto.save")
                BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: ctl.busy; visible: ctl.busy }
                onClicked: {
                    const v = fields.values()
                    v.employeeId = dialog.employeeId
                    ctl.save(v)
                }
            }
        }
    }
}
