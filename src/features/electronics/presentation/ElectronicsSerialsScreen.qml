import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The shop's serial-numbered units as the server holds them: a search (typed, applied
// 350 ms after the last key, or scanned, applied at once), the status chips, and per
// unit edit, mark returned and delete for those who manage serials.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    EleListController { id: ctl; kind: "serials" }
    EleSerialActions {
        id: actions
        onNotice: (text, kind) => snack.show(text, kind)
    }
    Component { id: scannerPage; BarcodeCameraScreen { } }

    function scan(target) {
        if (!page.StackView.view)
            return
        const s = page.StackView.view.push(scannerPage)
        s.codeEntered.connect((code) => { page.StackView.view.pop(); target(code) })
        s.cancelled.connect(() => page.StackView.view.pop())
    }
    function confirm(title, body, action) {
        confirmDialog.title = title
        confirmDialog.body = body
        confirmDialog.action = action
        confirmDialog.open()
    }

    header: ElePageHeader { title: qsTr("ui_electronics_serials.serials_title"); page: page; refresh: () => ctl.refresh() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 1100
            TextField {
                id: search
                objectName: "serialSearch"
                Layout.fillWidth: true
                maximumLength: TextLimits.search
                font.pixelSize: AppTheme.fieldSize
                placeholderText: qsTr("ui_electronics_serials.search_hint")
                leftPadding: 34
                text: ctl.searchText
                onTextEdited: ctl.searchText = text
                MaterialIcon { name: "search"; size: 18; color: AppColors.mutedForeground; anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter }
            }
            ToolButton {
                contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_electronics_serials.scan")
                onClicked: page.scan((code) => ctl.applyScan(code))
            }
        }
        EleChips {
            Layout.fillWidth: true
            current: ctl.filter
            options: [
                { label: qsTr("ui_electronics.all"), value: "" },
                { label: qsTr("ui_electronics_serials.status_in_stock"), value: "in_stock" },
                { label: qsTr("ui_electronics_serials.status_sold"), value: "sold" },
                { label: qsTr("ui_electronics_serials.status_returned"), value: "returned" }
            ]
            onChosen: (v) => ctl.filter = v
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
            EleMessage {
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: !ctl.loading && (ctl.loadError.length > 0 || (ctl.hasValue && ctl.count === 0))
                message: ctl.loadError.length > 0 ? ctl.loadError : qsTr("ui_electronics_serials.no_serials")
                showRetry: ctl.loadError.length > 0
                onRetry: ctl.refresh()
            }
            ListView {
                id: list
                objectName: "serialList"
                anchors.fill: parent
                visible: ctl.hasValue && ctl.count > 0
                clip: true
                spacing: 8
                model: ctl.rows
                ScrollBar.vertical: DesktopScrollBar {}
                header: Text {
                    textFormat: Text.PlainText
                    bottomPadding: 8
                    text: I18n.fill(qsTr("ui_electronics_serials.count"), { count: Fmt.localiseDigits(String(ctl.count)) })
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
                footer: Item { height: 88 }
                delegate: AppCard {
                    id: tile
                    required property var modelData
                    width: Math.min(list.width, 1100)
                    padding: 12
                    implicitHeight: tileBody.implicitHeight + 24
                    RowLayout {
                        id: tileBody
                        anchors.fill: parent
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.maximumWidth: 360
                                    text: tile.modelData.serialNumber
                                    elide: Text.ElideRight
                                    font.family: "monospace"
                                    font.weight: Font.DemiBold
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.foreground
                                }
                                ElePill { label: tile.modelData.statusLabel; tone: tile.modelData.statusTone }
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: tile.modelData.productLabel.length > 0
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                text: tile.modelData.productLabel
                                font.pixelSize: AppTheme.smallSize
                                color: AppColors.foreground
                            }
                            RowLayout {
                                visible: tile.modelData.imei.length > 0
                                spacing: 6
                                Text {
                                    textFormat: Text.PlainText
                                    text: qsTr("ui_electronics_serials.imei") + " " + tile.modelData.imei
                                    font.family: "monospace"
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.mutedForeground
                                }
                                MaterialIcon {
                                    visible: tile.modelData.imeiWarning.length > 0
                                    name: "warning"; size: 16; color: AppColors.warning
                                    HoverHandler { id: warnHover }
                                    ToolTip.visible: warnHover.hovered
                                    ToolTip.text: tile.modelData.imeiWarning
                                }
                            }
                            RowLayout {
                                visible: tile.modelData.warrantyUntil.length > 0
                                spacing: 8
                                Text { textFormat: Text.PlainText; text: tile.modelData.warrantyUntil; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                ElePill { label: tile.modelData.badgeLabel; tone: tile.modelData.badgeTone }
                            }
                        }
                        ToolButton {
                            objectName: "serialActions"
                            visible: ctl.canManageSerials
                            contentItem: MaterialIcon { name: "more_vert"; size: 20; color: AppColors.foreground }
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_electronics_serials.actions")
                            onClicked: menu.popup()
                            Menu {
                                id: menu
                                font.pixelSize: AppTheme.bodySize
                                // The unit is captured with its row: an action acts on this id.
                                readonly property var unit: tile.modelData
                                MenuItem {
                                    text: qsTr("ui_electronics_serials.edit")
                                    onTriggered: { editDialog.unit = menu.unit; editDialog.open() }
                                }
                                MenuItem {
                                    visible: menu.unit.canReturn
                                    height: visible ? implicitHeight : 0
                                    text: qsTr("ui_electronics_serials.mark_returned")
                                    onTriggered: page.confirm(qsTr("ui_electronics_serials.return_title"),
                                        I18n.fill(qsTr("ui_electronics_serials.return_body"), { serial: menu.unit.serialNumber }),
                                        () => actions.markReturned(menu.unit.id))
                                }
                                MenuItem {
                                    visible: menu.unit.canDelete
                                    height: visible ? implicitHeight : 0
                                    contentItem: Text { text: qsTr("ui_electronics_serials.delete"); color: AppColors.destructive; font.pixelSize: AppTheme.bodySize; leftPadding: 12 }
                                    onTriggered: page.confirm(qsTr("ui_electronics_serials.delete_title"),
                                        I18n.fill(qsTr("ui_electronics_serials.delete_body"), { serial: menu.unit.serialNumber }),
                                        () => actions.remove(menu.unit.id))
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "addSerials"
        visible: ctl.canManageSerials
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        Material.background: AppTheme.filledFill
        contentItem: Row {
            spacing: 6
            leftPadding: 8
            rightPadding: 8
            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("ui_electronics_serials.add_serials"); color: "white"; font.bold: true; font.pixelSize: AppTheme.bodySize; anchors.verticalCenter: parent.verticalCenter }
        }
        ToolTip.visible: hovered
        ToolTip.text: qsTr("ui_electronics_serials.add_serials")
        onClicked: {
            if (!page.StackView.view)
                return
            const add = page.StackView.view.push(Qt.resolvedUrl("AddSerialsScreen.qml"))
            add.done.connect(() => { page.StackView.view.pop(); ctl.refresh() })
        }
    }

    TitledDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        property string body: ""
        property var action: null
        anchors.centerIn: parent
        // The width its wrapped text is given: left to the content, the box grew to the
        // text's one-line width, and its buttons' widths looped back into it.
        width: 380 + leftPadding + rightPadding
        modal: true
        Text { textFormat: Text.PlainText; text: confirmDialog.body; wrapMode: Text.WordWrap; width: 380; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_electronics_serials.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("ui_electronics_serials.confirm"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: if (action) action()
    }

    EleSerialEditDialog {
        id: editDialog
        actions: actions
        onScanInto: (field) => page.scan((code) => field.text = code)
    }

    SnackBarHost { id: snack }
}
