import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The restaurant's floor: one card per active table coloured by its state, adding a
// table, opening a table's order, a takeaway order, and the way to the kitchen display.
// Everything follows the tables' live list; a failure to open or add is shown.
Page {
    id: page
    objectName: "restaurantHubScreen"
    background: Rectangle { color: AppColors.canvas }

    RestaurantFloorController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: addDialog.close()
        onOrderOpened: (orderId, title) => page.openScreen("OrderScreen", "অর্ডার", "Order", { orderId: orderId, tableName: title })
    }

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function addTable() {
        nameField.text = ""
        sectionField.text = ""
        seatsField.text = "4"
        addDialog.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.restaurant"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                objectName: "reservationsButton"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.reservation")
                contentItem: MaterialIcon { name: "event"; size: 22; color: AppColors.foreground }
                onClicked: page.openScreen("ReservationsScreen", "রিজার্ভেশন", "Reservations", {})
            }
            ToolButton {
                objectName: "kitchenButton"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_restaurant.kitchen_display")
                contentItem: MaterialIcon { name: "kitchen"; size: 22; color: AppColors.foreground }
                onClicked: page.openScreen("KitchenScreen", "কিচেন ডিসপ্লে", "Kitchen Display", {})
            }
            ToolButton {
                objectName: "hubMenu"
                visible: ctl.canManageMenu || ctl.canViewReports
                ToolTip.visible: hovered
                ToolTip.text: qsTr("restaurant_admin.setup_and_reports")
                contentItem: MaterialIcon { name: "more_vert"; size: 22; color: AppColors.foreground }
                onClicked: hubMenu.open()
                Menu {
                    id: hubMenu
                    y: parent.height
                    font.pixelSize: AppTheme.fieldSize
                    MenuItem {
                        objectName: "menuSetupEntry"
                        text: qsTr("restaurant_admin.menu_setup_title"); visible: ctl.canManageMenu; height: visible ? implicitHeight : 0
                        onTriggered: page.openScreen("MenuSetupScreen", "মেনু সেটআপ", "Menu set-up", {})
                    }
                    MenuItem {
                        objectName: "modifiersEntry"
                        text: qsTr("restaurant_admin.modifiers_title"); visible: ctl.canManageMenu; height: visible ? implicitHeight : 0
                        onTriggered: page.openScreen("ModifiersScreen", "মডিফায়ার", "Modifiers", {})
                    }
                    MenuItem {
                        objectName: "reportsEntry"
                        text: qsTr("restaurant_admin.reports"); visible: ctl.canViewReports; height: visible ? implicitHeight : 0
                        onTriggered: page.openScreen("RestaurantReportsScreen", "রেস্টুরেন্ট রিপোর্ট", "Restaurant reports", {})
                    }
                }
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12

            SkeletonList {
                Layout.fillWidth: true
                Layout.margins: 16
                visible: ctl.loading
                rowCount: 8
            }
            ErrorRetry {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.retry()
            }
            EmptyState {
                objectName: "noTables"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.tables.length === 0
                icon: "restaurant"
                message: qsTr("auto.there_is_no_table")
                actionLabel: qsTr("auto.add_table")
                hasAction: true
                onAction: page.addTable()
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.tables.length > 0
                spacing: 16
                Repeater {
                    model: [{ colour: AppColors.success, label: qsTr("auto.empty") }, { colour: AppColors.warning, label: qsTr("auto.occupied") }]
                    RowLayout {
                        required property var modelData
                        spacing: 6
                        Rectangle { implicitWidth: 14; implicitHeight: 14; radius: 4; color: modelData.colour }
                        Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    }
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "addTableButton"
                    flat: true
                    text: "+ " + qsTr("auto.table")
                    font.pixelSize: AppTheme.labelSize
                    onClicked: page.addTable()
                }
            }
            GridView {
                id: grid
                objectName: "tableGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.tables.length > 0
                clip: true
                readonly property int columns: Math.max(1, Math.ceil(width / 172))
                cellWidth: width / columns
                cellHeight: cellWidth
                model: ctl.tables
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: Item {
                    id: cell
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    readonly property color tone: modelData.occupied ? AppColors.warning : AppColors.success
                    Rectangle {
                        objectName: "tableCard"
                        anchors.fill: parent
                        anchors.margins: 6
                        radius: AppTheme.cardRadius
                        color: Qt.rgba(cell.tone.r, cell.tone.g, cell.tone.b, 0.10)
                        border.color: Qt.rgba(cell.tone.r, cell.tone.g, cell.tone.b, 0.40)
                        ColumnLayout {
                            anchors.centerIn: parent
                            width: parent.width - 16
                            spacing: 4
                            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "restaurant"; size: 36; color: cell.tone }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: cell.modelData.name; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: cell.tone; elide: Text.ElideRight }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; visible: cell.modelData.section.length > 0; text: cell.modelData.section; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: I18n.fill(qsTr("ui_restaurant.seats"), { count: Fmt.localiseDigits(String(cell.modelData.capacity)) }); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            enabled: ctl.canOrder && !ctl.busy
                            onClicked: ctl.openTable(cell.modelData.id, cell.modelData.name)
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "takeawayButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        visible: ctl.canOrder
        enabled: !ctl.busy
        highlighted: true
        radius: 16
        implicitHeight: 56
        leftPadding: 20
        rightPadding: 20
        contentItem: RowLayout {
            spacing: 8
            MaterialIcon { name: "shopping_bag"; size: 20; color: AppTheme.onPrimary }
            Text { text: qsTr("ui_restaurant.takeaway"); font.pixelSize: AppTheme.labelSize; font.bold: true; color: AppTheme.onPrimary }
        }
        onClicked: ctl.newTakeaway()
    }

    TitledDialog {
        id: addDialog
        objectName: "addTableDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        title: qsTr("auto.new_table")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            TextField { id: nameField; objectName: "tableName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.table_name_number") }
            TextField { id: sectionField; objectName: "tableSection"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.section_optional") }
            TextField { id: seatsField; objectName: "tableSeats"; Layout.fillWidth: true; maximumLength: 6; inputMethodHints: Qt.ImhDigitsOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.seat_count"); text: Fmt.localiseDigits("4"); onTextChanged: Fmt.showTypedDigits(seatsField) }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "addTableConfirm"
                text: qsTr("auto.add_1")
                highlighted: true
                enabled: !ctl.busy
                onClicked: ctl.addTable(nameField.text, sectionField.text, seatsField.text)
            }
            onRejected: addDialog.close()
        }
    }

    SnackBarHost { id: snack }
}
