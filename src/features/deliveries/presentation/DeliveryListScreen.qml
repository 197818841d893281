import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Deliveries with their summary: a tap opens the actions sheet (driver, status, delete),
// whose entries act on the delivery whose id the sheet was opened with. The actions need
// "sales.delivery.manage"; the list is shown to anyone the menu lets in.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    DeliveryListController {
        id: ctl
        objectName: "deliveryListController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function toneColor(tone) {
        return tone === "primary" ? AppColors.primary : tone === "success" ? AppColors.success
             : tone === "destructive" ? AppColors.destructive : tone === "muted" ? AppColors.mutedForeground
             : AppColors.warning
    }
    function openActions(id) {
        actions.deliveryId = id
        ctl.pick(id)
        actions.open()
    }

    component SummaryCard: Rectangle {
        id: summary
        property string label: ""
        property string value: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cardColumn.implicitHeight + 28
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            Text { textFormat: Text.PlainText; text: summary.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: summary.value
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: summary.tone
            }
        }
    }
    component ActionEntry: ItemDelegate {
        id: entry
        property string iconName: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon { name: entry.iconName; size: 20; color: entry.tone }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.text; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        ContentWidth {
            Layout.fillWidth: true
            Layout.topMargin: 20
            maxWidth: 1400
            implicitHeight: head.implicitHeight
            ColumnLayout {
                id: head
                width: parent.width
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.deliveries")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newDelivery"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_delivery")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateDeliveryScreen.qml"))
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    SummaryCard { objectName: "activeCard"; label: qsTr("auto.active"); value: Fmt.count(ctl.active); tone: AppColors.warning }
                    SummaryCard { objectName: "deliveredCard"; label: qsTr("auto.status_delivered"); value: Fmt.count(ctl.delivered); tone: AppColors.success }
                    SummaryCard { objectName: "codCard"; label: qsTr("auto.pending_cod"); value: Fmt.money(ctl.pendingCod); tone: AppColors.primary }
                }
            }
        }

        SkeletonList {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: ctl.loading
            rowCount: 8
        }
        ErrorRetry {
            objectName: "listError"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: ctl.loadError.length > 0
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
            Item { Layout.fillHeight: true }
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "local_shipping"; size: 64; color: AppColors.mutedForeground }
            Text {
                objectName: "emptyText"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("auto.no_delivery_found")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Item { Layout.fillHeight: true }
        }
        ListView {
            id: list
            objectName: "deliveryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
            clip: true
            spacing: 8
            model: ctl.count
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Item {
                id: tile
                required property int index
                readonly property var d: ctl.revision >= 0 ? ctl.row(index) : ({})
                readonly property color tone: page.toneColor(d.tone)
                width: list.width
                implicitHeight: card.implicitHeight
                Rectangle {
                    id: card
                    width: Math.min(parent.width - 48, 1400 - 48)
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitHeight: tileRow.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        id: tileRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40; implicitHeight: 40; radius: 20
                            color: Qt.alpha(tile.tone, 0.12)
                            MaterialIcon { anchors.centerIn: parent; name: tile.d.icon || "schedule"; size: 20; color: tile.tone }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: tile.d.name || ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                                color: AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: tile.d.subtitle || ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                        }
                        ColumnLayout {
                            spacing: 4
                            RowLayout {
                                Layout.alignment: Qt.AlignRight
                                spacing: 6
                                Text {
                                    textFormat: Text.PlainText
                                    visible: (tile.d.codText || "").length > 0
                                    text: tile.d.codText || ""
                                    font.pixelSize: AppTheme.captionSize
                                    font.bold: true
                                    color: AppColors.foreground
                                }
                                MaterialIcon {
                                    name: tile.d.synced ? "cloud_done" : "cloud_queue"
                                    size: 16
                                    color: tile.d.synced ? AppColors.success : AppColors.mutedForeground
                                }
                            }
                            Rectangle {
                                Layout.alignment: Qt.AlignRight
                                implicitWidth: badge.implicitWidth + 14
                                implicitHeight: badge.implicitHeight + 6
                                radius: AppTheme.chipRadius
                                color: Qt.alpha(tile.tone, 0.12)
                                Text {
                                    textFormat: Text.PlainText
                                    id: badge
                                    anchors.centerIn: parent
                                    text: tile.d.statusLabel || ""
                                    font.pixelSize: AppTheme.captionSize
                                    font.bold: true
                                    color: AppTheme.readable(tile.tone, Qt.tint(AppColors.card, parent.color))
                                }
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        // A tile past the rows read so far shows before its row comes:
                        // nothing to act on until then.
                        enabled: tile.d.id !== undefined
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.openActions(tile.d.id)
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: actions
        objectName: "deliveryActionsSheet"
        property var deliveryId: 0
        readonly property var d: ctl.revision >= 0 && deliveryId ? ctl.rowById(deliveryId) : ({})
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 400
            spacing: 4
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: actions.d.name || ""
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                elide: Text.ElideRight
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: I18n.fill(qsTr("auto.status_colon"), { status: actions.d.statusLabel || "" })
                      + ((actions.d.driverName || "").length > 0
                         ? "  •  " + I18n.fill(qsTr("auto.driver_colon"), { name: actions.d.driverName }) : "")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: AppColors.border }
            Text {
                objectName: "manageHint"
                Layout.fillWidth: true
                visible: !ctl.canManage
                wrapMode: Text.WordWrap
                text: qsTr("auto.no_permission")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            ActionEntry {
                objectName: "driverEntry"
                visible: ctl.canManage
                iconName: "moped"; tone: AppColors.primary
                text: (actions.d.driverName || "").length > 0 ? qsTr("auto.change_driver") : qsTr("auto.assign_driver")
                onClicked: {
                    const id = actions.deliveryId
                    actions.close()
                    driverDialog.openFor(id)
                }
            }
            LayoutRepeater {
                model: ctl.canManage && actions.deliveryId ? ctl.statusChoices(actions.d.status || "") : []
                delegate: ActionEntry {
                    required property var modelData
                    objectName: "status_" + modelData.value
                    iconName: modelData.icon
                    tone: page.toneColor(modelData.tone)
                    text: I18n.fill(qsTr("auto.mark_as_status"), { status: modelData.label })
                    onClicked: { const id = actions.deliveryId; actions.close(); ctl.setStatus(id, modelData.value) }
                }
            }
            ActionEntry {
                objectName: "deleteDelivery"
                visible: ctl.canManage
                iconName: "delete"; tone: AppColors.destructive
                text: qsTr("auto.delete")
                onClicked: { const id = actions.deliveryId; actions.close(); ctl.remove(id) }
            }
        }
    }

    TitledDialog {
        id: driverDialog
        objectName: "driverDialog"
        property var deliveryId: 0
        function openFor(id) {
            deliveryId = id
            const d = ctl.rowById(id)
            driverName.text = d.driverName || ""
            driverPhone.text = d.driverPhone || ""
            open()
            driverName.forceActiveFocus()
        }
        anchors.centerIn: Overlay.overlay
        modal: true
        title: qsTr("auto.assign_driver")
        width: Math.min(420, page.width - 48)
        contentItem: ColumnLayout {
            spacing: 12
            TextField {
                id: driverName
                objectName: "driverNameField"
                Layout.fillWidth: true
                maximumLength: TextLimits.name
                placeholderText: qsTr("auto.driver_name")
                font.pixelSize: AppTheme.fieldSize
                selectByMouse: true
            }
            TextField {
                id: driverPhone
                objectName: "driverPhoneField"
                Layout.fillWidth: true
                maximumLength: TextLimits.number
                placeholderText: qsTr("auto.phone_optional")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                font.pixelSize: AppTheme.fieldSize
                selectByMouse: true
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "driverSave"; text: qsTr("auto.save"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: if (driverName.text.trim().length > 0) ctl.assignDriver(deliveryId, driverName.text, driverPhone.text)
    }

    SnackBarHost { id: snack }
}
