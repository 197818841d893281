import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Where a thermal receipt goes: one of the spooler's queues, or a network printer by
// address and port. Closes with `chosen`; dismissed, it gives nothing. The port must
// be a whole number from 1 to 65535 (empty: 9100).
DesktopSheet {
    id: sheet
    property var printers: []
    property bool showNetwork: false
    property string portError: ""
    // Answers the port field's text: the port, or -1 when it is not one.
    property var portFor: function(text) { return 9100 }
    signal chosen(int transport, string name, int port)

    function submitNetwork() {
        const host = ipField.text.trim()
        if (host.length === 0)
            return
        const port = sheet.portFor(portField.text)
        if (port < 1) {
            sheet.portError = qsTr("auto.port_out_of_range")
            return
        }
        sheet.portError = ""
        sheet.chosen(1, host, port)
        sheet.close()
    }

    component PickerHeader: Label {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.topMargin: 8
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
    }

    ColumnLayout {
        width: parent.width
        implicitWidth: 380
        spacing: 6

        Label {
            text: qsTr("auto.select_thermal_printer")
            font.pixelSize: AppTheme.fieldSize
            font.bold: true
            color: AppColors.foreground
        }
        PickerHeader {
            visible: sheet.printers.length > 0
            text: qsTr("auto.usb_printer_queue")
        }
        LayoutRepeater {
            model: sheet.printers
            delegate: ItemDelegate {
                required property string modelData
                Layout.fillWidth: true
                objectName: "printerRow"
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon { name: "usb"; size: 20; color: AppColors.foreground }
                    Label { textFormat: Text.PlainText; text: modelData; color: AppColors.foreground; Layout.fillWidth: true; elide: Text.ElideRight }
                }
                onClicked: { sheet.chosen(0, modelData, 0); sheet.close() }
            }
        }
        PickerHeader { text: qsTr("auto.network_lan") }
        ItemDelegate {
            visible: !sheet.showNetwork
            Layout.fillWidth: true
            objectName: "addNetworkRow"
            contentItem: RowLayout {
                spacing: 12
                MaterialIcon { name: "wifi"; size: 20; color: AppColors.foreground }
                Label { text: qsTr("auto.add_network_printer_ip"); color: AppColors.foreground; Layout.fillWidth: true }
            }
            onClicked: { sheet.showNetwork = true; ipField.forceActiveFocus() }
        }
        RowLayout {
            visible: sheet.showNetwork
            Layout.fillWidth: true
            spacing: 8
            TextField {
                maximumLength: TextLimits.code
                id: ipField
                objectName: "ipField"
                // Three parts of the line for the address, one for the port.
                Layout.fillWidth: true
                Layout.preferredWidth: 270
                placeholderText: qsTr("auto.printer_ip")
                font.pixelSize: AppTheme.fieldSize
            }
            TextField {
                maximumLength: TextLimits.number
                id: portField
                objectName: "portField"
                Layout.preferredWidth: 90
                placeholderText: qsTr("auto.port")
                font.pixelSize: AppTheme.fieldSize
                text: Fmt.localiseDigits("9100")
                inputMethodHints: Qt.ImhDigitsOnly
                onTextChanged: { sheet.portError = ""; Fmt.showTypedDigits(portField) }
            }
        }
        Label {
            textFormat: Text.PlainText
            visible: sheet.showNetwork && sheet.portError.length > 0
            Layout.fillWidth: true
            text: sheet.portError
            color: AppColors.destructive
            font.pixelSize: AppTheme.labelSize
            wrapMode: Text.Wrap
        }
        Button {
            visible: sheet.showNetwork
            objectName: "printNetworkButton"
            Layout.fillWidth: true
            highlighted: true
            text: qsTr("auto.print_action")
            onClicked: sheet.submitNetwork()
        }
        Item { implicitHeight: 8 }
    }
}
