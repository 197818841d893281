import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The service book: the photo (a tap picks one; it goes to the server at once and its
// address is kept on the employee), the personal fields and their form, saved locally
// first; the documents card below it.
ColumnLayout {
    id: root
    property var employee: ({})
    spacing: 8
    function edit() { form.openWith(ctl.openForm()) }

    ServiceBookController {
        id: ctl
        employeeId: root.employee.id || 0
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    AppCard {
        objectName: "serviceBookCard"
        Layout.fillWidth: true
        ColumnLayout {
            width: parent.width
            spacing: 8
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Rectangle {
                    id: avatar
                    objectName: "photoAvatar"
                    implicitWidth: 60; implicitHeight: 60; radius: 30
                    clip: true
                    readonly property bool hasPhoto: !!root.employee.hasPhoto
                    color: ctl.uploading ? AppColors.border
                        : hasPhoto ? (photo.status === Image.Error ? Qt.alpha(AppColors.destructive, 0.10) : AppColors.border)
                        : Qt.alpha(AppColors.primary, 0.10)
                    Accessible.name: qsTr("ui_hr.service_book.photo_label")
                    Accessible.role: ctl.uploading ? Accessible.Graphic : Accessible.Button
                    Image {
                        id: photo
                        anchors.fill: parent
                        visible: avatar.hasPhoto && !ctl.uploading && status === Image.Ready
                        source: avatar.hasPhoto ? root.employee.photoSource : ""
                        sourceSize.width: 120
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: ctl.uploading; visible: ctl.uploading }
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !ctl.uploading && (!avatar.hasPhoto || photo.status === Image.Error)
                        name: avatar.hasPhoto ? "broken_image" : "add_a_photo"
                        size: 24
                        color: avatar.hasPhoto ? AppColors.destructive : AppColors.primary
                    }
                    MouseArea { anchors.fill: parent; enabled: !ctl.uploading; cursorShape: Qt.PointingHandCursor; onClicked: ctl.pickPhoto() }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { text: qsTr("ui_hr.service_book.title"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: avatar.hasPhoto ? qsTr("ui_hr.service_book.photo_change_hint") : qsTr("ui_hr.service_book.photo_add_hint")
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                        wrapMode: Text.Wrap
                    }
                }
                Button {
                    objectName: "editServiceBook"
                    flat: true
                    text: qsTr("auto.edit")
                    font.pixelSize: AppTheme.labelSize
                    onClicked: root.edit()
                }
            }
            Rectangle { visible: (root.employee.serviceBook || []).length > 0; Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
            LayoutRepeater {
                model: root.employee.serviceBook || []
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 8
                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 150; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.value; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground; wrapMode: Text.Wrap }
                }
            }
            Text {
                visible: (root.employee.serviceBook || []).length === 0
                text: qsTr("ui_hr.service_book.empty")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
    }

    EmployeeDocumentsCard { Layout.fillWidth: true; employee: root.employee }

    ServiceBookForm {
        id: form
        objectName: "serviceBookForm"
        onSubmitted: (values) => ctl.saveForm(values)
    }
}
