import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every batch with its expiry state (red expired, amber within 30 days, green later,
// grey when not active or undated), the counts of both, and the actions on a batch.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    BatchListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props || {})
    }
    function toneColor(tone) {
        return tone === "expired" ? AppColors.destructive : tone === "soon" ? AppColors.warning
            : tone === "fine" ? AppColors.success : AppColors.mutedForeground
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
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.batches_expiry")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Button {
                        objectName: "newBatch"
                        visible: ctl.canManage
                        highlighted: true
                        text: "+  " + qsTr("auto.new_batch")
                        onClicked: page.openPage("CreateBatchScreen.qml")
                    }
                }

                Row {
                    Layout.leftMargin: 24
                    spacing: 8
                    visible: ctl.expired > 0 || ctl.expiringSoon > 0
                    Repeater {
                        model: [{ n: ctl.expired, key: "auto.count_expired", tone: AppColors.destructive },
                                { n: ctl.expiringSoon, key: "auto.count_expiring_soon", tone: AppColors.warning }]
                        delegate: Rectangle {
                            required property var modelData
                            visible: modelData.n > 0
                            width: chip.implicitWidth + 20
                            height: 30
                            radius: AppRadius.pillR
                            color: Qt.alpha(modelData.tone, 0.12)
                            Row {
                                id: chip
                                anchors.centerIn: parent
                                spacing: 6
                                MaterialIcon { name: "warning"; size: 16; color: parent.parent.modelData.tone; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: I18n.fill(qsTr(parent.parent.modelData.key), { count: Fmt.count(parent.parent.modelData.n) })
                                    color: parent.parent.modelData.tone
                                    font.bold: true
                                    font.pixelSize: AppTheme.bodySize
                                }
                            }
                        }
                    }
                }

                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.loading; running: visible }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    Layout.leftMargin: 24
                    visible: !ctl.loading && ctl.loadError.length > 0
                    text: ctl.loadError
                    color: AppColors.destructive
                }
                EmptyState {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "inventory_2"
                    message: qsTr("auto.no_batches_found")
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
                        objectName: "batchTable"
                        width: Math.max(900, parent.parent.width)
                        minimumWidth: 900
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.batch_number"), flex: 2 },
                            { label: qsTr("auto.product"), flex: 3 },
                            { label: qsTr("auto.expiry_date"), flex: 2 },
                            { label: qsTr("auto.status"), flex: 2 },
                            { label: qsTr("auto.quantity"), flex: 2, align: "right" },
                            { label: qsTr("auto.action"), width: 84, align: "center" }
                        ]
                        cellDelegate: Component {
                            Loader {
                                readonly property int column: parent ? parent.columnIndex : -1
                                readonly property var b: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                sourceComponent: column === 3 ? pillCell : column === 4 ? qtyCell : column === 5 ? actionCell : textCell
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var b: parent ? parent.b : ({})
            readonly property int column: parent ? parent.column : 0
            text: column === 0 ? (b.batchNumber || "") : column === 1 ? (b.productName || "") : (b.expiryText || "")
            elide: Text.ElideRight
            font.pixelSize: AppTheme.bodySize
            font.bold: column === 0
            color: column === 2 ? page.toneColor(b.tone) : AppColors.foreground
        }
    }
    Component {
        id: pillCell
        Item {
            readonly property var b: parent ? parent.b : ({})
            implicitHeight: 24
            Rectangle {
                width: pillText.implicitWidth + 16
                height: 22
                radius: AppRadius.pillR
                color: Qt.alpha(page.toneColor(parent.b.tone), 0.14)
                Text {
                    textFormat: Text.PlainText
                    id: pillText
                    anchors.centerIn: parent
                    text: StatusLabel.text(parent.parent.b.status || "") + StatusLabel.redraw
                    font.pixelSize: AppTheme.captionSize
                    font.bold: true
                    color: AppTheme.readable(page.toneColor(parent.parent.b.tone), Qt.tint(AppColors.card, parent.color))
                }
            }
        }
    }
    Component {
        id: qtyCell
        Row {
            readonly property var b: parent ? parent.b : ({})
            layoutDirection: Qt.RightToLeft
            spacing: 6
            MaterialIcon {
                name: parent.b.synced ? "cloud_done" : "cloud_queue"
                size: 16
                color: parent.b.synced ? AppColors.success : AppColors.mutedForeground
            }
            Text { textFormat: Text.PlainText; text: parent.b.qtyText || ""; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        }
    }
    Component {
        id: actionCell
        LedgerAction {
            readonly property var b: parent ? parent.b : ({})
            icon: "more_vert"
            tooltip: qsTr("auto.action")
            onTapped: { actions.batch = b; ctl.pickBatch(b.id); actions.open() }
        }
    }

    AppDialog {
        id: actions
        property var batch: ({})
        // A layout's own implicit width follows its content, which would squeeze the
        // buttons into two rows: the dialog's width is set here instead.
        width: Math.min(maxContentWidth, 500)
        contentItem: ColumnLayout {
            implicitHeight: actionText.implicitHeight + actionButtons.implicitHeight + 90
            spacing: 10
            Text {
                textFormat: Text.PlainText
                Layout.margins: 16
                Layout.bottomMargin: 0
                Layout.fillWidth: true
                text: (actions.batch.batchNumber || "") + " — " + (actions.batch.productName || "")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                elide: Text.ElideRight
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                id: actionText
                Layout.leftMargin: 16
                text: I18n.fill(qsTr("auto.status_qty"), { status: actions.batch.statusLabel || "", qty: actions.batch.qtyWhole || "" })
                color: AppColors.mutedForeground
            }
            Flow {
                id: actionButtons
                Layout.fillWidth: true
                Layout.margins: 12
                spacing: 6
                Button {
                    visible: !!actions.batch.canRecall && ctl.canManage
                    text: qsTr("auto.recall")
                    Material.foreground: AppTheme.readable(AppColors.warning, AppColors.card)
                    flat: true
                    onClicked: { ctl.setStatus(actions.batch.id, "recalled"); actions.close() }
                }
                Button {
                    visible: !!actions.batch.canExpire && ctl.canManage
                    text: qsTr("auto.mark_as_expired")
                    Material.foreground: AppColors.destructive
                    flat: true
                    onClicked: { ctl.setStatus(actions.batch.id, "expired"); actions.close() }
                }
                Button {
                    visible: !!actions.batch.canActivate && ctl.canManage
                    text: qsTr("auto.mark_as_active")
                    Material.foreground: AppTheme.readable(AppColors.success, AppColors.card)
                    flat: true
                    onClicked: { ctl.setStatus(actions.batch.id, "active"); actions.close() }
                }
                Button {
                    visible: ctl.canManage
                    text: qsTr("auto.delete")
                    Material.foreground: AppColors.destructive
                    flat: true
                    onClicked: { ctl.deleteBatch(actions.batch.id); actions.close() }
                }
                Button { text: qsTr("auto.cancel"); flat: true; onClicked: actions.close() }
            }
        }
    }

    SnackBarHost { id: snack }
}
