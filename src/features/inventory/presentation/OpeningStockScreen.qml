import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Opening stock: a quantity beside any active product, each sent to the server as an
// opening movement. Boxes the server accepted empty themselves and say so; boxes that
// failed keep their quantity for the next save.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    OpeningStockController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.close()
    }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props || {})
    }

    header: ToolBar {
        // Tall enough for the title at its Bengali size: it was cut at the top.
        implicitHeight: Math.max(56, openingTitle.implicitHeight + 20)
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.close()
            }
            Text { id: openingTitle; Layout.fillWidth: true; Layout.leftMargin: 16; elide: Text.ElideRight; text: qsTr("auto.opening_stock"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12
            Text {
                font.pixelSize: AppTheme.bodySize
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                text: qsTr("auto.opening_stock_intro")
                wrapMode: Text.Wrap
                color: AppColors.mutedForeground
            }
            TextField {
                maximumLength: TextLimits.name
                font.pixelSize: AppTheme.fieldSize
                id: search
                objectName: "openingSearch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                placeholderText: qsTr("auto.search_product_ellipsis")
                leftPadding: 36
                onTextEdited: ctl.search = text
                MaterialIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
            }
            SkeletonList {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: ctl.loading
                rowCount: 8
            }
            ErrorRetry {
                Layout.fillWidth: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                icon: "cloud_off"
                onRetry: ctl.retry()
            }
            EmptyState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
                icon: "inventory_2"
                message: ctl.search.length > 0 ? qsTr("auto.no_products_found") : qsTr("auto.no_products")
                hasAction: ctl.search.length === 0
                actionLabel: qsTr("auto.new_product")
                onAction: page.openPage("DesktopProductFormScreen.qml")
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: !ctl.loading && ctl.rows.length > 0
                color: AppColors.background
                border.color: AppColors.border
                radius: AppRadius.surfaceR
                clip: true
                ListView {
                    id: list
                    objectName: "openingList"
                    anchors.fill: parent
                    anchors.margins: 1
                    model: ctl.rows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Item {
                        required property var modelData
                        required property int index
                        width: list.width
                        height: 60
                        Rectangle { visible: index > 0; width: parent.width; height: 1; color: AppColors.border }
                        ColumnLayout {
                            x: 16
                            width: parent.width - 170
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.name; font.weight: Font.DemiBold; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                text: !modelData.hasServerId ? qsTr("auto.not_synced_sync_first")
                                    : qtyField.error !== "" ? qtyField.error
                                    : modelData.sent ? modelData.stockText + "  · " + qsTr("auto.batch_sent") : modelData.stockText
                                font.pixelSize: AppTheme.smallSize
                                color: !modelData.hasServerId || qtyField.error !== "" ? AppColors.destructive : modelData.sent ? AppColors.success : AppColors.mutedForeground
                            }
                        }
                        TextField {
                            id: qtyField
                            // Why the box holds no opening quantity, as typed ("-5", "abc").
                            property string error: modelData.qtyError
                            objectName: "openingQty_" + modelData.id
                            font.pixelSize: AppTheme.fieldSize
                            maximumLength: TextLimits.number
                            anchors.right: parent.right
                            anchors.rightMargin: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 120
                            enabled: modelData.hasServerId
                            horizontalAlignment: Text.AlignHCenter
                            placeholderText: Fmt.localiseDigits("0")
                            rightPadding: unitText.implicitWidth + 12
                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                            text: Fmt.localiseDigits(modelData.qtyText)
                            onTextChanged: Fmt.showTypedDigits(qtyField)
                            onTextEdited: error = ctl.setQuantity(modelData.id, text)
                            Text { textFormat: Text.PlainText; id: unitText; anchors.right: parent.right; anchors.rightMargin: 6; anchors.verticalCenter: parent.verticalCenter; text: modelData.unit; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                    }
                }
            }
            Button {
                objectName: "addOpeningStock"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                implicitHeight: 48
                highlighted: true
                enabled: !ctl.busy && ctl.canSave
                text: ctl.busy ? "" : qsTr("auto.add_opening_stock")
                font.bold: true
                BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: ctl.busy; visible: ctl.busy }
                onClicked: ctl.save()
            }
        }
    }

    SnackBarHost { id: snack }
}
