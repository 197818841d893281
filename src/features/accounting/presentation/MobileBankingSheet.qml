import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Collecting a synchronised invoice's due through bKash or Nagad: the gateways the
// server has set up, a payment link from the chosen one as a QR code the customer scans,
// the link opened in the browser, and for bKash the payment's state on request. Opened
// from the receipt with the invoice's server id; nothing is kept once it closes.
Page {
    id: page
    property string invoiceId: ""
    background: Rectangle { color: AppColors.canvas }

    MobileBankingController {
        id: ctl
        objectName: "mobileBanking"
        invoiceId: page.invoiceId
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    Component.onCompleted: ctl.load()

    component GatewayButton: Button {
        id: gb
        property color brand
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        contentItem: Text {
            textFormat: Text.PlainText
            text: gb.text
            color: "white"
            font.pixelSize: AppTheme.bodySize
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            color: gb.enabled ? gb.brand : Qt.rgba(gb.brand.r, gb.brand.g, gb.brand.b, 0.3)
        }
    }
    component ErrorBox: Rectangle {
        property alias text: errorText.text
        Layout.fillWidth: true
        implicitHeight: errorText.implicitHeight + 20
        radius: 8
        color: Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.1)
        Text {
            id: errorText
            objectName: "mobileBankingError"
            anchors.fill: parent
            anchors.margins: 10
            color: AppColors.destructive
            wrapMode: Text.WordWrap
            font.pixelSize: AppTheme.bodySize
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 560
            ColumnLayout {
                id: content
                width: parent.width - 48
                x: 24
                y: 24
                spacing: 14

                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("auto.mobile_banking_collection")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("ui_finance.mb_subtitle")
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }

                // The status call failed: its message in place of the buttons.
                ErrorBox {
                    visible: !ctl.loading && ctl.error.length > 0 && !ctl.hasLink && !ctl.statusKnown
                    text: ctl.error
                }

                Rectangle {
                    objectName: "noGateway"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.statusKnown && !ctl.bkashEnabled && !ctl.nagadEnabled
                    implicitHeight: noGatewayText.implicitHeight + 20
                    radius: 8
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                    Text {
                        id: noGatewayText
                        anchors.fill: parent
                        anchors.margins: 10
                        text: qsTr("ui_finance.no_gateway_configured")
                        wrapMode: Text.WordWrap
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.statusKnown
                    spacing: 12
                    GatewayButton {
                        objectName: "bkashButton"
                        text: "bKash"
                        brand: "#E2136E"
                        enabled: ctl.bkashEnabled && !ctl.creating
                        onClicked: ctl.create("bkash")
                    }
                    GatewayButton {
                        objectName: "nagadButton"
                        text: "Nagad"
                        brand: "#EC1C24"
                        enabled: ctl.nagadEnabled && !ctl.creating
                        onClicked: ctl.create("nagad")
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.creating
                    running: visible
                }

                ErrorBox {
                    visible: !ctl.loading && ctl.error.length > 0 && !ctl.hasLink && ctl.statusKnown
                    text: ctl.error
                }

                ColumnLayout {
                    objectName: "linkPanel"
                    Layout.fillWidth: true
                    visible: ctl.hasLink
                    spacing: 12
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.fill(qsTr("ui_finance.gateway_payment_scan"), { gateway: ctl.gateway === "bkash" ? "bKash" : "Nagad" })
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Rectangle {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 244
                        implicitHeight: 244
                        radius: 12
                        color: "white"
                        border.color: AppColors.border
                        QrCodeItem {
                            objectName: "paymentQr"
                            anchors.fill: parent
                            anchors.margins: 10
                            text: ctl.linkUrl
                        }
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 8
                        IconTextButton {
                            objectName: "openLink"
                            highlighted: true
                            iconName: "open_in_new"
                            text: qsTr("auto.open_link")
                            onClicked: ctl.openLink()
                        }
                        IconTextButton {
                            objectName: "askStatus"
                            visible: ctl.gateway === "bkash"
                            outlined: true
                            iconName: "refresh"
                            text: qsTr("auto.status")
                            onClicked: ctl.askStatus()
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "queryStatus"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        visible: ctl.queryStatus.length > 0
                        text: I18n.fill(qsTr("ui_finance.status_value"), { status: ctl.queryStatus })
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                    Text {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("ui_finance.mb_footer_note")
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.captionSize
                        color: AppColors.mutedForeground
                    }
                }
            }
        }
    }
}
