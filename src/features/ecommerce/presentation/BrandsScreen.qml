import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The store's brands with their product counts, then the brands products name that the
// store does not list yet; the editor makes or changes one.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    BrandsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: editor.close()
        // The brand being edited is a row of the file that is gone: its id names another
        // brand, or none, in the one open now.
        onDatabaseChanged: { editor.brand = ({}); editor.close() }
    }

    ContentWidth {
        anchors.fill: parent
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12
            RowLayout {
                Layout.fillWidth: true; Layout.margins: 24; Layout.bottomMargin: 0
                Text { Layout.fillWidth: true; text: qsTr("ui_ecommerce.hub.brands"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                Button { objectName: "newBrand"; visible: ctl.canManage; highlighted: true; text: qsTr("ui_ecommerce.brands.new"); onClicked: editor.openFor(({}), "") }
            }
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
            ErrorRetry { Layout.fillWidth: true; visible: ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.retry() }
            EmptyState { Layout.fillWidth: true; Layout.fillHeight: true; visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0; icon: "sell"; message: qsTr("ui_ecommerce.brands.none") }
            ListView {
                id: list
                objectName: "brandList"
                Layout.fillWidth: true; Layout.fillHeight: true
                Layout.leftMargin: 24; Layout.rightMargin: 24
                visible: ctl.count > 0
                clip: true
                model: ctl.count
                header: RowLayout {
                    width: list.width; height: 34
                    Text { Layout.preferredWidth: 300; Layout.fillWidth: true; text: qsTr("auto.brand"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 120; horizontalAlignment: Text.AlignRight; text: qsTr("auto.product_count_label"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 120; text: qsTr("auto.status"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 120; text: qsTr("ui_ecommerce.common.featured"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 120; horizontalAlignment: Text.AlignHCenter; text: qsTr("auto.action"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                }
                delegate: Rectangle {
                    id: tile
                    required property int index
                    readonly property var b: ctl.count >= 0 ? ctl.row(index) : ({})
                    width: list.width; height: 44
                    color: "transparent"
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                    RowLayout {
                        anchors.fill: parent
                        RowLayout {
                            Layout.preferredWidth: 300; Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.b.name || ""; font.weight: Font.DemiBold; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            StatusBadge { visible: tile.b.unlisted === true; label: qsTr("ui_ecommerce.brands.unlisted"); tone: AppColors.warning }
                        }
                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 120; horizontalAlignment: Text.AlignRight; text: Fmt.count(tile.b.count || 0); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Item {
                            Layout.preferredWidth: 120; implicitHeight: 24
                            StatusBadge { visible: !tile.b.unlisted; anchors.verticalCenter: parent.verticalCenter; label: tile.b.isOnline ? qsTr("ui_ecommerce.brands.online") : qsTr("ui_ecommerce.brands.hidden"); tone: tile.b.isOnline ? AppColors.success : AppColors.mutedForeground }
                        }
                        Item {
                            Layout.preferredWidth: 120; implicitHeight: 24
                            StatusBadge { visible: !tile.b.unlisted && tile.b.isFeatured === true; anchors.verticalCenter: parent.verticalCenter; label: qsTr("ui_ecommerce.common.featured"); tone: AppColors.gold }
                        }
                        RowLayout {
                            Layout.preferredWidth: 120
                            visible: ctl.canManage && !tile.b.unlisted
                            LedgerAction { icon: "edit"; tooltip: qsTr("auto.edit"); onTapped: editor.openFor(tile.b, "") }
                            LedgerAction { icon: tile.b.isOnline ? "visibility_off" : "visibility"; tooltip: tile.b.isOnline ? qsTr("ui_ecommerce.brands.hide_in_store") : qsTr("ui_ecommerce.common.show_in_store"); onTapped: { const id = tile.b.id; ctl.toggleOnline(id) } }
                            LedgerAction { icon: "delete"; tooltip: qsTr("auto.delete"); tone: AppColors.destructive; onTapped: { const id = tile.b.id; ctl.remove(id) } }
                        }
                        Button { Layout.preferredWidth: 120; visible: ctl.canManage && tile.b.unlisted === true; flat: true; text: qsTr("ui_ecommerce.common.add"); onClicked: editor.openFor(({}), tile.b.name) }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: editor
        objectName: "brandEditor"
        property var brand: ({})
        property string heading: brand.id ? qsTr("ui_ecommerce.brands.edit_title") : qsTr("ui_ecommerce.brands.new")
        preferredWidth: 480
        function openFor(b, initialName) {
            brand = b
            name.text = b.name || initialName
            logo.text = b.logoUrl || ""
            sort.text = b.id ? String(b.sortOrder) : "0"
            online.checked = b.id ? b.isOnline : true
            featured.checked = b.id ? b.isFeatured : true
            open()
        }
        ColumnLayout {
            width: parent ? parent.width : 400
            spacing: 6
            Text { textFormat: Text.PlainText; text: editor.heading; font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; id: name; objectName: "brandName"; Layout.fillWidth: true; implicitWidth: 380; placeholderText: qsTr("ui_ecommerce.brands.name") }
            TextField { maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; id: logo; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.brands.logo_url") }
            Text { text: qsTr("ui_ecommerce.brands.logo_help"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
            TextField { inputMethodHints: Qt.ImhDigitsOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: sort; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.brands.sort_order"); onTextEdited: text = ctl.filtered(text, "digits"); onTextChanged: Fmt.showTypedDigits(sort) }
            Switch { id: online; text: qsTr("ui_ecommerce.common.show_in_store") }
            Switch { id: featured; text: qsTr("ui_ecommerce.common.featured") }
            Button {
                Layout.fillWidth: true; highlighted: true; enabled: !ctl.busy
                text: editor.brand.id ? qsTr("ui_ecommerce.common.save") : qsTr("ui_ecommerce.common.add")
                onClicked: ctl.save(editor.brand.id || 0, name.text, logo.text, sort.text, online.checked, featured.checked)
            }
        }
    }

    SnackBarHost { id: snack }
}
