import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One stock adjustment: a reason, products whose stock goes up or down by a quantity,
// notes. The lines are kept when the screen closes unsaved; a save empties them.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    CreateStockAdjustmentController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.close()
    }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function trySave() {
        const verdict = ctl.check()
        if (verdict.state === "confirm") {
            confirm.text = verdict.text
            confirm.open()
        } else if (verdict.state === "ready") {
            ctl.submit(notes.text)
        }
    }

    header: ToolBar {
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.close()
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("auto.stock_adjustment")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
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
            maxWidth: 760
            ColumnLayout {
                id: content
                width: parent.width
                y: 16
                spacing: 16

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: reasonBox.implicitHeight + 28
                    ColumnLayout {
                        id: reasonBox
                        width: parent.width
                        spacing: 10
                        Text { text: qsTr("auto.because"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: ctl.reasons
                                delegate: Rectangle {
                                    required property var modelData
                                    readonly property bool chosen: ctl.reason === modelData.word
                                    implicitWidth: chipText.implicitWidth + 28
                                    implicitHeight: 32
                                    radius: AppRadius.pillR
                                    color: chosen ? AppColors.tintPrimary : AppColors.secondary
                                    border.color: chosen ? AppColors.primary : AppColors.border
                                    Text {
                                        textFormat: Text.PlainText
                                        id: chipText
                                        anchors.centerIn: parent
                                        text: parent.modelData.label
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: parent.chosen
                                        color: parent.chosen ? AppColors.primary : AppColors.foreground
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: ctl.reason = parent.modelData.word
                                    }
                                }
                            }
                        }
                    }
                }

                Button {
                    objectName: "addProducts"
                    Layout.leftMargin: 16
                    text: "+  " + qsTr("auto.add_products")
                    onClicked: picker.open()
                }

                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    visible: ctl.lines.length > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "adjustmentLines"
                        width: Math.max(700, parent.parent.width)
                        minimumWidth: 700
                        boundedHeight: false
                        rowCount: ctl.lines.length
                        columns: [
                            { label: qsTr("auto.product"), flex: 4 },
                            { label: qsTr("auto.current_stock"), flex: 2, align: "right" },
                            { label: qsTr("auto.status"), width: 210 },
                            { label: qsTr("auto.qty"), width: 100 },
                            { label: "", width: 44 }
                        ]
                        cellDelegate: Component {
                            Loader {
                                readonly property int row: parent ? parent.rowIndex : -1
                                readonly property int column: parent ? parent.columnIndex : -1
                                readonly property var line: row >= 0 && row < ctl.lines.length ? ctl.lines[row] : null
                                sourceComponent: !line ? null : column === 2 ? directionCell : column === 3 ? qtyCell
                                    : column === 4 ? removeCell : textCell
                            }
                        }
                    }
                }

                TextArea {
                    font.pixelSize: AppTheme.fieldSize
                    id: notes
                    objectName: "adjustmentNotes"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    placeholderText: qsTr("auto.notes")
                    wrapMode: TextEdit.Wrap
                    implicitHeight: 72
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 12
                    Button {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        text: qsTr("auto.canceled")
                        flat: true
                        enabled: !ctl.busy
                        onClicked: page.close()
                    }
                    Button {
                        objectName: "saveAdjustment"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        highlighted: true
                        enabled: !ctl.busy
                        text: ctl.busy ? "" : qsTr("auto.save")
                        BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: ctl.busy; visible: ctl.busy }
                        onClicked: page.trySave()
                    }
                }
            }
        }
    }

    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var line: parent ? parent.line : null
            readonly property int column: parent ? parent.column : 0
            text: !line ? "" : column === 0 ? line.name : line.currentQty
            horizontalAlignment: column === 1 ? Text.AlignRight : Text.AlignLeft
            elide: Text.ElideRight
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
    }
    Component {
        id: directionCell
        Row {
            readonly property var line: parent ? parent.line : null
            spacing: 4
            Repeater {
                model: [{ word: "increase", icon: "add", label: qsTr("auto.increase") },
                        { word: "decrease", icon: "remove", label: qsTr("auto.reduce") }]
                delegate: Rectangle {
                    required property var modelData
                    readonly property bool chosen: !!parent.line && parent.line.type === modelData.word
                    width: 90; height: 30
                    radius: AppRadius.controlR
                    color: chosen ? AppColors.tintPrimary : AppColors.secondary
                    border.color: chosen ? AppColors.primary : AppColors.border
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        MaterialIcon { name: modelData.icon; size: 16; color: chosen ? AppColors.primary : AppColors.mutedForeground }
                        Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: chosen ? AppColors.primary : AppColors.foreground }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: ctl.setType(parent.parent.line.productId, modelData.word)
                    }
                }
            }
        }
    }
    Component {
        id: qtyCell
        TextField {
            id: qtyBox
            maximumLength: TextLimits.number
            font.pixelSize: AppTheme.fieldSize
            readonly property var line: parent ? parent.line : null
            horizontalAlignment: Text.AlignHCenter
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            Component.onCompleted: text = line ? Fmt.localiseDigits(line.qtyText) : ""
            onTextEdited: if (line) ctl.setQuantity(line.productId, text)
            onTextChanged: Fmt.showTypedDigits(qtyBox)
        }
    }
    Component {
        id: removeCell
        LedgerAction {
            readonly property var line: parent ? parent.line : null
            icon: "close"
            tooltip: qsTr("auto.delete")
            tone: AppColors.destructive
            onTapped: if (line) ctl.removeProduct(line.productId)
        }
    }

    ProductPickerDialog {
        id: picker
        trailingFor: (product) => "+"
        onPicked: (product) => ctl.addProduct(product)
    }

    AppDialog {
        id: confirm
        property string text: ""
        width: Math.min(maxContentWidth, 480)
        contentItem: ColumnLayout {
            implicitHeight: confirmBody.implicitHeight + 100
            spacing: 12
            Text { Layout.margins: 16; Layout.bottomMargin: 0; text: qsTr("auto.more_than_stock_q"); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                id: confirmBody
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: confirm.text
                wrapMode: Text.Wrap
                color: AppColors.foreground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { text: qsTr("auto.cancel"); flat: true; onClicked: confirm.closeWith(false) }
                Button { objectName: "zeroItOut"; text: qsTr("auto.zero_it_out"); highlighted: true; onClicked: confirm.closeWith(true) }
            }
        }
        onFinished: (value) => { if (value === true) ctl.submit(notes.text) }
    }

    SnackBarHost { id: snack }
}
