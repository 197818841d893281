import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Turns one server sales order into an invoice. A failure stays in the dialog until the
// next attempt; a success closes it with the server's answer (`finished(answer)`), and
// a cancel, a click outside or an invoice made in a session that has ended since closes
// it without one. A refusal of the controller (the right to make invoices gone while the
// dialog was open) goes out as `notice`, for the screen that opened the dialog to show.
AppDialog {
    id: root
    property var order
    dismissible: !form.busy
    signal notice(string text, string kind)

    InvoiceFromOrderController {
        id: form
        order: root.order
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (answer) => root.closeWith(answer)
        onDropped: root.closeWith(undefined)
    }

    preferredWidth: 440
    contentItem: ColumnLayout {
        spacing: 10
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.create_invoice_from_order")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            objectName: "orderHeadline"
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            text: form.headline
            font.pixelSize: AppTheme.bodySize
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            color: AppColors.foreground
        }
        Text {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("auto.order_invoice_conversion_notice")
            font.pixelSize: AppTheme.captionSize
            color: AppColors.mutedForeground
        }
        Text {
            textFormat: Text.PlainText
            objectName: "invoiceError"
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            visible: form.errorText.length > 0
            wrapMode: Text.WordWrap
            text: form.errorText
            font.pixelSize: AppTheme.bodySize
            color: AppColors.destructive
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 12
            Button {
                flat: true
                enabled: !form.busy
                text: qsTr("auto.cancel")
                onClicked: root.closeWith(undefined)
            }
            Button {
                objectName: "createInvoiceButton"
                highlighted: true
                Material.accent: "#1976D2"
                enabled: !form.busy
                text: form.busy ? "" : qsTr("auto.create_invoice")
                onClicked: form.submit()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: form.busy
                    running: visible
                    Material.accent: "white"
                }
            }
        }
    }
}
