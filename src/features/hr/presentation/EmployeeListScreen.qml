import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The staff register: every employee by name on the left (searched as typed), the
// selected employee's profile on the right. All of it is the local list, so it works
// offline and follows every change at once.
Page {
    id: page
    objectName: "employeeListScreen"
    background: Rectangle { color: AppColors.canvas }

    EmployeeListController { id: ctl }

    function openAdd() {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl("AddEmployeeScreen.qml"), {})
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            Rectangle {
                Layout.preferredWidth: 360
                Layout.fillHeight: true
                color: AppColors.background
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.rightMargin: 1
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 8
                        Layout.topMargin: 8
                        Text { Layout.fillWidth: true; text: qsTr("auto.staff_list"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                        ToolButton {
                            objectName: "addEmployeeButton"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.new_worker")
                            contentItem: MaterialIcon { name: "person_add"; size: 22; color: AppColors.primary }
                            onClicked: page.openAdd()
                        }
                    }
                    TextField {
                        id: search
                        objectName: "employeeSearch"
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        maximumLength: TextLimits.search
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: qsTr("auto.search_1")
                        leftPadding: 36
                        onTextEdited: ctl.search(text)
                        MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
                    }
                    SkeletonList { visible: ctl.loading; rowCount: 8; leading: true; Layout.fillWidth: true }
                    ErrorRetry {
                        visible: !ctl.loading && ctl.loadError.length > 0
                        Layout.fillWidth: true
                        detail: ctl.loadError
                        onRetry: ctl.retry()
                    }
                    EmptyState {
                        objectName: "noStaff"
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        icon: "person_search"
                        message: qsTr("auto.no_staff")
                    }
                    ListView {
                        id: list
                        objectName: "employeeList"
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length > 0
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: ctl.rows
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: ItemDelegate {
                            id: rowItem
                            required property var modelData
                            width: list.width
                            height: 60
                            readonly property color tone: modelData.status === "active" ? AppColors.success
                                : modelData.status === "terminated" ? AppColors.destructive : AppColors.mutedForeground
                            background: Rectangle { color: rowItem.modelData.selected ? Qt.alpha(AppColors.primary, 0.10) : "transparent" }
                            onClicked: ctl.selectedId = rowItem.modelData.id
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 36; implicitHeight: 36; radius: 18
                                    color: Qt.alpha(AppColors.primary, 0.14)
                                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: rowItem.modelData.initial; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.primary }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: rowItem.modelData.displayName; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: rowItem.modelData.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                                }
                                StatusBadge { label: rowItem.modelData.statusLabel; tone: rowItem.tone }
                            }
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool listReady: !ctl.loading && ctl.loadError.length === 0
                Text {
                    objectName: "selectHint"
                    anchors.centerIn: parent
                    visible: parent.listReady && ctl.selected.id === undefined
                    text: qsTr("auto.select_an_item_to_view_details")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
                Loader {
                    anchors.fill: parent
                    active: parent.listReady && ctl.selected.id !== undefined
                    sourceComponent: EmployeeProfileScreen { employeeId: ctl.selectedId }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
