import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The page of one customer or supplier ("kind"): the particulars with the header's
// actions, four figures, and the ledger, documents and payments tabs. Everything follows
// the local lists as they change; the ledger of a contact on the server is the server's.
Page {
    id: page
    property string kind: "customer"
    property var contact: ({})
    readonly property bool supplier: kind === "supplier"
    readonly property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    PartyProfileController {
        id: ctl
        objectName: "profileController"
        kind: page.kind
        contact: page.contact
        onNotice: (text, tone) => Snacks.show(text, tone)
    }

    function push(spec) {
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }
    function openType(typeName, titleBn, titleEn, props) {
        push(AppMenu.resolveType(typeName, titleBn, titleEn, props || {}))
    }
    function edit() {
        openType("AddContactScreen", ctl.name, ctl.name, { initialType: ctl.contactType, contactId: ctl.contactId })
    }
    // Through the menu's own entry, so its permission decides; the party rides along.
    function recordPayment() {
        const spec = AppMenu.screenFor(page.supplier ? "suppliers.pay" : "customers.receive")
        const props = Object.assign({}, spec.properties || {})
        props.initialContactId = ctl.contactId
        if (spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, props)
    }
    function newDocument() {
        if (!ctl.startNewDocument())
            return
        if (page.supplier)
            openType("CreatePurchaseScreen", "নতুন ক্রয়", "New Purchase", {})
        else
            openType("CreateInvoiceScreen", "নতুন বিক্রয়", "New Sale", {})
    }
    // The statement is written from the controller's own figures, as one A4 document.
    function shareStatement() {
        if (!ctl.shareBusy)
            ctl.shareStatement()
    }

    component FigureTile: AppCard {
        id: figure
        property string caption: ""
        property string icon: ""
        property string value: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: tile.implicitHeight + 24
        ColumnLayout {
            id: tile
            anchors.fill: parent
            spacing: 6
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                MaterialIcon { name: figure.icon; size: 16; color: AppColors.mutedForeground }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: figure.caption
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "value"
                Layout.fillWidth: true
                text: figure.value
                elide: Text.ElideRight
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: figure.tone
            }
        }
    }

    Rectangle { anchors.fill: parent; color: AppColors.canvas; z: -0.5 }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            // Header
            AppCard {
                Layout.fillWidth: true
                padding: 16
                implicitHeight: header.implicitHeight + 32
                ColumnLayout {
                    id: header
                    anchors.fill: parent
                    spacing: 12
                    RowLayout {
                        spacing: 14
                        Rectangle {
                            objectName: "avatar"
                            width: 52; height: 52; radius: 26
                            color: page.supplier ? "#F57C00" : AppTheme.filledFill
                            Text {
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: ctl.initial
                                font.pixelSize: AppTheme.titleLargeSize
                                font.bold: true
                                color: "white"
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 6
                            Text {
                                textFormat: Text.PlainText
                                objectName: "profileName"
                                Layout.fillWidth: true
                                text: ctl.name
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.titleLargeSize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 14
                                Repeater {
                                    model: ctl.metaItems
                                    delegate: Row {
                                        required property var modelData
                                        spacing: 4
                                        MaterialIcon { name: modelData.icon; size: 16; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                                        Text { textFormat: Text.PlainText; text: modelData.text; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                                    }
                                }
                            }
                        }
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Button { objectName: "editButton"; flat: true; text: qsTr("auto.edit"); onClicked: page.edit() }
                        Button {
                            objectName: "statementButton"
                            flat: true
                            enabled: !ctl.shareBusy
                            text: qsTr("auto.statement")
                            onClicked: page.shareStatement()
                        }
                        Button { objectName: "callButton"; flat: true; visible: ctl.hasPhone; text: qsTr("auto.call"); onClicked: ctl.call() }
                        Button { objectName: "whatsAppButton"; flat: true; visible: ctl.hasPhone; text: "WhatsApp"; onClicked: ctl.whatsApp() }
                        Button {
                            objectName: "paymentButton"
                            flat: true
                            visible: ctl.canRecordPayment
                            text: page.supplier ? qsTr("auto.payment") : qsTr("auto.receive_payment")
                            onClicked: page.recordPayment()
                        }
                        Button {
                            objectName: "newDocumentButton"
                            highlighted: true
                            visible: ctl.canNewDocument
                            text: page.supplier ? qsTr("auto.new_purchase_1") : qsTr("auto.new_invoice")
                            onClicked: page.newDocument()
                        }
                    }
                }
            }

            // Figures: four tiles of equal width.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                FigureTile {
                    objectName: "totalTile"
                    caption: page.supplier ? qsTr("auto.total_purchase") : qsTr("auto.total_sales")
                    icon: "receipt_long"
                    value: ctl.totalText
                }
                FigureTile {
                    objectName: "collectedTile"
                    caption: qsTr("auto.total_collected")
                    icon: "payments"
                    value: ctl.collectedText
                    tone: AppColors.success
                }
                FigureTile {
                    objectName: "dueTile"
                    caption: qsTr("auto.current_due")
                    icon: "account_balance_wallet"
                    value: ctl.dueText
                    tone: ctl.dueOwing ? AppColors.destructive : AppColors.foreground
                }
                FigureTile {
                    objectName: "countTile"
                    caption: qsTr("auto.invoices")
                    icon: "description"
                    value: ctl.countText
                }
            }

            // Tabs
            Row {
                spacing: 8
                Repeater {
                    model: [qsTr("auto.ledger"), qsTr("auto.invoices"), qsTr("auto.received")]
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: "tabChip_" + index
                        flat: ctl.tab !== index
                        highlighted: ctl.tab === index
                        font.bold: ctl.tab === index
                        text: modelData
                        onClicked: ctl.tab = index
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                Layout.fillHeight: true
                padding: 1
                clip: true

                // Ledger
                Item {
                    anchors.fill: parent
                    visible: ctl.tab === 0
                    BusyIndicator { anchors.centerIn: parent; visible: ctl.ledgerState === "loading"; running: visible }
                    Text {
                        objectName: "ledgerEmpty"
                        anchors.centerIn: parent
                        visible: ctl.ledgerState === "empty"
                        text: qsTr("auto.there_are_no_transactions")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    ListView {
                        objectName: "ledgerList"
                        anchors.fill: parent
                        visible: ctl.ledgerState === "list"
                        clip: true
                        model: ctl.ledgerModel
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: ProfileRow {
                            required property var model
                            width: ListView.view.width
                            icon: model.incoming ? "south_west" : "north_east"
                            tone: model.incoming ? AppColors.success : AppColors.destructive
                            title: model.description
                            subtitle: model.date
                            amountText: model.amount
                            trailing: model.balance
                        }
                    }
                }

                // Invoices or purchases
                Item {
                    anchors.fill: parent
                    visible: ctl.tab === 1
                    Text {
                        objectName: "documentsEmpty"
                        anchors.centerIn: parent
                        visible: docList.count === 0
                        text: qsTr("auto.no_invoices_found")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    ListView {
                        id: docList
                        objectName: "documentsList"
                        anchors.fill: parent
                        clip: true
                        model: ctl.documentsModel
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: ProfileRow {
                            required property var model
                            width: ListView.view.width
                            title: model.number
                            subtitle: model.subtitle
                            amountText: model.amount
                            tone: AppColors.foreground
                            tappable: model.opens
                            onTapped: {
                                // The id captured with the row, not its place in a list that may have changed.
                                const id = model.openId
                                page.push(ctl.documentScreen(id))
                            }
                        }
                    }
                }

                // Payments
                Item {
                    anchors.fill: parent
                    visible: ctl.tab === 2
                    Text {
                        objectName: "paymentsEmpty"
                        anchors.centerIn: parent
                        visible: payList.count === 0
                        text: qsTr("auto.no_payments_found")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    ListView {
                        id: payList
                        objectName: "paymentsList"
                        anchors.fill: parent
                        clip: true
                        model: ctl.paymentsModel
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: ProfileRow {
                            required property var model
                            width: ListView.view.width
                            icon: page.supplier ? "north_east" : "south_west"
                            tone: AppColors.success
                            title: model.number
                            subtitle: model.subtitle
                            amountText: model.amount
                        }
                    }
                }
            }
        }
    }
}
