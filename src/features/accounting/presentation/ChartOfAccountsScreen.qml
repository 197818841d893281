import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The chart of accounts as the server holds it (online only): a chip per account type,
// the accounts as a tree of groups of the chosen type, and the new account.
Page {
    id: page
    objectName: "chartOfAccountsScreen"
    background: Rectangle { color: AppColors.canvas }

    ChartOfAccountsController {
        id: ctl
        // Its only messages are the new account's failures: once the dialog was
        // cancelled, a save that fails afterwards says nothing.
        onNotice: (text, kind) => { if (createDialog.opened) snack.show(text, kind) }
        onAccountCreated: createDialog.close()
    }
    readonly property alias controller: ctl

    function typeColor(type) {
        switch (type) {
        case "asset": return "#43B4F9"
        case "liability": return "#FF6B4A"
        case "equity": return "#9C27B0"
        case "revenue": return AppColors.success
        case "expense": return AppColors.destructive
        default: return AppColors.primary
        }
    }
    function openCreate() {
        createDialog.reset()
        createDialog.open()
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: qsTr("ui_finance.chart_of_accounts")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                Button {
                    objectName: "newAccount"
                    highlighted: true
                    leftPadding: 40
                    text: qsTr("auto.new_account")
                    MaterialIcon { name: "add"; size: 18; color: "white"; x: 14; anchors.verticalCenter: parent.verticalCenter }
                    onClicked: page.openCreate()
                }
            }

            Flickable {
                Layout.fillWidth: true
                implicitHeight: chipRow.implicitHeight
                contentWidth: chipRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chipRow
                    spacing: 8
                    Repeater {
                        model: ctl.chips
                        delegate: AbstractButton {
                            id: chip
                            required property var modelData
                            objectName: "chip_" + (modelData.code.length > 0 ? modelData.code : "all")
                            checked: modelData.selected
                            text: modelData.label
                            implicitHeight: 32
                            implicitWidth: chipText.implicitWidth + 28
                            hoverEnabled: true
                            background: Rectangle {
                                radius: 16
                                color: chip.checked ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.16)
                                     : chip.hovered ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06)
                                     : AppColors.background
                                border.color: chip.checked ? AppColors.primary : AppColors.border
                            }
                            contentItem: Text {
                                textFormat: Text.PlainText
                                id: chipText
                                text: chip.text
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                font.pixelSize: AppTheme.bodySize
                                font.bold: chip.checked
                                color: chip.checked ? AppColors.primary : AppColors.foreground
                            }
                            onClicked: ctl.selectedType = modelData.code
                        }
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.loading
                    running: visible
                    Material.accent: AppColors.primary
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "accountsError"
                    anchors.centerIn: parent
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: !ctl.loading && ctl.loadError.length > 0
                    text: ctl.loadError
                    color: AppColors.destructive
                    font.pixelSize: AppTheme.bodySize
                }
                Column {
                    objectName: "noAccounts"
                    anchors.centerIn: parent
                    spacing: 8
                    visible: ctl.empty
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "account_tree"; size: 48; color: AppColors.mutedForeground }
                    Text {
                        text: qsTr("auto.there_is_no_account")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                }

                ListView {
                    id: tree
                    objectName: "accountTree"
                    anchors.fill: parent
                    visible: ctl.loadError.length === 0 && !ctl.empty
                    clip: true
                    spacing: 12
                    model: ctl.groups
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        property bool expanded: true
                        readonly property color tone: page.typeColor(modelData.type)
                        width: tree.width - 12
                        implicitHeight: cardColumn.implicitHeight + 2
                        radius: AppRadius.surfaceR
                        color: AppColors.background
                        border.color: tone
                        Column {
                            id: cardColumn
                            x: 1
                            y: 1
                            width: parent.width - 2
                            ItemDelegate {
                                width: parent.width
                                implicitHeight: 60
                                onClicked: card.expanded = !card.expanded
                                contentItem: RowLayout {
                                    spacing: 12
                                    Rectangle {
                                        implicitWidth: 36
                                        implicitHeight: 36
                                        radius: 18
                                        color: Qt.rgba(card.tone.r, card.tone.g, card.tone.b, 0.15)
                                        Text {
                                            textFormat: Text.PlainText
                                            anchors.centerIn: parent
                                            text: card.modelData.badge
                                            // The tone shaded to be read on its own tint.
                                            color: AppTheme.readable(card.tone, Qt.tint(AppColors.card, parent.color))
                                            font.bold: true
                                            font.pixelSize: AppTheme.bodySize
                                        }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.fillWidth: true
                                            elide: Text.ElideRight
                                            text: card.modelData.name
                                            font.bold: true
                                            font.pixelSize: AppTheme.bodySize
                                            color: AppColors.foreground
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: Fmt.localiseDigits(card.modelData.code)
                                            color: card.tone
                                            font.pixelSize: AppTheme.captionSize
                                        }
                                    }
                                    MaterialIcon { name: card.expanded ? "expand_less" : "expand_more"; size: 20; color: AppColors.mutedForeground }
                                }
                            }
                            Repeater {
                                model: card.expanded ? card.modelData.children : []
                                delegate: Item {
                                    id: tile
                                    required property var modelData
                                    width: cardColumn.width
                                    implicitHeight: 36
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 16 + tile.modelData.indent
                                        anchors.rightMargin: 16
                                        spacing: 12
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.preferredWidth: 64
                                            text: Fmt.localiseDigits(tile.modelData.code)
                                            color: AppColors.mutedForeground
                                            font.pixelSize: AppTheme.captionSize
                                            font.bold: tile.modelData.group
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.fillWidth: true
                                            elide: Text.ElideRight
                                            text: tile.modelData.name
                                            color: AppColors.foreground
                                            font.pixelSize: AppTheme.bodySize
                                            font.bold: tile.modelData.group
                                        }
                                        Rectangle {
                                            visible: tile.modelData.subtype.length > 0
                                            implicitWidth: subtypeText.implicitWidth + 14
                                            implicitHeight: subtypeText.implicitHeight + 4
                                            radius: height / 2
                                            color: AppColors.canvas
                                            border.color: AppColors.border
                                            Text {
                                                textFormat: Text.PlainText
                                                id: subtypeText
                                                anchors.centerIn: parent
                                                text: tile.modelData.subtype
                                                color: AppTheme.readable(AppColors.mutedForeground, parent.color)
                                                font.pixelSize: AppTheme.captionSize
                                            }
                                        }
                                    }
                                }
                            }
                            Item { width: 1; height: card.expanded && card.modelData.children.length > 0 ? 8 : 0 }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: createDialog
        objectName: "createAccountDialog"
        property string accountType: "asset"
        property string normalBalance: "debit"
        readonly property var types: ["asset", "liability", "equity", "revenue", "expense"]
        function reset() {
            codeField.text = ""
            nameField.text = ""
            accountType = "asset"
            normalBalance = "debit"
        }
        contentItem: ColumnLayout {
            implicitWidth: 460
            spacing: 12
            Text {
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("auto.create_a_new_account")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            TextField {
                font.pixelSize: AppTheme.fieldSize
                id: codeField
                objectName: "accountCode"
                maximumLength: TextLimits.code
                inputMethodHints: Qt.ImhDigitsOnly
                Layout.fillWidth: true
                Layout.preferredWidth: 420
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                placeholderText: qsTr("auto.account_code_eg_1115")
                // The code shows in the page's digits as typed; it is kept in Latin digits.
                onTextChanged: Fmt.showTypedDigits(codeField)
            }
            TextField {
                font.pixelSize: AppTheme.fieldSize
                id: nameField
                objectName: "accountName"
                maximumLength: TextLimits.name
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                placeholderText: qsTr("auto.account_name")
            }
            Text {
                Layout.leftMargin: 16
                text: qsTr("ui_finance.type")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            ComboBox {
                objectName: "accountType"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                textRole: "label"
                valueRole: "value"
                model: createDialog.types.map(t => ({ value: t, label: ctl.typeLabel(t) }))
                currentIndex: createDialog.types.indexOf(createDialog.accountType)
                onActivated: {
                    createDialog.accountType = currentValue
                    createDialog.normalBalance = ctl.normalBalanceFor(currentValue)
                }
            }
            Text {
                Layout.leftMargin: 16
                text: qsTr("auto.normal_balance")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            ComboBox {
                objectName: "normalBalance"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                textRole: "label"
                valueRole: "value"
                model: [{ value: "debit", label: qsTr("auto.debit_dr") }, { value: "credit", label: qsTr("auto.credit_cr") }]
                currentIndex: createDialog.normalBalance === "credit" ? 1 : 0
                onActivated: createDialog.normalBalance = currentValue
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { objectName: "cancelAccount"; text: qsTr("auto.canceled"); flat: true; onClicked: createDialog.close() }
                Button {
                    objectName: "saveAccount"
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? "" : qsTr("auto.save")
                    BusyIndicator { anchors.centerIn: parent; width: 18; height: 18; visible: ctl.busy; running: visible }
                    onClicked: ctl.createAccount(createDialog.accountType, codeField.text, nameField.text, createDialog.normalBalance)
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
