import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The value in taka of eight foreign currencies, as the server holds them and as this
// computer last saw them: a refresh when the screen opens and on the button, the
// cached rates offline with a note, and a new rate saved online only.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ExchangeRateController {
        id: ctl
        objectName: "exchangeRates"
        onSaved: rateDialog.close()
        onSaveFailed: message => {
            if (rateDialog.opened)
                Snacks.show(message, "error")
        }
    }

    function openRate(code, rateText) {
        rateDialog.code = code
        rateDialog.chosen = code
        rateField.text = rateText || ""
        rateDialog.open()
        rateField.forceActiveFocus()
    }
    function openAdd() {
        rateDialog.code = ""
        rateDialog.chosen = ""
        currencyBox.currentIndex = -1
        rateField.text = ""
        rateDialog.open()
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
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.currency_exchange_rate")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Item {
                        implicitWidth: 40
                        implicitHeight: 40
                        ToolButton {
                            objectName: "refreshRates"
                            anchors.fill: parent
                            enabled: !ctl.loading
                            visible: !ctl.loading
                            onClicked: ctl.refresh()
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("fx.refresh")
                            contentItem: MaterialIcon { name: "refresh"; size: 20; color: AppColors.foreground }
                        }
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            running: ctl.loading
                            visible: ctl.loading
                        }
                    }
                    IconTextButton {
                        objectName: "addRate"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.add_new_rate")
                        onClicked: page.openAdd()
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: infoRow.implicitHeight + 20
                    radius: 8
                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                    RowLayout {
                        id: infoRow
                        anchors.fill: parent
                        anchors.margins: 10
                        spacing: 8
                        MaterialIcon { name: "info"; size: 18; color: AppColors.primary }
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("auto.base_currency_bdt_bangladeshi_")
                            wrapMode: Text.WordWrap
                            color: AppColors.foreground
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }

                Text {
                    objectName: "offlineNote"
                    Layout.leftMargin: 24
                    visible: ctl.offline
                    text: qsTr("fx.offline_cached")
                    color: AppColors.warning
                    font.pixelSize: AppTheme.bodySize
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.ready
                    running: visible
                }

                GridLayout {
                    objectName: "rateTiles"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: ctl.ready
                    columns: 3
                    columnSpacing: 12
                    rowSpacing: 12
                    LayoutRepeater {
                        model: ctl.tiles
                        delegate: Rectangle {
                            required property var modelData
                            objectName: "rateTile_" + modelData.code
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 96
                            radius: 10
                            color: AppColors.card
                            border.width: modelData.hasRate ? 1.5 : 1
                            border.color: modelData.hasRate ? AppColors.success : AppColors.border
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 12
                                Text {
                                    textFormat: Text.PlainText
                                    text: modelData.flag
                                    font.pixelSize: AppTheme.headlineSize
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: modelData.code + " — " + modelData.name
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        color: AppColors.foreground
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        objectName: "rateLine"
                                        Layout.fillWidth: true
                                        text: modelData.hasRate
                                            ? I18n.fill(qsTr("ui_finance.rate_line"), { code: modelData.code, rate: modelData.rateShown })
                                            : qsTr("auto.rate_not_set")
                                        color: modelData.hasRate ? AppColors.success : AppColors.mutedForeground
                                        font.pixelSize: AppTheme.smallSize
                                        elide: Text.ElideRight
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        visible: modelData.hasRate
                                        text: !modelData.hasRate ? ""
                                            : modelData.deviceOnly ? qsTr("fx.device_only")
                                            : I18n.fill(qsTr("fx.rate_date"), { date: modelData.dateText })
                                        color: modelData.deviceOnly ? AppColors.warning : AppColors.mutedForeground
                                        font.pixelSize: AppTheme.captionSize
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                }
                                ToolButton {
                                    objectName: "editRate_" + modelData.code
                                    onClicked: page.openRate(modelData.code, modelData.hasRate ? modelData.rateText : "")
                                    ToolTip.visible: hovered
                                    ToolTip.text: modelData.hasRate ? qsTr("ui_finance.update") : qsTr("auto.add_new_rate")
                                    contentItem: MaterialIcon {
                                        name: modelData.hasRate ? "edit" : "add"
                                        size: 20
                                        color: AppColors.primary
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The update dialog of one currency (code set) or the add dialog (a currency chosen).
    TitledDialog {
        id: rateDialog
        objectName: "rateDialog"
        property string code: ""
        property string chosen: ""
        readonly property string reason: rateField.text.length > 0 ? ctl.rateError(rateField.text) : ""
        title: code.length > 0 ? I18n.fill(qsTr("ui_finance.update_rate_title"), { code: code }) : qsTr("auto.add_new_rate")
        anchors.centerIn: parent
        modal: true
        width: 420
        ColumnLayout {
            width: parent.width
            spacing: 10
            ComboBox {
                id: currencyBox
                objectName: "currencyBox"
                Layout.fillWidth: true
                visible: rateDialog.code.length === 0
                model: ctl.currencies
                displayText: currentIndex < 0 ? qsTr("ui_finance.currency")
                    : ctl.currencies[currentIndex].flag + " " + ctl.currencies[currentIndex].code + " — " + ctl.currencies[currentIndex].name
                delegate: ItemDelegate {
                    required property var modelData
                    required property int index
                    width: currencyBox.width
                    text: modelData.flag + " " + modelData.code + " — " + modelData.name
                    onClicked: {
                        currencyBox.currentIndex = index
                        rateDialog.chosen = modelData.code
                        currencyBox.popup.close()
                    }
                }
            }
            TextField {
                id: rateField
                onTextChanged: Fmt.showTypedDigits(rateField)
                objectName: "rateField"
                maximumLength: TextLimits.number
                Layout.fillWidth: true
                placeholderText: rateDialog.code.length > 0
                    ? I18n.fill(qsTr("ui_finance.one_code_in_bdt"), { code: rateDialog.code })
                    : qsTr("ui_finance.one_foreign_in_bdt")
                leftPadding: 28
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "৳"
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.fieldSize
                }
                onAccepted: saveButton.clicked()
            }
            Text {
                textFormat: Text.PlainText
                objectName: "rateReason"
                Layout.fillWidth: true
                visible: rateDialog.reason.length > 0
                text: rateDialog.reason
                color: AppColors.destructive
                font.pixelSize: AppTheme.smallSize
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    flat: true
                    text: qsTr("auto.canceled")
                    onClicked: rateDialog.close()
                }
                Button {
                    id: saveButton
                    objectName: "saveRate"
                    highlighted: true
                    enabled: !ctl.saving
                    text: rateDialog.code.length > 0 ? qsTr("ui_finance.update") : qsTr("ui_finance.save")
                    onClicked: ctl.save(rateDialog.chosen, rateField.text)
                }
            }
        }
    }
}
