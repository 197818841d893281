import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Dealers with their dues. A tap opens the collect sheet, filled with the dealer's exact
// balance; collecting needs "accounting.payment.create" and carries a request id kept
// until the server has it, so a retry after a lost answer is never a second payment.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    header: ToolBar {
        Material.background: AppColors.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                visible: page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.dealer_dues"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.refresh() }
        }
    }

    DistReceivablesController {
        id: ctl
        objectName: "distReceivablesController"
        onNotice: (text, kind) => snack.show(text, kind)
        onCollected: collectSheet.close()
    }

    function openCollect(dealer) {
        collectSheet.dealer = dealer
        amountField.text = ctl.amountTextFor(dealer.balance)
        methodBox.currentIndex = 0
        ctl.clearAmountError()
        collectSheet.open()
    }

    SkeletonList {
        anchors.fill: parent
        anchors.margins: 24
        visible: ctl.loading
        rowCount: 8
    }
    ErrorRetry {
        objectName: "duesError"
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        detail: ctl.loadError
        onRetry: ctl.refresh()
    }
    EmptyState {
        objectName: "noDues"
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.dealers.length === 0
        icon: "account_balance_wallet"
        message: qsTr("auto.no_dues_at_all")
    }
    ListView {
        id: list
        objectName: "dealerList"
        anchors.fill: parent
        anchors.topMargin: 16
        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.dealers.length > 0
        clip: true
        spacing: 8
        model: ctl.dealers
        ScrollBar.vertical: DesktopScrollBar {}
        header: ColumnLayout {
            width: list.width
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: 64
                radius: AppTheme.cardRadius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppColors.inkNavy }
                    GradientStop { position: 1; color: AppColors.primary }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    Text { Layout.fillWidth: true; text: qsTr("auto.total_outstanding_dues"); color: "white"; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; objectName: "duesTotal"; text: Fmt.money(ctl.totalReceivable); color: "white"; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true }
                }
            }
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 24
                visible: ctl.overLimitCount > 0
                text: I18n.fill(qsTr("auto.dealers_over_credit_limit"), { count: Fmt.count(ctl.overLimitCount) })
                color: AppColors.destructive
                font.pixelSize: AppTheme.bodySize
            }
            Item { implicitHeight: 4 }
        }
        delegate: Item {
            id: dealerTile
            required property var modelData
            width: list.width
            implicitHeight: card.implicitHeight
            Rectangle {
                id: card
                width: Math.min(parent.width - 48, 1352)
                anchors.horizontalCenter: parent.horizontalCenter
                implicitHeight: dealerRow.implicitHeight + 24
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: page.openCollect(dealerTile.modelData)
                }
                RowLayout {
                    id: dealerRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: dealerTile.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                                color: AppColors.foreground
                            }
                            Text {
                                visible: dealerTile.modelData.overLimit
                                text: qsTr("auto.over_the_limit")
                                font.pixelSize: AppTheme.captionSize
                                font.bold: true
                                color: AppColors.destructive
                            }
                        }
                        Text { textFormat: Text.PlainText; text: dealerTile.modelData.subtitle; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    }
                    Text { textFormat: Text.PlainText; text: Fmt.money(dealerTile.modelData.balance); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.destructive }
                    ToolButton {
                        objectName: "callDealer"
                        visible: dealerTile.modelData.phone.length > 0
                        contentItem: MaterialIcon { name: "call"; size: 20; color: AppColors.success }
                        onClicked: ctl.call(dealerTile.modelData.phone)
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: collectSheet
        objectName: "collectSheet"
        property var dealer: ({})
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 420
            spacing: 8
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: I18n.fill(qsTr("auto.collect_from_dealer"), { name: collectSheet.dealer.name || "" })
                wrapMode: Text.WordWrap
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                text: I18n.fill(qsTr("auto.current_due_is"), { amount: Fmt.money(collectSheet.dealer.balance || 0) })
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Text { Layout.topMargin: 8; text: qsTr("auto.amount_taka"); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
            TextField {
                id: amountField
                onTextChanged: Fmt.showTypedDigits(amountField)
                objectName: "collectAmount"
                Layout.fillWidth: true
                maximumLength: TextLimits.number
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font.pixelSize: AppTheme.fieldSize
                selectByMouse: true
                onTextEdited: ctl.clearAmountError()
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: ctl.amountError.length > 0
                text: ctl.amountError
                wrapMode: Text.WordWrap
                font.pixelSize: AppTheme.captionSize
                color: AppColors.destructive
            }
            Text { text: qsTr("auto.method"); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
            ComboBox {
                id: methodBox
                objectName: "collectMethod"
                Layout.fillWidth: true
                model: ctl.methods()
                textRole: "label"
                valueRole: "value"
                font.pixelSize: AppTheme.fieldSize
            }
            Button {
                objectName: "collectButton"
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.preferredHeight: 48
                highlighted: true
                enabled: !ctl.busy && ctl.canCollect
                text: ctl.busy ? qsTr("auto.collecting") : qsTr("auto.do_collect")
                onClicked: ctl.collect(collectSheet.dealer.id, amountField.text, methodBox.currentValue || "cash")
            }
        }
    }

    SnackBarHost { id: snack }
}
