import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The role choice of both user panels: a thin bar while the roles load, a small error
// when they failed, else a drop-down of the roles by their Bengali name.
ColumnLayout {
    id: selector
    property var controller: null
    // Without a controller (a view test), an empty list.
    readonly property var c: controller ? controller : ({ roles: [], rolesLoading: false, rolesError: "" })
    property string roleId: ""
    signal chosen(string roleId)
    spacing: 4
    ProgressBar { visible: selector.c.rolesLoading && selector.c.roles.length === 0; indeterminate: true; Layout.fillWidth: true }
    Text {
        textFormat: Text.PlainText
        visible: selector.c.rolesError.length > 0 && selector.c.roles.length === 0
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.smallSize
        color: AppColors.destructive
        text: I18n.fill(qsTr("auto.failed_to_load_roles"), { error: selector.c.rolesError })
    }
    Text { visible: box.visible; text: qsTr("auto.role"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    ElidedComboBox {
        id: box
        visible: selector.c.roles.length > 0
        Layout.fillWidth: true
        model: selector.c.roles
        textRole: "title"
        valueRole: "id"
        // Looked up in the roles themselves, so that roles arriving after the panel opened
        // still show the user's role (indexOfValue is not re-read when the model fills).
        currentIndex: {
            const roles = selector.c.roles
            for (let i = 0; i < roles.length; ++i)
                if (roles[i].id === selector.roleId)
                    return i
            return -1
        }
        onActivated: selector.chosen(currentValue)
    }
}
