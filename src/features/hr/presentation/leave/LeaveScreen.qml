import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every leave request, newest first, with approve and reject on the pending ones, and a
// side panel that records a new request for an employee. All of it local first.
Page {
    id: page
    objectName: "leaveScreen"
    background: Rectangle { color: AppColors.canvas }
    property bool formShown: false

    LeaveScreenController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function statusTone(s) {
        return s === "approved" ? AppColors.success : s === "rejected" ? AppColors.destructive : AppColors.warning
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 64
                color: AppColors.card
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    Text { Layout.fillWidth: true; text: qsTr("auto.leave_application"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
                    IconTextButton {
                        objectName: "toggleLeaveForm"
                        highlighted: !page.formShown
                        outlined: page.formShown
                        iconName: page.formShown ? "close" : "add"
                        text: page.formShown ? qsTr("auto.go_back") : qsTr("auto.new_application")
                        onClicked: page.formShown = !page.formShown
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    BusyIndicator { anchors.centerIn: parent; running: ctl.loading; visible: ctl.loading }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, 520)
                        visible: ctl.loadError.length > 0
                        text: ctl.loadError
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: AppColors.destructive
                        font.pixelSize: AppTheme.bodySize
                    }
                    ColumnLayout {
                        anchors.centerIn: parent
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.requests.length === 0
                        spacing: 12
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "beach_access"; size: 64; color: AppColors.mutedForeground }
                        Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.no_leave_application"); font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.mutedForeground }
                    }
                    GridView {
                        id: grid
                        objectName: "leaveTiles"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.requests.length > 0
                        clip: true
                        model: ctl.model
                        readonly property int columns: Math.max(1, Math.floor(width / 320))
                        cellWidth: width / columns
                        cellHeight: 168
                        ScrollBar.vertical: DesktopScrollBar { }
                        delegate: Item {
                            id: tile
                            required property var entry
                            width: grid.cellWidth
                            height: grid.cellHeight
                            Rectangle {
                                anchors.fill: parent
                                anchors.margins: 6
                                radius: AppTheme.cardRadius
                                color: AppColors.card
                                border.color: AppColors.border
                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 6
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.entry.title; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                                        Rectangle {
                                            implicitWidth: badge.implicitWidth + 16
                                            implicitHeight: 24
                                            radius: 12
                                            color: Qt.alpha(page.statusTone(tile.entry.status), 0.1)
                                            Text { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; text: tile.entry.statusLabel; font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.readable(page.statusTone(tile.entry.status), Qt.tint(AppColors.card, parent.color)) }
                                        }
                                    }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: Fmt.localiseDigits(tile.entry.dates); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        visible: tile.entry.reason.length > 0
                                        text: tile.entry.reason
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        font.pixelSize: AppTheme.bodySize
                                        color: AppColors.foreground
                                    }
                                    Item { Layout.fillHeight: true }
                                    // Approving and rejecting need "hr.leave.approve" (checked again on the write).
                                    RowLayout {
                                        id: decide
                                        Layout.fillWidth: true
                                        visible: tile.entry.pending && ctl.canDecide
                                        IconTextButton {
                                            objectName: "approveLeave"
                                            Layout.fillWidth: true
                                            outlined: true
                                            tone: AppColors.success
                                            iconName: "check"
                                            text: qsTr("auto.approval")
                                            onClicked: ctl.approve(tile.entry.id)
                                        }
                                        IconTextButton {
                                            objectName: "rejectLeave"
                                            Layout.fillWidth: true
                                            outlined: true
                                            tone: AppColors.destructive
                                            iconName: "close"
                                            text: qsTr("auto.canceled")
                                            onClicked: rejectDialog.ask(tile.entry.id)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Rectangle {
                    visible: page.formShown
                    Layout.preferredWidth: 380
                    Layout.fillHeight: true
                    color: AppColors.card
                    Rectangle { anchors.left: parent.left; width: 1; height: parent.height; color: AppColors.border }
                    Loader {
                        anchors.fill: parent
                        anchors.leftMargin: 1
                        active: page.formShown
                        sourceComponent: LeaveRequestForm {
                            onNotice: (text, kind) => snack.show(text, kind)
                            onSaved: page.formShown = false
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: rejectDialog
        objectName: "rejectLeaveDialog"
        property var leaveId: 0
        function ask(id) { leaveId = id; ctl.pickForReject(id); rejectReason.text = ""; open() }
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width - 96, 440)
        title: qsTr("auto.application_rejected")
        TextField {
            id: rejectReason
            objectName: "rejectReason"
            width: parent.width
            maximumLength: TextLimits.note
            font.pixelSize: AppTheme.fieldSize
            placeholderText: qsTr("ui_hr.leave.reason")
        }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.go_back"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "confirmReject"
                highlighted: true
                Material.accent: AppColors.destructive
                text: qsTr("ui_hr.common.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: ctl.reject(leaveId, rejectReason.text)
    }

    SnackBarHost { id: snack }
}
