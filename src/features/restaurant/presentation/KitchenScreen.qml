import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The kitchen display: every ticket waiting or cooking, oldest first, in two columns,
// each moved on with one press. It keeps its own dark palette in both modes.
Page {
    id: page
    objectName: "kitchenScreen"
    background: Rectangle { color: AppTheme.kitchenBackground }

    KitchenController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    header: ToolBar {
        Material.background: AppTheme.kitchenBar
        implicitHeight: 56
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: qsTr("auto.kitchen_display_kot")
            font.pixelSize: AppTheme.appBarTitleSize
            font.bold: true
            color: AppTheme.onPrimary
        }
    }

    BusyIndicator { anchors.centerIn: parent; running: ctl.loading; visible: running }
    ColumnLayout {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: ctl.loadError; color: AppTheme.onPrimary; font.pixelSize: AppTheme.bodySize }
        Button { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.retry"); flat: true; onClicked: ctl.retry() }
    }
    ColumnLayout {
        objectName: "kitchenEmpty"
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.newItems.length === 0 && ctl.preparingItems.length === 0
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "restaurant_menu"; size: 56; color: AppTheme.onPrimary }
        Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.there_are_no_pending_orders"); color: AppTheme.onPrimary; font.pixelSize: AppTheme.bodyLargeSize }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        visible: !ctl.loading && ctl.loadError.length === 0 && (ctl.newItems.length > 0 || ctl.preparingItems.length > 0)
        Repeater {
            model: [{ title: qsTr("auto.status_new"), tone: AppTheme.kitchenNew, cooking: false },
                    { title: qsTr("auto.preparing"), tone: AppTheme.kitchenCooking, cooking: true }]
            ColumnLayout {
                id: column
                required property var modelData
                readonly property var tickets: modelData.cooking ? ctl.preparingItems : ctl.newItems
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                spacing: 10
                RowLayout {
                    spacing: 8
                    Rectangle { implicitWidth: 10; implicitHeight: 10; radius: 5; color: column.modelData.tone }
                    Text { textFormat: Text.PlainText; text: column.modelData.title + Fmt.localiseDigits(" (" + column.tickets.length + ")"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: column.modelData.tone }
                }
                Text {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: column.tickets.length === 0
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: "—"
                    font.pixelSize: AppTheme.titleSize
                    color: AppTheme.onPrimary
                }
                GridView {
                    id: cards
                    objectName: column.modelData.cooking ? "cookingColumn" : "newColumn"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: column.tickets.length > 0
                    clip: true
                    readonly property int across: Math.max(1, Math.ceil(width / 272))
                    cellWidth: width / across
                    cellHeight: (cellWidth - 12) / 1.4 + 12
                    model: column.tickets
                    delegate: Item {
                        id: cell
                        required property var modelData
                        width: cards.cellWidth
                        height: cards.cellHeight
                        Rectangle {
                            objectName: "kotCard"
                            anchors.fill: parent
                            anchors.margins: 6
                            radius: AppTheme.cardRadius
                            color: AppTheme.kitchenCard
                            border.color: column.modelData.tone
                            border.width: 2
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 4
                                RowLayout {
                                    Layout.fillWidth: true
                                    Rectangle {
                                        implicitWidth: badge.implicitWidth + 12
                                        implicitHeight: badge.implicitHeight + 4
                                        radius: 6
                                        // Shaded as the card's button is, so its white label reads.
                                        color: AppTheme.readable(column.modelData.tone, "white")
                                        Text { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; text: column.modelData.cooking ? qsTr("ui_restaurant.cooking") : qsTr("ui_restaurant.new_badge"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.onPrimary }
                                    }
                                    Item { Layout.fillWidth: true }
                                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits("×" + cell.modelData.wholeQuantity); font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppTheme.onPrimary }
                                }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: cell.modelData.name; font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppTheme.onPrimary; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: cell.modelData.notes.length > 0; text: cell.modelData.notes; font.pixelSize: AppTheme.captionSize; color: AppTheme.onPrimary; elide: Text.ElideRight }
                                Item { Layout.fillHeight: true }
                                Button {
                                    objectName: "advanceTicket"
                                    Layout.fillWidth: true
                                    highlighted: true
                                    enabled: ctl.canMove
                                    Material.accent: AppTheme.readable(column.modelData.cooking ? AppColors.success : AppTheme.kitchenCooking, "white")
                                    text: column.modelData.cooking ? qsTr("ui_restaurant.serve") : qsTr("ui_restaurant.start_cooking")
                                    font.bold: true
                                    onClicked: ctl.advance(cell.modelData.id, cell.modelData.kotStatus)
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
