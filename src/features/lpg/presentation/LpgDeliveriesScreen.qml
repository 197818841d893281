import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The delivery trips of one status (pending at first), each marked delivered here.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LpgDeliveriesController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.lpg_delivery"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.reload() }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1000
        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 46
                contentWidth: chips.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                Row {
                    id: chips
                    spacing: 8
                    Button { checkable: true; checked: ctl.filter === ""; text: qsTr("auto.all"); onClicked: { ctl.filter = ""; checked = true } }
                    Repeater {
                        model: ctl.statuses
                        Button {
                            required property var modelData
                            checkable: true
                            checked: ctl.filter === modelData.code
                            text: qsTr(modelData.labelKey)
                            onClicked: { ctl.filter = modelData.code; checked = true }
                        }
                    }
                }
            }
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
            ErrorRetry {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.reload()
            }
            EmptyState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
                icon: "local_shipping"
                message: qsTr("auto.no_delivery_found")
            }
            ListView {
                objectName: "deliveryList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.rows.length > 0
                clip: true
                spacing: 8
                model: ctl.rows
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: AppCard {
                    required property var modelData
                    width: ListView.view.width
                    implicitHeight: 68
                    padding: 14
                    RowLayout {
                        anchors.fill: parent
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.title; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.summary; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                        Button {
                            objectName: "markDelivered"
                            visible: modelData.status === "pending" && ctl.canMark
                            enabled: !ctl.busy
                            highlighted: true
                            // Material draws a highlighted button in its accent; the palette is not read.
                            Material.accent: AppTheme.readable(AppColors.success, "white")
                            text: qsTr("auto.delivery_check")
                            onClicked: ctl.markDelivered(modelData.id)
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: modelData.status !== "pending"
                            text: modelData.statusLabel
                            font.pixelSize: AppTheme.captionSize
                            color: AppColors.mutedForeground
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
