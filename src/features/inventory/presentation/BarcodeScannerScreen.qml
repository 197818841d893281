import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Which product a code belongs to, at the shelf or the counter: a scanned or typed code
// is looked up in the local catalogue (barcode or SKU); the product shows with its
// prices and stock, or the page offers to create a product with that code.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    BarcodeScannerController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    readonly property var p: ctl.product

    function openPage(component, props) {
        if (page.StackView.view)
            return page.StackView.view.push(Qt.resolvedUrl(component), props)
        return null
    }
    function scan() {
        ctl.scanning = true
        scanDialog.open()
    }
    // The code the product form was opened for, until the form's page has closed.
    property string codeInForm: ""
    function addProduct() {
        const code = ctl.lastCode
        if (page.openPage("DesktopProductFormScreen.qml", { initialBarcode: code }))
            page.codeInForm = code
    }
    // Looked up again once the form has closed, however it closed (saved, back, or
    // cancelled): the new product shows when it has reached the local catalogue.
    StackView.onActivated: {
        if (page.codeInForm === "")
            return
        const code = page.codeInForm
        page.codeInForm = ""
        ctl.searchAgain(code)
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
                text: qsTr("auto.barcode_scan")
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
                Layout.fillWidth: true
                Layout.leftMargin: 8
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 560
            ColumnLayout {
                id: column
                width: parent.width
                anchors.top: parent.top
                anchors.topMargin: 24
                spacing: 16

                // The dark panel: the last code, or the hint before any.
                Rectangle {
                    objectName: "scanPanel"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.preferredHeight: 200
                    radius: 16
                    color: "#1F2937"
                    Column {
                        anchors.centerIn: parent
                        spacing: 12
                        MaterialIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "qr_code_scanner"
                            size: 72
                            color: "white"
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "lastCodeText"
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: ctl.lastCode.length > 0 ? ctl.lastCode : qsTr("auto.scan_with_camera")
                            color: "#E5E7EB"
                            font.pixelSize: AppTheme.fieldSize
                            font.family: ctl.lastCode.length > 0 ? "monospace" : Qt.application.font.family
                        }
                    }
                }

                Button {
                    objectName: "scanButton"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    highlighted: true
                    enabled: !ctl.scanning
                    contentItem: Row {
                        spacing: 8
                        anchors.centerIn: parent
                        MaterialIcon { name: "photo_camera"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            textFormat: Text.PlainText
                            text: ctl.scanning ? qsTr("auto.scanning") : qsTr("auto.scan_barcode")
                            color: "white"
                            font.pixelSize: AppTheme.bodyLargeSize
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        implicitHeight: 48
                        radius: AppTheme.buttonRadius
                        color: parent.enabled ? AppColors.primary : AppColors.mutedForeground
                    }
                    onClicked: page.scan()
                }

                TextField {
                    maximumLength: TextLimits.code
                    id: codeField
                    objectName: "codeField"
                    font.pixelSize: AppTheme.fieldSize
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    placeholderText: qsTr("auto.enter_barcode_or_sku")
                    leftPadding: 40
                    rightPadding: 44
                    selectByMouse: true
                    EnterKey.type: Qt.EnterKeySearch
                    inputMethodHints: Qt.ImhNoPredictiveText
                    background: Rectangle {
                        implicitHeight: 48
                        radius: 10
                        color: AppColors.secondary
                        border.color: codeField.activeFocus ? AppColors.primary : AppColors.border
                    }
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        name: "search"
                        size: 20
                        color: AppColors.mutedForeground
                    }
                    ToolButton {
                        objectName: "searchButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        contentItem: MaterialIcon { name: "arrow_forward"; size: 20; color: AppColors.primary }
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("auto.search")
                        onClicked: ctl.submitManual(codeField.text)
                    }
                    onAccepted: ctl.submitManual(text)
                }

                // Found: the product with its prices and stock.
                Rectangle {
                    objectName: "foundPanel"
                    visible: ctl.found
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: foundColumn.implicitHeight + 32
                    radius: 12
                    color: AppColors.card
                    border.color: AppColors.success
                    border.width: 1.5
                    ColumnLayout {
                        id: foundColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 8
                        RowLayout {
                            spacing: 8
                            MaterialIcon { name: "check_circle"; size: 22; color: AppColors.success }
                            Text { text: qsTr("auto.product_found"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.success }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                        Repeater {
                            // A fixed count: the rows read their text from the product.
                            model: 6
                            RowLayout {
                                id: infoRow
                                required property int index
                                readonly property var row: [
                                    { label: qsTr("auto.name"), value: page.p.name || "", shown: true },
                                    { label: "SKU", value: page.p.sku || "", shown: !!page.p.sku },
                                    { label: qsTr("ui_inventory.barcode"), value: page.p.barcode || "", shown: !!page.p.barcode },
                                    { label: qsTr("auto.sale_price"), value: Fmt.money(page.p.salePrice || 0), shown: true },
                                    { label: qsTr("auto.cost_price"), value: Fmt.money(page.p.costPrice || 0), shown: true },
                                    { label: qsTr("auto.current_stock"), value: page.p.stockShown || "", shown: true }
                                ][index]
                                visible: row.shown
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.preferredWidth: 100
                                    text: infoRow.row.label
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.mutedForeground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: infoRow.row.value
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: Font.DemiBold
                                    color: AppColors.foreground
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        Rectangle {
                            objectName: "lowStockWarning"
                            visible: !!page.p.lowStock
                            Layout.fillWidth: true
                            implicitHeight: warnRow.implicitHeight + 16
                            radius: 8
                            color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                            RowLayout {
                                id: warnRow
                                anchors.fill: parent
                                anchors.margins: 8
                                spacing: 8
                                MaterialIcon { name: "warning"; size: 18; color: AppColors.warning }
                                Text {
                                    Layout.fillWidth: true
                                    text: qsTr("auto.stock_low_place_the_reorder")
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.warning
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }

                // Not found: the code, and the offer to create a product with it.
                Rectangle {
                    objectName: "notFoundPanel"
                    visible: ctl.notFound
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    implicitHeight: missColumn.implicitHeight + 32
                    radius: 12
                    color: AppColors.card
                    border.color: AppColors.destructive
                    border.width: 1.5
                    ColumnLayout {
                        id: missColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 16
                        spacing: 12
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "search_off"; size: 40; color: AppColors.destructive }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "notFoundText"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: I18n.fill(qsTr("ui_inventory.no_product_with_code"), { code: ctl.lastCode })
                            font.pixelSize: AppTheme.labelSize
                            color: AppColors.foreground
                            wrapMode: Text.Wrap
                        }
                        Button {
                            objectName: "addProductButton"
                            Layout.alignment: Qt.AlignHCenter
                            flat: true
                            contentItem: Row {
                                spacing: 6
                                MaterialIcon { name: "add"; size: 18; color: AppColors.primary; anchors.verticalCenter: parent.verticalCenter }
                                Text { text: qsTr("auto.add_new_products"); color: AppColors.primary; font.pixelSize: AppTheme.labelSize; anchors.verticalCenter: parent.verticalCenter }
                            }
                            background: Rectangle {
                                implicitHeight: 40
                                radius: AppTheme.buttonRadius
                                color: "transparent"
                                border.color: AppColors.primary
                            }
                            onClicked: page.addProduct()
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: scanDialog
        contentItem: BarcodeCameraScreen {
            implicitWidth: 420
            implicitHeight: 300
            onCodeEntered: (code) => scanDialog.closeWith(code)
            onCancelled: scanDialog.closeWith(undefined)
        }
        onFinished: (value) => {
            ctl.scanning = false
            if (value) {
                codeField.text = value
                ctl.submitManual(value)
            }
        }
    }

    SnackBarHost { id: snack }
}
