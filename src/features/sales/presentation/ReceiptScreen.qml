import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The print preview of one finished document: the receipt card on a dark panel and the
// actions (thermal print, WhatsApp, share, print; for a synced invoice also Mushak 6.3
// and the mobile-banking collection). The document is read once per opening; a failed
// read shows the error with retry. Every action but back is disabled while one runs.
// Each document view says what goes with its card: an edit action, a view under the
// card, and the record type its attachments are kept under (none: no attachments).
Page {
    id: page
    property string kind: ""
    property int documentId: 0
    // A function run by the edit button; none: no edit button.
    property var editAction: null
    // Shown under the card (and above the attachments) once the document is there.
    property Component extra: null
    property string attachmentsEntityType: ""
    property var attachmentsPermissions: []
    readonly property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    ReceiptController {
        id: ctl
        kind: page.kind
        documentId: page.documentId
        onNotice: (text, tone) => Snacks.show(text, tone)
        onPrintersListed: names => page.openPicker(names)
    }
    Component.onCompleted: ctl.load()

    function push(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props)
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    // The ledger's collection sheet and the VAT form open their pages; until those
    // arrive the shell's placeholder names them.
    function showMobileBankingSheet(invoiceId) {
        push("MobileBankingSheet", "মোবাইল ব্যাংকিং আদায়", "Mobile Banking Collection", { invoiceId: invoiceId })
    }
    function openMushak63(invoiceId) {
        push("Mushak63Screen", "মূসক ৬.৩", "Mushak 6.3", { invoiceId: invoiceId })
    }
    function openPicker(names) {
        const sheet = pickerComponent.createObject(page, { printers: names })
        sheet.open()
        return sheet
    }

    Component {
        id: pickerComponent
        PrinterPicker {
            portFor: text => ctl.portFor(text)
            onChosen: (transport, name, port) => ctl.thermalPrint(transport, name, port)
            onClosed: destroy()
        }
    }

    header: ToolBar {
        background: Rectangle {
            implicitHeight: 56
            color: AppColors.chrome
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 8
            ToolButton {
                objectName: "backButton"
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.close")
                onClicked: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
            }
            Label { text: qsTr("auto.print_preview"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Label { textFormat: Text.PlainText; text: ctl.docNo; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "editButton"
                visible: typeof page.editAction === "function"
                enabled: ctl.ready && !ctl.busy
                contentItem: MaterialIcon { name: "edit"; size: 22; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_sales.edit")
                onClicked: page.editAction()
            }
            ToolButton {
                objectName: "mobileBankingButton"
                visible: ctl.offersMobileBanking
                enabled: !ctl.busy
                contentItem: MaterialIcon { name: "account_balance_wallet"; size: 22; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.mobile_banking_collection")
                onClicked: page.showMobileBankingSheet(ctl.serverInvoiceId)
            }
            ToolButton {
                objectName: "mushakButton"
                visible: ctl.offersMushak
                enabled: !ctl.busy
                contentItem: MaterialIcon { name: "receipt_long"; size: 22; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.mushak_6_3")
                onClicked: page.openMushak63(ctl.serverInvoiceId)
            }
            Button {
                objectName: "thermalButton"
                flat: true
                enabled: ctl.ready && !ctl.busy
                text: qsTr("auto.thermal_print")
                onClicked: ctl.listPrinters()
            }
            Button {
                objectName: "whatsAppButton"
                flat: true
                enabled: ctl.ready && !ctl.busy
                text: "WhatsApp"
                onClicked: ctl.shareWhatsApp()
            }
            Button {
                objectName: "shareButton"
                flat: true
                enabled: ctl.ready && !ctl.busy
                text: qsTr("auto.share")
                onClicked: ctl.share()
            }
            Button {
                objectName: "printButton"
                highlighted: true
                enabled: ctl.ready && !ctl.busy
                text: qsTr("auto.print")
                icon.source: ""
                onClicked: ctl.print()
                BusyIndicator {
                    visible: ctl.busy
                    running: visible
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
        Material.accent: AppColors.primary
    }
    ErrorRetry {
        anchors.centerIn: parent
        visible: !ctl.loading && !ctl.ready && ctl.errorText.length > 0
        title: qsTr("auto.failed_to_load")
        detail: ctl.errorText
        onRetry: ctl.retry()
    }

    ScrollView {
        anchors.fill: parent
        visible: ctl.ready
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            width: Math.min(parent.width, 1100)
            x: (parent.width - width) / 2
            spacing: 24
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 24
                Layout.preferredWidth: Math.min(800, page.width - 48)
                implicitHeight: cardView.implicitHeight + 48
                color: "#2B3240"
                radius: 8
                ReceiptCard {
                    id: cardView
                    objectName: "receiptCard"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 24
                    height: implicitHeight
                    card: ctl.card
                }
            }
            Loader {
                objectName: "extraView"
                active: page.extra !== null && ctl.ready
                visible: active
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(800, page.width - 48)
                sourceComponent: page.extra
            }
            AttachmentsSection {
                objectName: "receiptAttachments"
                visible: page.attachmentsEntityType.length > 0
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(800, page.width - 48)
                Layout.bottomMargin: 24
                entityType: page.attachmentsEntityType.length > 0 ? page.attachmentsEntityType : "invoice"
                entityId: ctl.attachmentsEntityId
                permissionKeys: page.attachmentsPermissions
            }
        }
    }
}
