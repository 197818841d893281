import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company's branches, read from the server each time the page opens: the list on
// the left, the selected branch's form (or a new one's) on the right, and the main
// branch.
Page {
    id: page
    property string selectedId: ""
    property bool creating: false
    background: Rectangle { color: AppColors.canvas }

    BranchesController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onBranchSaved: created => { if (created) page.creating = false }
    }

    RowLayout {
        width: Math.min(1100, parent.width)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        ColumnLayout {
            // A nested layout fills by default; the list column keeps its own width.
            Layout.preferredWidth: 340
            Layout.fillWidth: false
            Layout.fillHeight: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 12
                Text { Layout.fillWidth: true; text: qsTr("auto.branch"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                ToolButton {
                    visible: ctl.canManageSettings
                    contentItem: MaterialIcon { name: "add_business"; size: 22; color: AppColors.primary }
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.new_branch")
                    onClicked: { page.creating = true; page.selectedId = "" }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ListView {
                    anchors.fill: parent
                    clip: true
                    model: ctl.branches
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: ItemDelegate {
                        id: row
                        required property var modelData
                        readonly property string branchId: modelData.id
                        width: ListView.view.width
                        onClicked: { page.selectedId = row.branchId; page.creating = false }
                        background: Rectangle {
                            color: row.branchId === page.selectedId ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                width: 40; height: 40; radius: 20
                                color: row.modelData.isDefault ? Qt.rgba(AppColors.gold.r, AppColors.gold.g, AppColors.gold.b, 0.25) : AppColors.border
                                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: row.modelData.code; font.bold: true; font.pixelSize: AppTheme.smallSize; color: row.modelData.isDefault ? AppColors.goldText : AppColors.foreground; elide: Text.ElideRight; width: 36; horizontalAlignment: Text.AlignHCenter }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.title; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    Text { visible: row.modelData.isDefault; text: qsTr("auto.main_branch"); font.pixelSize: AppTheme.captionSize; color: AppColors.goldText }
                                }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                        }
                    }
                }
                SkeletonList { anchors.left: parent.left; anchors.right: parent.right; visible: ctl.loading; rowCount: 8 }
                ErrorRetry {
                    visible: !ctl.loading && ctl.loadError.length > 0 && ctl.branches.length === 0
                    // The column is too narrow for the one-line card: the full form wraps
                    // its detail and keeps the retry button inside.
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    icon: "cloud_off"
                    detail: ctl.loadError
                    onRetry: ctl.reload()
                }
                Text {
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.branches.length === 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.topMargin: 24
                    text: qsTr("auto.no_branch_add_first")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
            }
        }
        Rectangle { Layout.fillHeight: true; Layout.preferredWidth: 1; color: AppColors.border }
        Item {
            id: detail
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var branch: page.creating || ctl.branches.length < 0 ? ({}) : ctl.branch(page.selectedId)
            readonly property string key: page.creating ? "new" : (branch.id || "")
            Loader {
                id: panel
                anchors.fill: parent
                active: detail.key.length > 0
                sourceComponent: branchPanel
                Connections { target: detail; function onKeyChanged() { panel.active = false; panel.active = Qt.binding(() => detail.key.length > 0) } }
            }
            Text {
                anchors.centerIn: parent
                visible: !panel.active && !ctl.loading && ctl.loadError.length === 0
                text: qsTr("auto.select_a_branch")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
        }
    }

    Component {
        id: branchPanel
        Flickable {
            id: fp
            // Filled once, from the branch as the panel opened: a reload does not refill it.
            property var branch: ({})
            Component.onCompleted: branch = Object.assign({}, detail.branch)
            readonly property bool existing: (detail.branch.id || "").length > 0
            contentHeight: col.implicitHeight + 48
            clip: true
            ColumnLayout {
                id: col
                width: Math.min(460, fp.width - 48)
                x: (fp.width - width) / 2
                y: 24
                spacing: 10
                Text { textFormat: Text.PlainText; text: fp.existing ? qsTr("auto.edit_branch") : qsTr("auto.new_branch"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                IconTextButton {
                    visible: fp.existing && detail.branch.isDefault !== true && ctl.canManageSettings
                    outlined: true
                    enabled: !ctl.settingDefault
                    text: ctl.settingDefault ? qsTr("auto.saving") : qsTr("auto.set_as_main")
                    onClicked: ctl.setDefault(detail.branch.id)
                }
                RowLayout {
                    Layout.fillWidth: true
                    TextField { maximumLength: TextLimits.code; id: code; Layout.fillWidth: true; Layout.preferredWidth: 1; text: fp.branch.code || ""; placeholderText: qsTr("auto.code_required"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageSettings }
                    TextField { maximumLength: TextLimits.name; id: name; property string textLanguage: "en"; Layout.fillWidth: true; Layout.preferredWidth: 2; text: fp.branch.name || ""; placeholderText: qsTr("auto.name_english_required"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageSettings }
                }
                TextField { maximumLength: TextLimits.name; id: nameBn; property string textLanguage: "bn"; Layout.fillWidth: true; text: fp.branch.nameBn || ""; placeholderText: qsTr("auto.name_bengali"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageSettings }
                TextField { maximumLength: TextLimits.note; id: address; Layout.fillWidth: true; text: fp.branch.address || ""; placeholderText: qsTr("auto.address"); font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageSettings }
                TextField { maximumLength: TextLimits.phone; id: phone; Layout.fillWidth: true; text: fp.branch.phone || ""; placeholderText: qsTr("auto.phone"); inputMethodHints: Qt.ImhDialableCharactersOnly; font.pixelSize: AppTheme.fieldSize; enabled: ctl.canManageSettings }
                IconTextButton {
                    visible: ctl.canManageSettings
                    Layout.fillWidth: true
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.save")
                    onClicked: ctl.save(detail.branch.id || "", code.text, name.text, nameBn.text, address.text, phone.text)
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
