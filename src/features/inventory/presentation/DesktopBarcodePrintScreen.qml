import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Shelf and product labels: one product of the server's catalogue, a number of copies
// and the paper (an A4 sheet or a 58 x 30 mm roll), a preview of the labels, and a
// PDF handed to the system's print dialog.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    BarcodeLabelController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    header: ToolBar {
        Material.background: AppColors.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 20; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Label {
                text: qsTr("auto.barcode_label_print")
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
                Layout.fillWidth: true
                Layout.leftMargin: 8
            }
        }
    }

    ContentWidth {
        id: frame
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16

            // The toolbar: its controls wrap onto more lines on a narrow window.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: tools.implicitHeight + 24
                radius: 12
                color: AppColors.card
                border.color: AppColors.border
                Flow {
                    id: tools
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 12

                    Column {
                        spacing: 4
                        Text { text: qsTr("auto.search_1"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        SearchField {
                            objectName: "labelSearch"
                            width: 220
                            height: 40
                            topPadding: 0
                            bottomPadding: 0
                            verticalAlignment: TextInput.AlignVCenter
                            onTextEdited: ctl.searchText = text
                            onSearched: (t) => ctl.searchText = t
                        }
                    }
                    Column {
                        spacing: 4
                        width: 320
                        Text { text: qsTr("auto.product"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        Item {
                            visible: ctl.loading
                            width: parent.width
                            height: 40
                            ProgressBar {
                                anchors.verticalCenter: parent.verticalCenter
                                indeterminate: true
                                width: parent.width
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "listError"
                            visible: ctl.loadError.length > 0
                            font.pixelSize: AppTheme.bodySize
                            width: parent.width
                            text: ctl.loadError
                            color: AppColors.destructive
                            wrapMode: Text.Wrap
                        }
                        ComboBox {
                            id: productBox
                            objectName: "productBox"
                            font.pixelSize: AppTheme.fieldSize
                            visible: !ctl.loading && ctl.loadError.length === 0
                            width: parent.width
                            height: 40
                            model: ctl.items
                            textRole: "text"
                            valueRole: "id"
                            currentIndex: ctl.selectedIndex
                            displayText: currentIndex >= 0 ? currentText : ""
                            onActivated: (i) => ctl.select(ctl.items[i].id)
                            delegate: ItemDelegate {
                                required property var modelData
                                required property int index
                                width: productBox.width
                                contentItem: Text {
                                    textFormat: Text.PlainText
                                    text: modelData.text
                                    elide: Text.ElideRight
                                    color: AppColors.foreground
                                    font.pixelSize: AppTheme.labelSize
                                }
                                highlighted: productBox.highlightedIndex === index
                            }
                        }
                    }
                    Column {
                        spacing: 4
                        Text { text: qsTr("auto.copies"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        TextField {
                            maximumLength: TextLimits.number
                            id: copiesField
                            objectName: "copiesField"
                            font.pixelSize: AppTheme.fieldSize
                            width: 100
                            height: 40
                            leftPadding: 12
                            topPadding: 0
                            bottomPadding: 0
                            verticalAlignment: TextInput.AlignVCenter
                            // Set once: the box keeps what was typed, whatever the copies become.
                            Component.onCompleted: text = Fmt.localiseDigits(String(ctl.copies))
                            onTextChanged: Fmt.showTypedDigits(copiesField)
                            inputMethodHints: Qt.ImhDigitsOnly
                            selectByMouse: true
                            background: Rectangle {
                                radius: 10
                                color: AppColors.secondary
                                border.color: copiesField.activeFocus ? AppColors.primary : AppColors.border
                            }
                            onTextEdited: ctl.setCopiesText(text)
                        }
                    }
                    Column {
                        spacing: 4
                        Text { text: qsTr("auto.paper"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        Row {
                            spacing: 0
                            Repeater {
                                model: [
                                    { value: "a4", label: qsTr("auto.a4_sheet") },
                                    { value: "roll", label: qsTr("auto.roll_58mm") }
                                ]
                                Button {
                                    required property var modelData
                                    objectName: "paper-" + modelData.value
                                    checkable: true
                                    checked: ctl.paper === modelData.value
                                    flat: true
                                    contentItem: Text {
                                        textFormat: Text.PlainText
                                        text: modelData.label
                                        color: parent.checked ? "white" : AppColors.foreground
                                        font.pixelSize: AppTheme.bodySize
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    background: Rectangle {
                                        implicitHeight: 40
                                        implicitWidth: 110
                                        color: parent.checked ? AppColors.primary : AppColors.secondary
                                        border.color: AppColors.border
                                    }
                                    onClicked: ctl.paper = modelData.value
                                }
                            }
                        }
                    }
                    // The printer's resolution: the bars are laid out in its dots.
                    Column {
                        spacing: 4
                        Text { text: qsTr("ui_inventory.printer_resolution"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        Row {
                            spacing: 0
                            Repeater {
                                model: [203, 300]
                                Button {
                                    required property int modelData
                                    objectName: "dpi-" + modelData
                                    checkable: true
                                    checked: ctl.dpi === modelData
                                    flat: true
                                    contentItem: Text {
                                        textFormat: Text.PlainText
                                        text: I18n.fill(qsTr("ui_inventory.dpi_value"), { dpi: Fmt.localiseDigits(String(modelData)) })
                                        color: parent.checked ? "white" : AppColors.foreground
                                        font.pixelSize: AppTheme.bodySize
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    background: Rectangle {
                                        implicitHeight: 40
                                        implicitWidth: 90
                                        color: parent.checked ? AppColors.primary : AppColors.secondary
                                        border.color: AppColors.border
                                    }
                                    onClicked: ctl.dpi = modelData
                                }
                            }
                        }
                    }
                    Column {
                        spacing: 4
                        Text { text: " "; font.pixelSize: AppTheme.smallSize }
                        Button {
                            objectName: "printButton"
                            enabled: ctl.hasSelection && !ctl.busy
                            contentItem: Row {
                                spacing: 6
                                MaterialIcon { name: "print"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: qsTr("auto.print"); color: "white"; font.pixelSize: AppTheme.labelSize; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                            }
                            background: Rectangle {
                                implicitHeight: 40
                                implicitWidth: 110
                                radius: AppTheme.buttonRadius
                                color: parent.enabled ? AppColors.primary : AppColors.mutedForeground
                            }
                            onClicked: ctl.print()
                        }
                    }
                }
            }

            // Before printing: a value too dense for the label at this resolution, or one
            // whose bars come out thin.
            Text {
                objectName: "densityNote"
                Layout.fillWidth: true
                visible: ctl.densityNote.length > 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: ctl.densityNote
                color: ctl.densityRefused ? AppColors.destructive : AppColors.warning
                font.pixelSize: AppTheme.bodySize
            }

            // The preview: one card per copy, at most 24.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Text {
                    objectName: "previewHint"
                    anchors.centerIn: parent
                    visible: !ctl.hasSelection
                    text: qsTr("auto.select_product_to_preview_label")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.labelSize
                }
                Flickable {
                    id: previewScroll
                    anchors.fill: parent
                    visible: ctl.hasSelection
                    contentHeight: previews.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: DesktopScrollBar {}
                    Flow {
                        id: previews
                        width: previewScroll.width
                        spacing: 10
                        Repeater {
                            model: ctl.previewCount
                            Rectangle {
                                objectName: "labelPreview"
                                width: 180
                                implicitHeight: previewColumn.implicitHeight + 20
                                radius: 8
                                color: "white"
                                border.color: AppColors.border
                                Column {
                                    id: previewColumn
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.margins: 10
                                    spacing: 4
                                    Text {
                                        textFormat: Text.PlainText
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: ctl.labelName
                                        font.pixelSize: AppTheme.captionSize
                                        font.weight: Font.DemiBold
                                        color: "black"
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    BarcodePainter {
                                        width: parent.width
                                        height: 44
                                        value: ctl.labelValue
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: parent.width
                                        horizontalAlignment: Text.AlignHCenter
                                        text: Fmt.money(ctl.salePrice)
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        color: "black"
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
