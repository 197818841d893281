import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The business's warehouses, the default first, with the editor for a new or an
// existing one. A failed save is shown and keeps the editor open.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    WarehouseListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: editor.close()
    }

    function openEditor(row) {
        editor.warehouseId = row ? row.id : 0
        if (row)
            ctl.startEdit(row.id)
        nameField.text = row ? row.name : ""
        addressField.text = row ? row.location : ""
        defaultSwitch.checked = row ? row.isDefault : false
        editor.open()
        nameField.forceActiveFocus()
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
            maxWidth: 1100
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text { Layout.fillWidth: true; text: qsTr("auto.warehouses"); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                    Button {
                        objectName: "newWarehouse"
                        visible: ctl.canManage
                        flat: true
                        text: "+  " + qsTr("auto.new_warehouse")
                        onClicked: page.openEditor(null)
                    }
                }
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.loading; running: visible }
                Text { textFormat: Text.PlainText; Layout.leftMargin: 24; visible: !ctl.loading && ctl.loadError.length > 0; text: ctl.loadError; color: AppColors.destructive; font.pixelSize: AppTheme.bodySize }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 40
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    spacing: 8
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "warehouse"; size: 56; color: AppColors.mutedForeground }
                    Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.no_warehouses_found"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                    Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.add_using_new_warehouse"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "warehouseTable"
                        width: Math.max(780, parent.parent.width)
                        minimumWidth: 780
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.name"), flex: 4 },
                            { label: qsTr("auto.location"), flex: 3 },
                            { label: qsTr("auto.status"), width: 70, align: "center" },
                            { label: qsTr("auto.action"), width: 84, align: "center" }
                        ]
                        cellDelegate: Component {
                            Loader {
                                readonly property int column: parent ? parent.columnIndex : -1
                                readonly property var w: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                sourceComponent: column === 0 ? nameCell : column === 1 ? locationCell : column === 2 ? syncCell : editCell
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: nameCell
        Row {
            readonly property var w: parent ? parent.w : ({})
            spacing: 8
            Text { textFormat: Text.PlainText; text: parent.w.name || ""; font.weight: Font.DemiBold; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; elide: Text.ElideRight; anchors.verticalCenter: parent.verticalCenter }
            Rectangle {
                visible: !!parent.w.isDefault
                anchors.verticalCenter: parent.verticalCenter
                width: badge.implicitWidth + 14
                height: 20
                radius: AppRadius.pillR
                color: Qt.alpha(AppColors.success, 0.12)
                Text { id: badge; anchors.centerIn: parent; text: qsTr("auto.default_label"); font.pixelSize: AppTheme.captionSize; font.bold: true; color: AppTheme.readable(AppColors.success, Qt.tint(AppColors.card, parent.color)) }
            }
        }
    }
    Component {
        id: locationCell
        Text { textFormat: Text.PlainText; readonly property var w: parent ? parent.w : ({}); text: w.locationText || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
    }
    Component {
        id: syncCell
        Item {
            readonly property var w: parent ? parent.w : ({})
            implicitHeight: 20
            MaterialIcon { anchors.centerIn: parent; name: parent.w.synced ? "cloud_done" : "cloud_queue"; size: 18; color: parent.w.synced ? AppColors.success : AppColors.mutedForeground }
        }
    }
    Component {
        id: editCell
        Item {
            readonly property var w: parent ? parent.w : ({})
            implicitHeight: 28
            LedgerAction {
                anchors.centerIn: parent
                visible: ctl.canManage
                icon: "edit"
                tooltip: qsTr("auto.edit")
                onTapped: page.openEditor(parent.w)
            }
        }
    }

    AppDialog {
        id: editor
        property int warehouseId: 0
        // Set on the dialog: a layout's implicit width follows its content.
        width: Math.min(maxContentWidth, 440)
        contentItem: ColumnLayout {
            implicitHeight: 340
            spacing: 8
            Text {
                textFormat: Text.PlainText
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: editor.warehouseId > 0 ? qsTr("auto.edit_warehouse") : qsTr("auto.new_warehouse")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            // The fields' own hints go as soon as they hold text (an edit opens them
            // filled): each is named above it too.
            Text { Layout.leftMargin: 16; Layout.topMargin: 4; text: qsTr("auto.name_required"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: nameField; objectName: "warehouseName"; Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16; placeholderText: qsTr("auto.name_required") }
            Text { Layout.leftMargin: 16; Layout.topMargin: 4; text: qsTr("auto.address_location"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: addressField; Layout.fillWidth: true; Layout.leftMargin: 16; Layout.rightMargin: 16; placeholderText: qsTr("auto.address_location") }
            Switch { id: defaultSwitch; Layout.leftMargin: 12; text: qsTr("auto.default_warehouse") }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { text: qsTr("auto.cancel"); flat: true; onClicked: editor.close() }
                Button {
                    objectName: "saveWarehouse"
                    text: qsTr("auto.save")
                    highlighted: true
                    enabled: !ctl.busy
                    onClicked: ctl.save(editor.warehouseId, nameField.text, addressField.text, defaultSwitch.checked)
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
