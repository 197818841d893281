import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The actions the assistant recorded after the user confirmed them, newest first, read
// once when the page opens (entries logged meanwhile show at the next opening); the
// delete action clears the log after a question.
Page {
    id: page
    objectName: "aiActivityScreen"
    background: Rectangle { color: AppColors.canvas }

    AiActivityModel { id: activity; objectName: "activityModel" }

    function confirmClear() { clearDialog.open() }

    header: ToolBar {
        Material.background: AppColors.background
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                objectName: "backButton"
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.StackView.view.pop()
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("AI Activity")
                font.bold: true
                font.pixelSize: AppTheme.titleLargeSize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "clearLogButton"
                contentItem: MaterialIcon { name: "delete_outline"; size: 22; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.clear_log")
                onClicked: page.confirmClear()
            }
        }
    }

    EmptyState {
        objectName: "activityEmpty"
        anchors.centerIn: parent
        visible: activity.count === 0
        icon: "smart_toy"
        message: qsTr("auto.ai_no_entries_yet")
    }

    Rectangle {
        id: card
        objectName: "activityCard"
        visible: activity.count > 0
        width: Math.min(1400, parent.width - 48)
        x: (parent.width - width) / 2
        y: 24
        height: Math.min(heading.height + list.contentHeight + 2, Math.max(200, (page.Window.height > 0 ? page.Window.height : page.height) - 260), page.height - 48)
        radius: AppRadius.cardR
        color: AppColors.background
        border.color: AppColors.border
        clip: true

        readonly property real unit: (width - 48) / 9

        Rectangle {
            id: heading
            width: parent.width
            height: 44
            color: AppColors.secondary
            radius: AppRadius.cardR
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Repeater {
                    model: [{ key: "auto.action_type", share: 2 }, { key: "auto.activity_summary", share: 5 }, { key: "auto.activity_time", share: 2 }]
                    Text {
                        textFormat: Text.PlainText
                        required property var modelData
                        width: card.unit * modelData.share
                        text: qsTr(modelData.key)
                        font.pixelSize: AppTheme.labelSize
                        font.bold: true
                        color: AppColors.mutedForeground
                        elide: Text.ElideRight
                    }
                }
            }
        }
        ListView {
            id: list
            objectName: "activityList"
            anchors.top: heading.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            model: activity
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Item {
                id: row
                required property int index
                required property string type
                required property string summary
                required property string ago
                width: ListView.view.width
                height: Math.max(52, summaryText.implicitHeight + 24)
                AiActionMeta { id: meta; type: row.type; fallbackColor: AppColors.mutedForeground }
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: AppColors.border
                }
                Row {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Row {
                        width: card.unit * 2
                        spacing: 8
                        anchors.verticalCenter: parent.verticalCenter
                        Rectangle {
                            width: 30
                            height: 30
                            radius: 15
                            color: Qt.rgba(meta.color.r, meta.color.g, meta.color.b, 0.14)
                            MaterialIcon { anchors.centerIn: parent; name: meta.icon; size: 16; color: meta.color }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "typeLabel"
                            width: parent.width - 38
                            anchors.verticalCenter: parent.verticalCenter
                            text: meta.label
                            font.pixelSize: AppTheme.bodySize
                            font.weight: Font.DemiBold
                            color: AppColors.foreground
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        id: summaryText
                        width: card.unit * 5
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.summary
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "agoText"
                        width: card.unit * 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.ago
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }

    TitledDialog {
        id: clearDialog
        objectName: "clearLogDialog"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 420
        title: qsTr("auto.clear_log_confirm_title")
        Text {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("auto.clear_log_confirm_body")
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button {
                objectName: "cancelClear"
                flat: true
                text: qsTr("auto.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmClear"
                flat: true
                text: qsTr("auto.delete")
                Material.foreground: AppColors.destructive
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: activity.clear()
    }
}
