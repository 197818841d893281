import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every member, searched here, offline. A tap picks the member; "enrol" opens the
// member form and comes back to the full list with the search cleared.
DesktopSheet {
    id: sheet
    objectName: "memberPickerSheet"
    preferredWidth: 560
    signal picked(int memberId)
    signal enrolRequested()

    function openFresh() {
        search.text = ""
        picker.search = ""
        open()
    }

    SamityMemberPickerController { id: picker }

    ColumnLayout {
        width: parent.width
        spacing: 8
        TextField {
            id: search
            objectName: "memberPickerSearch"
            Layout.fillWidth: true
            focus: true
            font.pixelSize: AppTheme.fieldSize
            maximumLength: TextLimits.search
            placeholderText: qsTr("ui_samity.picker.search_hint")
            leftPadding: 40
            onTextChanged: picker.search = text
            MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 20; color: AppColors.mutedForeground }
            ToolButton {
                visible: search.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_samity.common.clear")
                contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.mutedForeground }
                onClicked: search.text = ""
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 380
            SkeletonList { anchors.fill: parent; visible: picker.loading }
            ErrorRetry {
                anchors.centerIn: parent
                width: parent.width
                visible: !picker.loading && picker.loadError.length > 0
                title: qsTr("ui_samity.common.list_error")
                detail: picker.loadError
                onRetry: picker.retry()
            }
            EmptyState {
                anchors.centerIn: parent
                visible: !picker.loading && picker.loadError.length === 0 && picker.rows.length === 0
                icon: search.text.length > 0 ? "search_off" : "groups"
                message: search.text.length > 0 ? I18n.fill(qsTr("auto.no_match_found"), { query: search.text }) : qsTr("ui_samity.members.none_yet")
                hasAction: picker.canEnrol
                actionLabel: qsTr("ui_samity.members.new")
                onAction: sheet.enrolRequested()
            }
            ListView {
                id: list
                objectName: "memberPickerList"
                anchors.fill: parent
                clip: true
                visible: picker.rows.length > 0
                model: picker.rows
                delegate: ItemDelegate {
                    id: row
                    required property var modelData
                    width: list.width
                    height: 60
                    onClicked: { sheet.picked(row.modelData.id); sheet.close() }
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 36; implicitHeight: 36; radius: 18
                            color: Qt.alpha(AppColors.primary, 0.12)
                            MaterialIcon { anchors.centerIn: parent; name: "person"; size: 20; color: AppColors.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.name; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        }
                        StatusBadge { visible: !row.modelData.active; label: qsTr("ui_samity.enum.member_status.inactive"); tone: AppColors.warning }
                    }
                }
            }
        }
        Button {
            objectName: "memberPickerAddNew"
            visible: picker.canEnrol
            Layout.fillWidth: true
            flat: true
            text: qsTr("ui_samity.picker.add_new")
            onClicked: sheet.enrolRequested()
        }
    }
}
