import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The employee's documents on the server (attachments of type "employee"): add one,
// open one (the system opens only the allowed types; anything else is offered for
// saving), delete one after asking. Deleting needs "hr.employee.manage".
AppCard {
    id: root
    objectName: "employeeDocumentsCard"
    property var employee: ({})
    readonly property bool synced: !!employee.synced

    AttachmentsController {
        id: files
        entityType: "employee"
        entityId: root.synced ? root.employee.remoteId : ""
        // Whoever reaches the employee may add and open; deleting needs the manage right.
        permissionKeys: ["hr.employee.view", "hr.employee.manage"]
        deleteKeys: ["hr.employee.manage"]
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        RowLayout {
            visible: !root.synced
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon { name: "folder_off"; size: 18; color: AppColors.mutedForeground }
            Text { Layout.fillWidth: true; text: qsTr("ui_hr.service_book.docs_after_sync"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.Wrap }
        }
        RowLayout {
            visible: root.synced
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: qsTr("ui_hr.service_book.documents"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
            Button {
                objectName: "addDocument"
                flat: true
                enabled: files.canAdd && !files.busy
                icon.source: ""
                text: qsTr("ui_hr.service_book.add")
                font.pixelSize: AppTheme.labelSize
                onClicked: files.addFile()
            }
        }
        Text {
            visible: root.synced && !files.online
            Layout.fillWidth: true
            text: qsTr("attachments.offline")
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        SkeletonList { visible: root.synced && files.loading; rowCount: 3; Layout.fillWidth: true }
        ErrorRetry {
            visible: root.synced && !files.loading && files.errorText.length > 0
            compact: true
            Layout.fillWidth: true
            title: qsTr("ui_hr.service_book.docs_failed")
            detail: files.errorText
            onRetry: files.retry()
        }
        Text {
            objectName: "docsEmpty"
            visible: root.synced && files.online && !files.loading && files.errorText.length === 0 && files.items.length === 0
            text: qsTr("ui_hr.service_book.docs_empty")
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        LayoutRepeater {
            model: root.synced ? files.items : []
            ItemDelegate {
                id: doc
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: 48
                enabled: true
                onClicked: if (!files.busy) files.openId(doc.modelData.id)
                contentItem: RowLayout {
                    spacing: 10
                    MaterialIcon {
                        name: doc.modelData.isImage ? "image" : doc.modelData.icon === "pdf" ? "picture_as_pdf" : "insert_drive_file"
                        size: 20
                        color: AppColors.primary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: doc.modelData.fileName.length > 0 ? doc.modelData.fileName : qsTr("ui_hr.service_book.file"); font.pixelSize: AppTheme.smallSize; color: AppColors.foreground; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: text.length > 0; text: doc.modelData.subtitle; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                    }
                    PermissionGate {
                        permission: "hr.employee.manage"
                        ToolButton {
                            objectName: "deleteDocument"
                            // The shared controller runs one file action at a time: a delete
                            // asked for while an add or open runs would do nothing.
                            enabled: !files.busy
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_hr.common.delete")
                            contentItem: MaterialIcon { name: "delete_outline"; size: 18; color: AppColors.destructive }
                            onClicked: confirm.ask(doc.modelData.id, doc.modelData.fileName)
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "deleteDocumentDialog"
        property string docId: ""
        property string docName: ""
        function ask(id, name) { docId = id; docName = name; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.service_book.delete_title")
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("auto.delete_document_confirm_body"), { fileName: confirm.docName.length > 0 ? confirm.docName : qsTr("ui_hr.service_book.the_file") })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("ui_hr.common.cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "confirmDeleteDocument"; flat: true; text: qsTr("ui_hr.common.delete"); Material.foreground: AppColors.destructive; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        // The document whose row asked, by its id.
        onAccepted: files.removeId(docId)
    }
}
