import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new batch of a product: number, dates, quantity, purchase rate and notes.
Page {
    id: page
    property var product: null
    property var manufactured: null
    property var expires: null
    background: Rectangle { color: AppColors.canvas }

    CreateBatchController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.close()
        onChoiceDropped: page.product = null
    }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function dayText(d) { return d ? Fmt.date(d) : "—" }

    header: ToolBar {
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.close()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.new_batch"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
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
                width: parent.width - 32
                x: 16
                y: 16
                spacing: 10

                Text { text: qsTr("auto.product"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                Rectangle {
                    objectName: "productSelector"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    radius: AppTheme.inputRadius
                    color: AppColors.secondary
                    border.color: AppColors.border
                    Text {
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.bodySize
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        width: parent.width - 48
                        elide: Text.ElideRight
                        text: page.product ? page.product.name : qsTr("auto.select_product")
                        // The prompt in a muted shade that still reads on the field's fill.
                        color: page.product ? AppColors.foreground : AppTheme.readable(AppColors.mutedForeground, AppColors.secondary)
                    }
                    MaterialIcon { anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "expand_more"; size: 20; color: AppColors.mutedForeground }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: picker.open() }
                }

                Text { text: qsTr("auto.batch_number"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                TextField { maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; id: number; objectName: "batchNumber"; Layout.fillWidth: true; placeholderText: qsTr("auto.batch_number_hint") }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: [{ key: "auto.manufacture_date", which: "m" }, { key: "auto.expiry_date", which: "e" }]
                        delegate: Rectangle {
                            required property var modelData
                            readonly property var day: modelData.which === "m" ? page.manufactured : page.expires
                            Layout.fillWidth: true
                            implicitHeight: 56
                            radius: AppTheme.inputRadius
                            color: AppColors.secondary
                            border.color: AppColors.border
                            Column {
                                x: 12
                                anchors.verticalCenter: parent.verticalCenter
                                Text { textFormat: Text.PlainText; text: qsTr(parent.parent.modelData.key); font.pixelSize: AppTheme.smallSize; color: AppTheme.readable(AppColors.mutedForeground, AppColors.secondary) }
                                Text { textFormat: Text.PlainText; text: page.dayText(parent.parent.day); font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                            }
                            MaterialIcon { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; name: "calendar_today"; size: 18; color: AppColors.mutedForeground }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: {
                                    dates.which = parent.modelData.which
                                    dates.selectedDate = parent.day ? parent.day : Fmt.today()
                                    dates.open()
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        Text { text: qsTr("auto.quantity"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        TextField { maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: quantity; objectName: "batchQuantity"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(quantity) }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Text { text: qsTr("auto.purchase_rate_currency"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        TextField { maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: rate; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(rate) }
                    }
                }

                Text { text: qsTr("auto.notes_optional"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                TextArea { font.pixelSize: AppTheme.fieldSize; id: notes; Layout.fillWidth: true; implicitHeight: 72; placeholderText: qsTr("auto.description"); wrapMode: TextEdit.Wrap }

                Button {
                    objectName: "saveBatch"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save")
                    onClicked: ctl.submit(page.product || ({}), number.text, quantity.text, rate.text, notes.text,
                                          page.manufactured, page.expires)
                }
            }
        }
    }

    DatePickerDialog {
        id: dates
        property string which: "m"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2040, 0, 1)
        onPicked: (value) => { if (which === "m") page.manufactured = value; else page.expires = value }
    }

    ProductPickerDialog {
        id: picker
        onPicked: (product) => { ctl.choose(); page.product = product }
    }

    SnackBarHost { id: snack }
}
