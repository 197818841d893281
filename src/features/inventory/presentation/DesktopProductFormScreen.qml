import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The product form: new, edit (editId) or duplicate (duplicateId), with the basic
// details and the online-store tab. Saving writes the local catalogue and queues the
// change for the server, so it works without a connection.
Page {
    id: page
    property var editId: 0
    property var duplicateId: 0
    property string initialBarcode: ""
    property int tab: 0
    property bool advancedOpen: false
    signal done(bool saved)
    background: Rectangle { color: AppColors.canvas }

    ProductFormController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.close(true)
    }
    Component.onCompleted: ctl.start(Number(editId), Number(duplicateId), initialBarcode)

    function close(saved) {
        page.done(saved)
        if (page.StackView.view)
            page.StackView.view.pop()
    }
    readonly property var f: ctl.flags
    // The Repeaters of the unit and store cards sit in Quick Layouts, which on Qt 6.4 can
    // keep a pointer to a destroyed delegate until their next polish and crash on it. A
    // fixed count never rebuilds the delegates; they read their row here, so a language
    // switch updates them in place.
    readonly property var unitCards: [
        { title: qsTr("auto.purchase_unit"), purchase: true },
        { title: qsTr("auto.sale_unit"), purchase: false }
    ]
    readonly property var storeCards: [
        { title: qsTr("auto.display_online"), line: qsTr("auto.show_on_ecommerce_website"), online: true },
        { title: qsTr("auto.featured_product"), line: qsTr("auto.show_in_homepage_special_section"), online: false }
    ]

    BusyIndicator {
        anchors.centerIn: parent
        visible: !ctl.ready
        running: visible
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.ready
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: column
                width: parent.width
                anchors.top: parent.top
                anchors.topMargin: 20
                spacing: 12

                Button {
                    flat: true
                    Layout.leftMargin: 16
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon { name: "arrow_back"; size: 18; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                        Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.back_to_products"); color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                    }
                    onClicked: page.close(false)
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 0
                    implicitHeight: card.implicitHeight
                    ColumnLayout {
                        id: card
                        width: parent.width
                        spacing: 0

                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 20
                            spacing: 10
                            Text { textFormat: Text.PlainText; text: "\u{1F4E6}"; font.pixelSize: AppTheme.headlineSmallSize }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: ctl.mode === "duplicate" ? qsTr("auto.duplicate_product")
                                    : ctl.mode === "edit" ? qsTr("auto.edit_product") : qsTr("auto.new_product")
                                font.pixelSize: AppTheme.titleLargeSize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            CatalogueChip {
                                visible: ctl.offline
                                text: qsTr("auto.working_offline")
                                tone: AppColors.warning
                            }
                        }

                        // Tabs
                        Row {
                            Layout.leftMargin: 20
                            spacing: 24
                            Repeater {
                                // The store tab's cart is an icon: the fonts the program ships
                                // carry no emoji for it.
                                model: [{ label: qsTr("auto.basic_details"), icon: "" },
                                    { label: qsTr("auto.ecommerce_tab"), icon: "shopping_cart" }]
                                delegate: Item {
                                    id: tabItem
                                    required property int index
                                    required property var modelData
                                    readonly property color tone: page.tab === index ? AppColors.primary : AppColors.mutedForeground
                                    width: tabLabel.implicitWidth
                                    height: 36
                                    Row {
                                        id: tabLabel
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 6
                                        MaterialIcon {
                                            visible: tabItem.modelData.icon.length > 0
                                            anchors.verticalCenter: parent.verticalCenter
                                            name: tabItem.modelData.icon
                                            size: 16
                                            color: tabItem.tone
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: tabItem.modelData.label
                                            font.pixelSize: AppTheme.labelSize
                                            font.bold: page.tab === tabItem.index
                                            color: tabItem.tone
                                        }
                                    }
                                    Rectangle {
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: 2
                                        visible: page.tab === parent.index
                                        color: AppColors.primary
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: page.tab = parent.index
                                    }
                                }
                            }
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }

                        // Basic tab
                        ColumnLayout {
                            visible: page.tab === 0
                            Layout.fillWidth: true
                            Layout.margins: 20
                            spacing: 16

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                CatalogueField {
                                    objectName: "nameField"
                                    label: qsTr("auto.product_name_star")
                                    text: ctl.name
                                    onEdited: (t) => ctl.name = t
                                }
                                CategoryTreePicker {
                                    categories: ctl.categories
                                    selectedId: ctl.categoryId
                                    onChosen: (id) => ctl.categoryId = id
                                }
                            }
                            RowLayout {
                                visible: page.f.brand || page.f.barcode || page.f.sku
                                Layout.fillWidth: true
                                spacing: 12
                                // The three share the row alike: otherwise the long hints of the
                                // code fields take it and the chosen brand is cut to a few letters.
                                ColumnLayout {
                                    visible: page.f.brand
                                    spacing: 4
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Text { text: qsTr("auto.brand"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                                        Item { Layout.fillWidth: true }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: "+ " + qsTr("auto.add_new")
                                            font.pixelSize: AppTheme.smallSize
                                            color: AppColors.primary
                                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: brandDialog.open() }
                                        }
                                    }
                                    ElidedComboBox {
                                        font.pixelSize: AppTheme.fieldSize
                                        Layout.fillWidth: true
                                        model: ctl.brandItems
                                        displayText: currentIndex < 0 ? qsTr("auto.select") : currentText
                                        currentIndex: ctl.brandItems.indexOf(ctl.brand)
                                        onActivated: ctl.brand = currentText
                                    }
                                }
                                CatalogueField {
                                    visible: page.f.barcode
                                    Layout.preferredWidth: 1
                                    label: qsTr("auto.barcode")
                                    hint: qsTr("auto.auto_if_blank_scan_type")
                                    maxLength: TextLimits.code
                                    text: ctl.barcode
                                    onEdited: (t) => ctl.barcode = t
                                }
                                CatalogueField {
                                    visible: page.f.sku
                                    Layout.preferredWidth: 1
                                    label: "SKU"
                                    hint: qsTr("auto.auto_if_blank_p0001")
                                    maxLength: TextLimits.code
                                    text: ctl.sku
                                    onEdited: (t) => ctl.sku = t
                                }
                            }

                            // Pricing and stock
                            AppCard {
                                Layout.fillWidth: true
                                padding: 16
                                implicitHeight: pricing.implicitHeight + 32
                                ColumnLayout {
                                    id: pricing
                                    width: parent.width
                                    spacing: 12
                                    Text {
                                        font.pixelSize: AppTheme.bodySize
                                        text: qsTr("auto.pricing_stock_settings")
                                        font.bold: true
                                        color: AppColors.foreground
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 12
                                        ColumnLayout {
                                            spacing: 4
                                            Layout.fillWidth: true
                                            RowLayout {
                                                Layout.fillWidth: true
                                                Text { text: qsTr("auto.unit_star"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                                                Item { Layout.fillWidth: true }
                                                Text {
                                                    textFormat: Text.PlainText
                                                    // Adding a unit writes the shop's unit list: the taxonomy's key.
                                                    visible: ctl.canAddUnit
                                                    text: "+ " + qsTr("auto.add_new")
                                                    font.pixelSize: AppTheme.smallSize
                                                    color: AppColors.primary
                                                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: unitDialog.open() }
                                                }
                                            }
                                            ElidedComboBox {
                                                font.pixelSize: AppTheme.fieldSize
                                                objectName: "unitChoice"
                                                Layout.fillWidth: true
                                                model: ctl.units
                                                textRole: "label"
                                                valueRole: "key"
                                                currentIndex: indexOfValue(ctl.baseUnit)
                                                onActivated: ctl.baseUnit = currentValue
                                            }
                                        }
                                        CatalogueField {
                                            label: qsTr("auto.purchase_price_star"); numeric: true
                                            text: Fmt.localiseDigits(ctl.purchasePrice); onEdited: (t) => ctl.purchasePrice = t
                                        }
                                        CatalogueField {
                                            visible: page.f.wholesalePrice
                                            label: qsTr("auto.wholesale_price"); numeric: true
                                            text: Fmt.localiseDigits(ctl.wholesalePrice); onEdited: (t) => ctl.wholesalePrice = t
                                        }
                                        CatalogueField {
                                            label: qsTr("auto.retail_price"); numeric: true
                                            text: Fmt.localiseDigits(ctl.retailPrice); onEdited: (t) => ctl.retailPrice = t
                                        }
                                    }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        spacing: 12
                                        CatalogueField {
                                            visible: page.f.inventoryTracking && ctl.mode !== "edit"
                                            label: qsTr("auto.opening_stock")
                                            hint: ctl.openingHasSubUnit ? qsTr("auto.eg_1_10") : "0"
                                            numeric: !ctl.openingHasSubUnit
                                            text: ctl.openingStock; onEdited: (t) => ctl.openingStock = t
                                        }
                                        CatalogueField {
                                            visible: page.f.inventoryTracking && page.f.reorderLevel
                                            label: qsTr("auto.reorder_level"); numeric: true
                                            text: Fmt.localiseDigits(ctl.reorderLevel); onEdited: (t) => ctl.reorderLevel = t
                                        }
                                        CatalogueField {
                                            objectName: "vatField"
                                            visible: ctl.productTaxShown
                                            label: qsTr("auto.vat") + " %"; numeric: true
                                            text: Fmt.localiseDigits(ctl.vat); onEdited: (t) => ctl.vat = t
                                        }
                                        ColumnLayout {
                                            visible: page.f.status
                                            spacing: 4
                                            Layout.fillWidth: true
                                            Text { text: qsTr("auto.status_star"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                                            ComboBox {
                                                font.pixelSize: AppTheme.fieldSize
                                                Layout.fillWidth: true
                                                model: [qsTr("auto.active_1"), qsTr("auto.inactive")]
                                                currentIndex: ctl.active ? 0 : 1
                                                onActivated: ctl.active = currentIndex === 0
                                            }
                                        }
                                    }
                                }
                            }

                            // Advanced: units and business fields
                            AppCard {
                                visible: ctl.showAdvanced
                                Layout.fillWidth: true
                                padding: 0
                                implicitHeight: advanced.implicitHeight
                                ColumnLayout {
                                    id: advanced
                                    width: parent.width
                                    spacing: 0
                                    ItemDelegate {
                                        Layout.fillWidth: true
                                        contentItem: RowLayout {
                                            Text {
                                                textFormat: Text.PlainText
                                                font.pixelSize: AppTheme.bodySize
                                                Layout.fillWidth: true
                                                text: "\u2699\uFE0F " + qsTr("auto.advanced_multi_unit_business_field")
                                                font.bold: true
                                                color: AppColors.foreground
                                            }
                                            MaterialIcon { name: page.advancedOpen ? "expand_less" : "expand_more"; color: AppColors.mutedForeground }
                                        }
                                        onClicked: page.advancedOpen = !page.advancedOpen
                                    }
                                    ColumnLayout {
                                        visible: page.advancedOpen
                                        Layout.fillWidth: true
                                        Layout.margins: 16
                                        spacing: 14
                                        RowLayout {
                                            visible: page.f.multipleUnits
                                            Layout.fillWidth: true
                                            spacing: 16
                                            Repeater {
                                                model: 2
                                                delegate: ColumnLayout {
                                                    id: conv
                                                    required property int index
                                                    readonly property var modelData: page.unitCards[index]
                                                    readonly property string unit: modelData.purchase ? ctl.purchaseUnit : ctl.saleUnit
                                                    Layout.fillWidth: true
                                                    spacing: 6
                                                    Text { textFormat: Text.PlainText; text: conv.modelData.title; font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                                                    ElidedComboBox {
                                                        font.pixelSize: AppTheme.fieldSize
                                                        Layout.fillWidth: true
                                                        model: ctl.units
                                                        textRole: "label"
                                                        valueRole: "key"
                                                        // Read again once the units arrive: until then
                                                        // there is no index, and the box would fall back
                                                        // to the first unit and show it as chosen.
                                                        currentIndex: count > 0 ? indexOfValue(conv.unit) : -1
                                                        // A stored unit outside the list (a synonym such as
                                                        // "pcs") shows by its name, never as another unit.
                                                        displayText: currentIndex >= 0 && currentValue === conv.unit ? currentText : ctl.unitLabel(conv.unit)
                                                        onActivated: conv.modelData.purchase ? ctl.choosePurchaseUnit(currentValue) : ctl.chooseSaleUnit(currentValue)
                                                    }
                                                    RowLayout {
                                                        spacing: 6
                                                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: Fmt.count(1) + " " + ctl.unitLabel(conv.unit) + " = "; color: AppColors.foreground }
                                                        TextField {
                                                            font.pixelSize: AppTheme.fieldSize
                                                            Layout.preferredWidth: 72
                                                            maximumLength: TextLimits.number
                                                            horizontalAlignment: Text.AlignHCenter
                                                            inputMethodHints: Qt.ImhFormattedNumbersOnly
                                                            text: Fmt.localiseDigits(conv.modelData.purchase ? ctl.purchaseFactorText : ctl.saleFactorText)
                                                            onTextEdited: {
                                                                if (conv.modelData.purchase) ctl.purchaseFactorText = text
                                                                else ctl.saleFactorText = text
                                                            }
                                                        }
                                                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: ctl.unitLabel(ctl.baseUnit); color: AppColors.foreground }
                                                    }
                                                }
                                            }
                                        }
                                        RowLayout {
                                            visible: page.f.multipleUnits && page.f.customUnits
                                            Layout.fillWidth: true
                                            spacing: 8
                                            CatalogueField {
                                                label: qsTr("auto.custom_unit")
                                                hint: qsTr("auto.eg_tray_bundle")
                                                text: ctl.customUnitBox
                                                onEdited: (t) => ctl.customUnitBox = t
                                                onAccepted: ctl.addCustomUnit()
                                            }
                                            Button {
                                                Layout.alignment: Qt.AlignBottom
                                                text: qsTr("auto.add_1")
                                                onClicked: ctl.addCustomUnit()
                                            }
                                        }
                                        Flow {
                                            Layout.fillWidth: true
                                            spacing: 12
                                            Repeater {
                                                model: ctl.customFields
                                                delegate: CatalogueField {
                                                    required property var modelData
                                                    width: 260
                                                    label: modelData.label + (modelData.required ? " *" : "")
                                                    numeric: modelData.type === "number"
                                                    text: ctl.customValues[modelData.key] || ""
                                                    onEdited: (t) => ctl.setCustomValue(modelData.key, t)
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        // Online-store tab
                        ColumnLayout {
                            visible: page.tab === 1
                            Layout.fillWidth: true
                            Layout.margins: 20
                            spacing: 16
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                Repeater {
                                    model: 2
                                    delegate: AppCard {
                                        id: toggleCard
                                        required property int index
                                        readonly property var modelData: page.storeCards[index]
                                        readonly property bool on: modelData.online ? ctl.displayOnline : ctl.featured
                                        // The store's switch needs the store's publishing key.
                                        enabled: !modelData.online || ctl.canPublish
                                        Layout.fillWidth: true
                                        Layout.preferredWidth: 1
                                        padding: 14
                                        tappable: true
                                        implicitHeight: 76
                                        onTapped: toggleCard.set(!toggleCard.on)
                                        function set(v) {
                                            if (modelData.online) ctl.displayOnline = v
                                            else ctl.featured = v
                                        }
                                        RowLayout {
                                            width: parent.width
                                            Switch {
                                                checked: toggleCard.on
                                                onToggled: toggleCard.set(checked)
                                            }
                                            ColumnLayout {
                                                Layout.fillWidth: true
                                                spacing: 2
                                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: toggleCard.modelData.title; font.bold: true; color: AppColors.foreground }
                                                Text {
                                                    textFormat: Text.PlainText
                                                    Layout.fillWidth: true
                                                    text: toggleCard.modelData.line
                                                    font.pixelSize: AppTheme.smallSize
                                                    color: AppColors.mutedForeground
                                                    wrapMode: Text.Wrap
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                            Text { text: qsTr("auto.product_images_multiple"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 10
                                Repeater {
                                    model: ctl.images
                                    delegate: Rectangle {
                                        required property int index
                                        required property string modelData
                                        width: 110
                                        height: 88
                                        radius: AppRadius.controlR
                                        color: AppColors.secondary
                                        border.color: AppColors.border
                                        clip: true
                                        Image {
                                            anchors.fill: parent
                                            anchors.margins: 1
                                            source: ctl.displayUrl(parent.modelData)
                                            fillMode: Image.PreserveAspectCrop
                                            asynchronous: true
                                        }
                                        CatalogueChip {
                                            visible: parent.index === 0
                                            x: 6; y: 6
                                            text: qsTr("auto.main")
                                            tone: "white"
                                            fill: AppColors.primary
                                        }
                                        RoundButton {
                                            anchors.right: parent.right
                                            anchors.top: parent.top
                                            width: 26; height: 26
                                            padding: 0
                                            Accessible.name: qsTr("ui_inventory.remove_image")
                                            background: Rectangle { radius: 13; color: AppColors.destructive }
                                            contentItem: MaterialIcon { name: "close"; size: 14; color: "white" }
                                            onClicked: ctl.removeImage(parent.index)
                                        }
                                    }
                                }
                                Rectangle {
                                    width: 110
                                    height: 88
                                    radius: AppRadius.controlR
                                    color: "transparent"
                                    border.color: AppColors.border
                                    Accessible.role: Accessible.Button
                                    Accessible.name: qsTr("ui_inventory.add_image")
                                    MaterialIcon { anchors.centerIn: parent; visible: !ctl.uploading; name: "add_photo_alternate"; size: 28; color: AppColors.mutedForeground }
                                    BusyIndicator { anchors.centerIn: parent; visible: ctl.uploading; running: visible; width: 28; height: 28 }
                                    MouseArea {
                                        anchors.fill: parent
                                        enabled: !ctl.uploading && ctl.canSave
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: ctl.chooseImages()
                                    }
                                }
                            }
                            CatalogueField {
                                label: qsTr("auto.description")
                                multiline: true
                                text: ctl.description
                                onEdited: (t) => ctl.description = t
                            }
                        }

                        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.margins: 16
                            spacing: 10
                            Item { Layout.fillWidth: true }
                            Button {
                                text: qsTr("auto.cancel")
                                flat: true
                                onClicked: page.close(false)
                            }
                            Button {
                                objectName: "saveButton"
                                enabled: !ctl.busy && ctl.canSave
                                contentItem: Row {
                                    spacing: 8
                                    BusyIndicator { visible: ctl.busy; running: visible; width: 18; height: 18; Material.accent: "white" }
                                    MaterialIcon { visible: !ctl.busy; name: "save"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                                    Text {
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.bodySize
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: ctl.busy ? qsTr("auto.saving_ellipsis") : qsTr("auto.save_the_product")
                                        color: "white"
                                        font.bold: true
                                    }
                                }
                                background: Rectangle {
                                    implicitHeight: 40
                                    implicitWidth: 160
                                    radius: AppTheme.buttonRadius
                                    color: parent.enabled ? AppColors.primary : Qt.alpha(AppColors.primary, 0.5)
                                }
                                onClicked: ctl.submit()
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: brandDialog
        preferredWidth: 380
        contentItem: ColumnLayout {
            spacing: 14
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.new_brand"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            TextField {
                font.pixelSize: AppTheme.fieldSize
                id: brandName
                maximumLength: TextLimits.name
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                placeholderText: qsTr("auto.enter_name")
                focus: true
                onAccepted: brandDialog.closeWith(text.trim())
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: brandDialog.closeWith(undefined) }
                Button { text: qsTr("auto.add_1"); onClicked: brandDialog.closeWith(brandName.text.trim()) }
            }
        }
        onAboutToShow: brandName.text = ""
        onFinished: (v) => { if (v) ctl.addBrand(v) }
    }

    AppDialog {
        id: unitDialog
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.new_unit"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            CatalogueField {
                id: unitName
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                label: qsTr("auto.unit_name_star")
            }
            CheckBox {
                id: asMultiple
                Layout.leftMargin: 14
                text: qsTr("auto.add_as_multiple_of_other_unit")
            }
            RowLayout {
                visible: asMultiple.checked
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 8
                TextField {
                    font.pixelSize: AppTheme.fieldSize
                    id: unitFactor
                    onTextChanged: Fmt.showTypedDigits(unitFactor)
                    maximumLength: TextLimits.number
                    Layout.preferredWidth: 90
                    placeholderText: Fmt.localiseDigits("16")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                }
                ElidedComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    id: unitBase
                    Layout.fillWidth: true
                    model: ctl.units
                    textRole: "key"
                    valueRole: "key"
                    currentIndex: -1
                    displayText: currentIndex < 0 ? qsTr("auto.select_base_unit") : currentText
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: unitDialog.closeWith(false) }
                Button {
                    text: qsTr("auto.add_unit")
                    onClicked: {
                        if (ctl.quickAddUnit(unitName.text, asMultiple.checked, unitFactor.text,
                                             unitBase.currentIndex >= 0 ? unitBase.currentValue : ""))
                            unitDialog.closeWith(true)
                    }
                }
            }
        }
        onAboutToShow: {
            unitName.text = ""
            unitFactor.text = ""
            asMultiple.checked = false
            unitBase.currentIndex = -1
        }
    }

    SnackBarHost { id: snack }
}
