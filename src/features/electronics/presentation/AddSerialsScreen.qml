import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A batch of new units of one product: a serial number and optional IMEI a row (typed,
// scanned or pasted in bulk), a purchase reference and a unit cost, saved in one
// request. IMEI warnings ask for a confirmation; `done` closes the screen after a save.
Page {
    id: page
    signal done()
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    EleListController { id: products; kind: "products" }
    AddSerialsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.done()
        onConfirmWarnings: (count) => { warnDialog.count = count; warnDialog.open() }
    }
    Component { id: scannerPage; BarcodeCameraScreen { } }
    // The bulk dialog opened with a text in it (as pasted).
    function openBulk(text) { bulkDialog.open(); bulkDialog.text = text }
    function chooseProduct(index) { productBox.currentIndex = index; if (index >= 0) ctl.productId = products.rows[index].id }
    function scanInto(index, field) {
        if (!page.StackView.view)
            return
        const s = page.StackView.view.push(scannerPage)
        s.codeEntered.connect((code) => { page.StackView.view.pop(); ctl.scanned(index, field, code) })
        s.cancelled.connect(() => page.StackView.view.pop())
    }

    header: Rectangle {
        implicitHeight: 64
        color: AppColors.background
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            ToolButton {
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 20; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("ui_electronics_serials.add_serials"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                contentItem: MaterialIcon { name: "playlist_add"; size: 20; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_electronics_serials.bulk_title")
                onClicked: bulkDialog.open()
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 12
                ProgressBar { Layout.fillWidth: true; Layout.leftMargin: 24; Layout.rightMargin: 24; visible: products.loading; indeterminate: true }
                Text {
                    textFormat: Text.PlainText
                    Layout.leftMargin: 24
                    visible: products.loadError.length > 0
                    text: products.loadError
                    color: AppColors.destructive
                    font.pixelSize: AppTheme.bodySize
                }
                ElidedComboBox {
                    id: productBox
                    objectName: "productChoice"
                    visible: products.hasValue
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    model: products.rows
                    textRole: "label"
                    valueRole: "id"
                    displayText: currentIndex < 0 ? qsTr("ui_electronics_serials.product") : currentText
                    currentIndex: -1
                    onActivated: ctl.productId = currentValue
                }
                RowLayout {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: I18n.fill(qsTr("ui_electronics_serials.units_count"), { count: Fmt.localiseDigits(String(ctl.unitCount)) })
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Button { flat: true; text: qsTr("ui_electronics_serials.bulk_title"); onClicked: bulkDialog.open() }
                }
                LayoutRepeater {
                    model: ctl.rows
                    delegate: Rectangle {
                        id: rowFrame
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        implicitHeight: rowBody.implicitHeight + 20
                        radius: 10
                        color: AppColors.card
                        readonly property string warning: ctl.warnings[index] || ""
                        border.color: warning.length > 0 ? AppColors.warning : AppColors.border
                        RowLayout {
                            id: rowBody
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 10
                            Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(String(rowFrame.index + 1)) + "."; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground; Layout.alignment: Qt.AlignTop; Layout.topMargin: 12 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                RowLayout {
                                    TextField {
                                        Layout.fillWidth: true
                                        maximumLength: TextLimits.code
                                        font.pixelSize: AppTheme.fieldSize
                                        placeholderText: qsTr("ui_electronics_serials.serial_number")
                                        text: rowFrame.modelData.serial
                                        onTextEdited: ctl.setSerial(rowFrame.index, text)
                                    }
                                    ToolButton { contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.scan_serial"); onClicked: page.scanInto(rowFrame.index, "serial") }
                                }
                                RowLayout {
                                    TextField {
                                        Layout.fillWidth: true
                                        maximumLength: TextLimits.code
                                        font.pixelSize: AppTheme.fieldSize
                                        placeholderText: qsTr("ui_electronics_serials.imei_optional")
                                        text: rowFrame.modelData.imei
                                        onTextEdited: ctl.setImei(rowFrame.index, text)
                                    }
                                    ToolButton { contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.scan_imei"); onClicked: page.scanInto(rowFrame.index, "imei") }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    visible: rowFrame.warning.length > 0
                                    text: rowFrame.warning
                                    color: AppColors.warning
                                    wrapMode: Text.WordWrap
                                    maximumLineCount: 2
                                    font.pixelSize: AppTheme.smallSize
                                }
                            }
                            ToolButton {
                                Layout.alignment: Qt.AlignTop
                                enabled: ctl.rows.length > 1
                                contentItem: MaterialIcon { name: "remove_circle_outline"; size: 20; color: parent.enabled ? AppColors.destructive : AppColors.mutedForeground }
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_electronics_serials.remove_row")
                                onClicked: ctl.removeRow(rowFrame.index)
                            }
                        }
                    }
                }
                Button { Layout.leftMargin: 24; flat: true; text: qsTr("ui_electronics_serials.add_row"); onClicked: ctl.addRow() }
                RowLayout {
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    TextField {
                        Layout.fillWidth: true
                        maximumLength: TextLimits.code
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: qsTr("ui_electronics_serials.purchase_ref")
                        onTextEdited: ctl.purchaseRef = text
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        TextField {
                            id: unitCostField
                            Layout.fillWidth: true
                            maximumLength: TextLimits.number
                            font.pixelSize: AppTheme.fieldSize
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            placeholderText: qsTr("ui_electronics_serials.unit_cost")
                            onTextEdited: ctl.unitCost = text
                            onTextChanged: Fmt.showTypedDigits(unitCostField)
                        }
                        Text { textFormat: Text.PlainText; visible: ctl.unitCostError.length > 0; text: ctl.unitCostError; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
                    }
                }
                Button {
                    objectName: "saveUnits"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? qsTr("ui_electronics_serials.saving")
                                   : I18n.fill(qsTr("ui_electronics_serials.save_units"), { count: Fmt.localiseDigits(String(ctl.unitCount)) })
                    onClicked: ctl.save(false)
                }
            }
        }
    }

    EleBulkPasteDialog {
        id: bulkDialog
        onPasted: (text) => ctl.pasteBulk(text)
    }

    TitledDialog {
        id: warnDialog
        objectName: "imeiWarnDialog"
        property int count: 0
        anchors.centerIn: parent
        // The width its wrapped text is given: left to the content, the box grew to the
        // text's one-line width, and its buttons' widths looped back into it.
        width: 380 + leftPadding + rightPadding
        modal: true
        title: qsTr("ui_electronics_serials.imei_warn_title")
        Text {
            textFormat: Text.PlainText
            width: 380
            wrapMode: Text.WordWrap
            text: I18n.fill(qsTr("ui_electronics_serials.imei_warn_body"), { count: Fmt.localiseDigits(String(warnDialog.count)) })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_electronics_serials.review"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("ui_electronics_serials.save_anyway"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.save(true)
    }

    SnackBarHost { id: snack }
}
