import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The LPG dealer's start: full, empty and out-at-customers cylinders in total and by
// type, and the way to the deliveries. Read from the server each time it opens.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LpgHubController { id: ctl }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            Text { Layout.fillWidth: true; text: qsTr("auto.lpg_management"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            spacing: 16
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 5 }
            ErrorRetry {
                objectName: "stockError"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.reload()
            }
            RowLayout {
                objectName: "stockTotals"
                Layout.fillWidth: true
                visible: !ctl.loading && ctl.loadError.length === 0
                spacing: 14
                StatTile { label: qsTr("auto.full_cylinders"); value: Fmt.count(ctl.totals.full || 0); tone: AppColors.success }
                StatTile { label: qsTr("auto.empty"); value: Fmt.count(ctl.totals.empty || 0); tone: AppColors.warning }
                StatTile { label: qsTr("auto.with_customer"); value: Fmt.count(ctl.totals.atCustomer || 0); tone: AppColors.primary }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    Layout.alignment: Qt.AlignTop
                    spacing: 8
                    Text { text: qsTr("auto.stock_by_type"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                    Text { visible: ctl.rows.length === 0; text: qsTr("auto.no_cylinder_type_found"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    LayoutRepeater {
                        model: ctl.rows
                        Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 48
                            radius: 10
                            color: AppColors.card
                            border.color: AppColors.border
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; elide: Text.ElideRight }
                                Text { textFormat: Text.PlainText; text: modelData.summary; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
                AppCard {
                    objectName: "deliveriesCard"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: 84
                    padding: 16
                    RowLayout {
                        anchors.fill: parent
                        spacing: 12
                        MaterialIcon { name: "local_shipping"; size: 30; color: AppColors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { text: qsTr("auto.delivery"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            Text { Layout.fillWidth: true; text: qsTr("auto.todays_route_and_status"); elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                        MaterialIcon { name: "chevron_right"; size: 22; color: AppColors.mutedForeground }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("LpgDeliveriesScreen.qml"))
                    }
                }
            }
        }
    }
}
