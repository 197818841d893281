import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Reviews, recruitment and training: one register at a time beside a side navigation,
// a toolbar to refresh and add, and four key figures above the register.
Page {
    id: page
    objectName: "hrAdvancedHubScreen"
    background: Rectangle { color: AppColors.canvas }

    HrAdvancedHubController { id: hub }

    readonly property var sections: [
        { key: "performance", label: qsTr("ui_hr.profile.performance"), icon: "star", register: "reviews" },
        { key: "recruitment", label: qsTr("ui_hr.advanced.tab_recruitment"), icon: "person_search", register: "applicants" },
        { key: "training", label: qsTr("ui_hr.profile.training"), icon: "school", register: "training" }
    ]
    readonly property var current: sections[Math.max(0, sections.findIndex(s => s.key === hub.section))]

    // After the first frame: the registers show the local tables meanwhile.
    Component.onCompleted: Qt.callLater(hub.refresh)

    function openNew() {
        if (hub.section === "recruitment") applicantSheet.openNew()
        else if (hub.section === "training") trainingSheet.openNew()
        else reviewSheet.openNew()
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            Rectangle {
                Layout.preferredWidth: 220
                Layout.fillHeight: true
                color: AppColors.card
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 4
                    Text { text: qsTr("ui_hr.hub.advanced"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground; Layout.bottomMargin: 8 }
                    Repeater {
                        model: page.sections
                        delegate: Rectangle {
                            id: item
                            required property var modelData
                            readonly property bool selected: hub.section === modelData.key
                            objectName: "section_" + modelData.key
                            Layout.fillWidth: true
                            implicitHeight: 40
                            radius: 8
                            color: selected ? Qt.alpha(AppColors.primary, 0.12) : "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                spacing: 10
                                MaterialIcon { name: item.modelData.icon; size: 20; color: item.selected ? AppColors.primary : AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: item.modelData.label; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: item.selected; color: item.selected ? AppColors.primary : AppColors.foreground }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: hub.section = item.modelData.key }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.topMargin: 14
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.current.label; font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
                    ToolButton {
                        objectName: "refreshAdvanced"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("auto.refresh")
                        enabled: !hub.refreshing
                        contentItem: MaterialIcon { name: "refresh"; size: 22; color: AppColors.foreground }
                        onClicked: hub.refresh()
                    }
                    PermissionGate {
                        permission: "hr.employee.manage"
                        IconTextButton {
                            objectName: "newAdvanced"
                            highlighted: true
                            iconName: "add"
                            text: qsTr("ui_hr.advanced.new")
                            onClicked: page.openNew()
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    spacing: 12
                    LayoutRepeater {
                        model: [
                            { label: qsTr("auto.avg_rating"), value: hub.ratingText },
                            { label: qsTr("ui_hr.advanced.open_applications"), value: hub.openText },
                            { label: qsTr("ui_hr.advanced.tab_recruitment"), value: hub.hiredText },
                            { label: qsTr("ui_hr.profile.training"), value: hub.trainingText }
                        ]
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            implicitHeight: 76
                            radius: AppTheme.cardRadius
                            color: AppColors.card
                            border.color: AppColors.border
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 2
                                Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(modelData.value); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                        }
                    }
                }
                HrAdvancedRegister {
                    objectName: "advancedRegister"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    Layout.bottomMargin: 16
                    kind: page.current.register
                    onHireRequested: (applicant) => hireSheet.openFor(applicant)
                    onNotice: (text, kind) => snack.show(text, kind)
                }
            }
        }
    }

    HrReviewSheet { id: reviewSheet; onNotice: (text, kind) => snack.show(text, kind) }
    HrApplicantSheet { id: applicantSheet; onNotice: (text, kind) => snack.show(text, kind) }
    HrTrainingSheet { id: trainingSheet; onNotice: (text, kind) => snack.show(text, kind) }
    HrHireSheet { id: hireSheet; onNotice: (text, kind) => snack.show(text, kind) }

    SnackBarHost { id: snack }
}
