import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Coupons: each with its terms and whether it can be used now; the form (new or edit)
// shows the discount on an order of 1,000 as it is typed.
Page {
    id: page

    component FieldLabel: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        elide: Text.ElideRight
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
    }
    background: Rectangle { color: AppColors.background }

    CouponsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: form.close()
        // The coupon being edited is a row of the file that is gone: its id names another
        // coupon, or none, in the one open now.
        onDatabaseChanged: { form.coupon = ({}); form.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: qsTr("ui_ecommerce.hub.coupons"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Button { objectName: "newCoupon"; visible: ctl.canManage; highlighted: true; text: qsTr("ui_ecommerce.coupons.new"); onClicked: form.openFor(({})) }
        }
        SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 6 }
        ErrorRetry { Layout.fillWidth: true; visible: ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.retry() }
        EmptyState { Layout.fillWidth: true; Layout.fillHeight: true; visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0; icon: "local_offer"; message: qsTr("ui_ecommerce.coupons.none") }
        ListView {
            id: list
            objectName: "couponList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: ctl.count > 0
            clip: true
            spacing: 8
            model: ctl.count
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Rectangle {
                id: tile
                required property int index
                readonly property var c: ctl.count >= 0 ? ctl.row(index) : ({})
                width: list.width
                height: 64
                radius: 10
                color: AppColors.background
                border.color: AppColors.border
                RowLayout {
                    anchors.fill: parent; anchors.margins: 12; spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true; spacing: 2
                        RowLayout {
                            Text { textFormat: Text.PlainText; text: tile.c.code || ""; font.family: "monospace"; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            StatusBadge { label: tile.c.typeLabel || ""; tone: AppColors.primary }
                            StatusBadge { visible: tile.c.synced === false; label: qsTr("ui_ecommerce.common.not_synced"); tone: AppColors.warning }
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize
                            text: (tile.c.type === "percent" ? Fmt.qty(tile.c.value || 0) + "%" : Fmt.money(tile.c.value || 0))
                                  + " • " + I18n.fill(qsTr("ui_ecommerce.coupons.min_order_short"), {amount: Fmt.money(tile.c.minOrder || 0)})
                                  + " • " + I18n.fill(qsTr("ui_ecommerce.coupons.used"), {used: Fmt.count(tile.c.usedCount || 0), limit: (tile.c.usageLimit || 0) > 0 ? Fmt.count(tile.c.usageLimit) : "∞"})
                                  + " • " + (tile.c.expiresAt ? Fmt.date(tile.c.expiresAt) : qsTr("ui_ecommerce.coupons.no_expiry"))
                        }
                    }
                    StatusBadge { label: tile.c.usable ? qsTr("ui_ecommerce.coupons.usable") : (tile.c.unusableReason || ""); tone: tile.c.usable ? AppColors.success : AppColors.destructive }
                    Switch { visible: ctl.canManage; checked: tile.c.active === true; enabled: !ctl.busy; onToggled: { const id = tile.c.id; ctl.toggle(id) } }
                    LedgerAction { visible: ctl.canManage; icon: "edit"; tooltip: qsTr("auto.edit"); onTapped: form.openFor(tile.c) }
                    LedgerAction { visible: ctl.canManage; icon: "delete"; tooltip: qsTr("auto.delete"); tone: AppColors.destructive; onTapped: { const id = tile.c.id; ctl.remove(id) } }
                }
            }
        }
    }

    DesktopSheet {
        id: form
        objectName: "couponForm"
        property var coupon: ({})
        // "yyyy-MM-dd" or empty (no expiry), chosen on the calendar.
        property string expiryText: ""
        readonly property var expiryDay: {
            const p = expiryText.split("-")
            return p.length === 3 ? new Date(Number(p[0]), Number(p[1]) - 1, Number(p[2])) : null
        }
        property string heading: coupon.id ? qsTr("ui_ecommerce.coupons.edit_title") : qsTr("ui_ecommerce.coupons.new")
        preferredWidth: 480
        function openFor(c) {
            coupon = c
            code.text = c.code || ""
            type.currentIndex = c.type === "fixed" ? 1 : 0
            value.text = c.valueText || ""
            minOrder.text = c.minOrderText || ""
            maxDiscount.text = c.maxDiscountText || ""
            usageLimit.text = c.usageLimit ? String(c.usageLimit) : ""
            expiryText = c.expiryText || ""
            open()
        }
        GridLayout {
            width: parent ? parent.width : 420
            columns: 2
            columnSpacing: 12
            rowSpacing: 6
            Text { textFormat: Text.PlainText; Layout.columnSpan: 2; text: form.heading; font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            // Each field named above it: a hint goes once the field is filled, and a filled
            // form of bare figures would not say which is the value and which the limit.
            ColumnLayout {
                Layout.columnSpan: 2; Layout.fillWidth: true; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.code") }
                TextField { maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; id: code; objectName: "couponCode"; Layout.fillWidth: true; font.capitalization: Font.AllUppercase }
            }
            ColumnLayout {
                Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.discount_type") }
                ComboBox { id: type; Layout.fillWidth: true; textRole: "label"; valueRole: "code"
                    model: [{code: "percent", label: qsTr("ui_ecommerce.enum.coupon_type.percent")}, {code: "fixed", label: qsTr("ui_ecommerce.enum.coupon_type.fixed")}] }
            }
            ColumnLayout {
                Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.value") }
                TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: value; objectName: "couponValue"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(value) }
            }
            ColumnLayout {
                Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.min_order") }
                TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: minOrder; objectName: "couponMinOrder"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(minOrder) }
            }
            ColumnLayout {
                Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.max_discount_label") }
                TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: maxDiscount; objectName: "couponMaxDiscount"; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.coupons.max_discount"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(maxDiscount) }
            }
            ColumnLayout {
                Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                FieldLabel { text: qsTr("ui_ecommerce.coupons.usage_limit_label") }
                TextField { inputMethodHints: Qt.ImhDigitsOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: usageLimit; objectName: "couponUsageLimit"; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.coupons.usage_limit"); onTextEdited: text = ctl.filtered(text, "digits"); onTextChanged: Fmt.showTypedDigits(usageLimit) }
            }
            RowLayout {
                // Half the form like the fields beside it, whatever its text's length.
                Layout.fillWidth: true; Layout.preferredWidth: 1
                spacing: 0
                Button {
                    objectName: "couponExpiry"
                    Layout.fillWidth: true
                    flat: true
                    font.pixelSize: AppTheme.fieldSize
                    text: qsTr("ui_ecommerce.coupons.expiry_hint") + ": " + (form.expiryDay ? Fmt.date(form.expiryDay) : qsTr("ui_ecommerce.coupons.no_expiry"))
                    onClicked: {
                        expiryPicker.selectedDate = form.expiryDay || Fmt.today()
                        expiryPicker.open()
                    }
                }
                ToolButton {
                    objectName: "couponExpiryClear"
                    visible: form.expiryText !== ""
                    contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.mutedForeground }
                    onClicked: form.expiryText = ""
                }
            }
            Rectangle {
                objectName: "couponPreview"
                Layout.columnSpan: 2; Layout.fillWidth: true
                implicitHeight: 44; radius: 8
                color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    color: AppColors.success; font.pixelSize: AppTheme.bodySize; font.bold: true
                    text: I18n.fill(qsTr("ui_ecommerce.coupons.preview"), {amount: Fmt.money(1000), discount: Fmt.money(ctl.preview(type.currentValue || "percent", value.text, maxDiscount.text))})
                }
            }
            Button {
                Layout.columnSpan: 2; Layout.fillWidth: true
                highlighted: true; enabled: !ctl.busy
                text: form.coupon.id ? qsTr("ui_ecommerce.common.save") : qsTr("ui_ecommerce.common.add")
                onClicked: ctl.save(form.coupon.id || 0, code.text, type.currentValue, value.text, minOrder.text, maxDiscount.text, usageLimit.text, form.expiryText)
            }
        }
    }

    DatePickerDialog {
        id: expiryPicker
        objectName: "couponExpiryPicker"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 11, 31)
        onPicked: (value) => form.expiryText = Qt.formatDate(value, "yyyy-MM-dd")
    }

    SnackBarHost { id: snack }
}
