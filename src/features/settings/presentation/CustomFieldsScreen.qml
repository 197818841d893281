import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Custom fields of products and of customers and suppliers: each change of a list sends
// that whole list at once. While a save runs both sections are locked.
SettingsShellScaffold {
    id: page
    objectName: "customFieldsScreen"
    title: qsTr("auto.custom_fields")
    subtitle: qsTr("auto.product_fields")
    maxWidth: 1100
    loading: ctl.loading
    errorText: ctl.loadError
    retryable: true
    onRetry: ctl.retry()
    readOnly: !ctl.canManage

    TenantSettingsPatchController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }

    component FieldCard: Rectangle {
        id: fc
        property string key: ""
        property string heading: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        implicitHeight: sec.implicitHeight + 32
        radius: AppRadius.cardR
        color: AppColors.background
        border.color: AppColors.border
        SettingsFieldSection {
            id: sec
            objectName: "section_" + fc.key
            x: 16
            y: 16
            width: parent.width - 32
            title: fc.heading
            fields: ctl.document ? ctl.fieldsOf(fc.key) : []
            locked: ctl.saving
            onListChanged: (list) => ctl.send({ [fc.key]: list })
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 16
        FieldCard { key: "productCustomFields"; heading: qsTr("auto.product_fields") }
        FieldCard { key: "contactCustomFields"; heading: qsTr("auto.customer_supplier_fields") }
    }
}
