import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The store's profile: name and web address, contacts, delivery areas with charges,
// payment options, the live switch and the tracking ids. The colour the store design
// set is kept; the form saves only once it has loaded the row.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    StoreSettingsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onFormChanged: page.fill()
    }
    function fill() {
        const f = ctl.form
        slug.text = f.slug || ""; name.text = f.name || ""; description.text = f.description || ""
        phone.text = f.phone || ""; notifyPhone.text = f.notifyPhone || ""; email.text = f.email || ""
        address.text = f.address || ""; pixel.text = f.metaPixelId || ""; ga.text = f.gaTrackingId || ""
        cod.checked = f.codEnabled === true; onlinePay.checked = f.onlinePaymentEnabled === true; live.checked = f.isActive === true
    }
    component Field: ColumnLayout {
        property alias label: caption.text
        default property alias field: holder.data
        Layout.fillWidth: true
        spacing: 2
        Text { id: caption; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
        Item { id: holder; Layout.fillWidth: true; implicitHeight: childrenRect.height }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            x: Math.max(24, (parent.width - 760) / 2)
            y: 24
            width: Math.min(760, parent.width - 48)
            spacing: 12
            Text { text: qsTr("ui_ecommerce.hub.store_settings"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            AppCard {
                Layout.fillWidth: true
                GridLayout {
                    width: parent.width
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 8
                    Field { label: qsTr("ui_ecommerce.store.name"); TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: name; objectName: "storeName"; width: parent.width } }
                    Field { label: qsTr("ui_ecommerce.store.slug"); TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: slug; objectName: "storeSlug"; width: parent.width; onTextEdited: text = ctl.filtered(text.toLowerCase(), "slug") } }
                    Field { Layout.columnSpan: 2; label: qsTr("ui_ecommerce.store.description"); TextField { maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; id: description; width: parent.width } }
                    Field { label: qsTr("ui_ecommerce.store.phone"); TextField { maximumLength: TextLimits.phone; font.pixelSize: AppTheme.fieldSize; id: phone; width: parent.width } }
                    Field { label: qsTr("ui_ecommerce.store.notify_phone"); TextField { maximumLength: TextLimits.phone; font.pixelSize: AppTheme.fieldSize; id: notifyPhone; width: parent.width } }
                    Field { label: qsTr("ui_ecommerce.store.email"); TextField { maximumLength: TextLimits.email; font.pixelSize: AppTheme.fieldSize; id: email; width: parent.width } }
                    Field { label: qsTr("ui_ecommerce.store.address"); TextField { maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; id: address; width: parent.width } }
                    RowLayout {
                        Layout.columnSpan: 2
                        spacing: 8
                        Text { text: qsTr("ui_ecommerce.store.primary_color"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                        Rectangle { objectName: "primaryColor"; width: 18; height: 18; radius: 9; color: ctl.form.primaryColor || "#3b82f6"; border.color: AppColors.border }
                        Text { textFormat: Text.PlainText; text: ctl.form.primaryColor || ""; color: AppColors.foreground; font.pixelSize: AppTheme.captionSize; font.family: "monospace" }
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    Text { text: qsTr("ui_ecommerce.store.delivery_areas"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                    Text { visible: ctl.areas.length === 0; text: qsTr("ui_ecommerce.store.no_areas"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                    LayoutRepeater {
                        objectName: "areaRows"
                        model: ctl.areas
                        delegate: RowLayout {
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            MaterialIcon { name: "place"; size: 16; color: AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.name; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; text: Fmt.money(modelData.charge); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            LedgerAction { icon: "close"; tooltip: qsTr("auto.delete"); tone: AppColors.destructive; onTapped: ctl.removeArea(index) }
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: areaName; objectName: "areaName"; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.store.area_name") }
                        TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: areaCharge; objectName: "areaCharge"; Layout.preferredWidth: 140; placeholderText: qsTr("ui_ecommerce.store.delivery_charge"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(areaCharge) }
                        Button { text: qsTr("ui_ecommerce.common.add"); onClicked: if (ctl.addArea(areaName.text, areaCharge.text)) { areaName.clear(); areaCharge.clear() } }
                    }
                }
            }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    Switch { id: cod; text: qsTr("ui_ecommerce.store.cod_enabled") }
                    Switch { id: onlinePay; text: qsTr("ui_ecommerce.store.online_payment_enabled") }
                    Switch { id: live; text: qsTr("ui_ecommerce.store.is_active") }
                    RowLayout {
                        Layout.fillWidth: true
                        TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: pixel; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.store.meta_pixel_id") }
                        TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: ga; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.store.ga_tracking_id") }
                    }
                }
            }
            Button {
                objectName: "saveStore"
                Layout.fillWidth: true
                visible: ctl.canManage
                highlighted: true
                enabled: ctl.loaded && !ctl.busy
                text: qsTr("ui_ecommerce.common.save")
                onClicked: ctl.save({slug: slug.text, name: name.text, description: description.text, phone: phone.text,
                    notifyPhone: notifyPhone.text, email: email.text, address: address.text, codEnabled: cod.checked,
                    onlinePaymentEnabled: onlinePay.checked, isActive: live.checked, metaPixelId: pixel.text, gaTrackingId: ga.text})
            }
            Item { implicitHeight: 24 }
        }
    }

    SnackBarHost { id: snack }
}
