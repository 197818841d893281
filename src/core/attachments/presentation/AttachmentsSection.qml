import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The files attached to one server record: list, add, open and delete. Online only;
// a record the server does not know yet shows a note instead. Adding and deleting
// need one of `permissionKeys`; opening needs none.
AppCard {
    id: root
    property alias entityType: controller.entityType
    property alias entityId: controller.entityId
    property alias permissionKeys: controller.permissionKeys
    readonly property alias controller: controller
    padding: 12
    implicitWidth: 420
    implicitHeight: body.implicitHeight + 2 * padding

    AttachmentsController { id: controller }

    component Note: RowLayout {
        property string icon: ""
        property string text: ""
        spacing: 8
        MaterialIcon { name: parent.icon; size: 16; color: AppColors.mutedForeground }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: parent.text
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.bodySize
            wrapMode: Text.WordWrap
        }
    }

    ColumnLayout {
        id: body
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon { name: "attach_file"; size: 18 }
            Label {
                Layout.fillWidth: true
                text: qsTr("attachments.title")
                font.bold: true
                font.pixelSize: AppTheme.labelSize
                color: AppColors.foreground
            }
            ToolButton {
                objectName: "attachmentsAdd"
                visible: controller.canAdd
                enabled: !controller.busy
                contentItem: MaterialIcon { name: "add_photo_alternate"; size: 20; color: AppColors.primary }
                ToolTip.visible: hovered
                ToolTip.delay: 300
                ToolTip.text: qsTr("attachments.add")
                onClicked: addSheet.open()
            }
        }

        ColumnLayout {
            visible: controller.uploading
            Layout.fillWidth: true
            spacing: 4
            ProgressBar {
                Layout.fillWidth: true
                from: 0
                to: 1
                value: controller.progress
            }
            Label {
                textFormat: Text.PlainText
                objectName: "uploadingText"
                text: I18n.fill(qsTr("attachments.uploading"), { percent: Fmt.count(controller.progressPercent) })
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }

        Note {
            visible: controller.unsupported
            Layout.fillWidth: true
            icon: "info"
            text: qsTr("attachments.errors.unsupported")
        }

        Note {
            objectName: "afterSyncNote"
            visible: !controller.hasRecord
            Layout.fillWidth: true
            icon: "cloud_upload"
            text: qsTr("attachments.after_sync")
        }
        Note {
            objectName: "offlineNote"
            visible: controller.hasRecord && !controller.online
            Layout.fillWidth: true
            icon: "cloud_off"
            text: qsTr("attachments.offline")
        }

        ColumnLayout {
            id: files
            visible: controller.hasRecord && controller.online
            Layout.fillWidth: true
            spacing: 2

            BusyIndicator {
                visible: controller.loading
                running: visible
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
            }
            RowLayout {
                visible: !controller.loading && controller.errorText.length > 0
                Layout.fillWidth: true
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: controller.errorText
                    color: AppColors.destructive
                    font.pixelSize: AppTheme.bodySize
                    wrapMode: Text.WordWrap
                }
                Button {
                    flat: true
                    text: qsTr("attachments.retry")
                    onClicked: controller.retry()
                }
            }
            Note {
                visible: !controller.loading && controller.errorText.length === 0 && controller.items.length === 0
                Layout.fillWidth: true
                icon: "folder_open"
                text: qsTr("attachments.empty")
            }
            // In a plain column: a layout that holds a repeater's rows directly keeps a
            // pointer to a row the repeater destroys when its list changes before the first
            // layout pass (Qt 6.4), and then reads freed memory.
            Column {
                Layout.fillWidth: true
                spacing: 2
                Repeater {
                    model: controller.items
                    ItemDelegate {
                        id: fileRow
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        padding: 4
                        enabled: !controller.busy
                        onClicked: controller.open(index)
                        contentItem: RowLayout {
                            spacing: 10
                            Rectangle {
                                Layout.preferredWidth: 40
                                Layout.preferredHeight: 40
                                radius: 6
                                clip: true
                                color: thumb.status === Image.Ready ? "transparent" : Qt.alpha(AppColors.primary, 0.10)
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    visible: thumb.status !== Image.Ready && (!fileRow.modelData.isImage || thumb.status === Image.Error)
                                    size: 22
                                    color: AppColors.primary
                                    name: fileRow.modelData.isImage ? "image"
                                        : fileRow.modelData.icon === "pdf" ? "picture_as_pdf"
                                        : fileRow.modelData.icon === "table" ? "table_chart"
                                        : fileRow.modelData.icon === "document" ? "description" : "insert_drive_file"
                                }
                                Image {
                                    id: thumb
                                    anchors.fill: parent
                                    visible: status === Image.Ready
                                    source: fileRow.modelData.thumbnail
                                    sourceSize.width: 120
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                    cache: true
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: fileRow.modelData.fileName
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.foreground
                                }
                                Label {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: fileRow.modelData.subtitle
                                    visible: text.length > 0
                                    font.pixelSize: AppTheme.captionSize
                                    color: AppColors.mutedForeground
                                }
                            }
                            ToolButton {
                                visible: controller.canManage
                                enabled: !controller.busy
                                contentItem: MaterialIcon { name: "delete"; size: 18; color: AppColors.destructive }
                                ToolTip.visible: hovered
                                ToolTip.delay: 300
                                ToolTip.text: qsTr("attachments.delete")
                                onClicked: {
                                    confirm.index = fileRow.index
                                    confirm.fileName = fileRow.modelData.fileName
                                    confirm.open()
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: addSheet
        ColumnLayout {
            width: parent ? parent.width : 300
            spacing: 0
            ItemDelegate {
                Layout.fillWidth: true
                text: qsTr("attachments.gallery")
                icon.source: ""
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon { name: "photo_library"; size: 20 }
                    Label { text: qsTr("attachments.gallery"); Layout.fillWidth: true }
                }
                onClicked: { addSheet.closeWith("gallery"); controller.addImage() }
            }
            ItemDelegate {
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon { name: "attach_file"; size: 20 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { text: qsTr("attachments.file") }
                        Label { text: qsTr("attachments.file_hint"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    }
                }
                onClicked: { addSheet.closeWith("file"); controller.addFile() }
            }
        }
    }

    AppDialog {
        id: confirm
        property int index: -1
        property string fileName: ""
        onFinished: function (value) {
            if (value === true)
                controller.remove(confirm.index)
        }
        preferredWidth: 380
        contentItem: ColumnLayout {
            spacing: 12
            Label {
                Layout.fillWidth: true
                Layout.margins: 20
                Layout.bottomMargin: 0
                text: qsTr("attachments.delete_title")
                font.bold: true
                font.pixelSize: AppTheme.fieldSize
                color: AppColors.foreground
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                text: I18n.fill(qsTr("attachments.delete_body"), { name: confirm.fileName })
                wrapMode: Text.WordWrap
                color: AppColors.foreground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("attachments.cancel"); onClicked: confirm.closeWith(false) }
                Button {
                    id: deleteButton
                    flat: true
                    text: qsTr("attachments.delete")
                    contentItem: Label {
                        textFormat: Text.PlainText
                        text: deleteButton.text
                        color: AppColors.destructive
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: confirm.closeWith(true)
                }
            }
        }
    }
}
