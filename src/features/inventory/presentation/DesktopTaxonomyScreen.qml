import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Categories, brands and units with their conversions, kept on the server.
Page {
    id: page
    property int tab: 0
    background: Rectangle { color: AppColors.canvas }

    TaxonomyController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCategoryAdded: { categoryName.text = ""; parentChoice.currentIndex = 0 }
        onBrandAdded: brandName.text = ""
        onUnitAdded: { unitName.text = ""; unitFactor.text = ""; compound.checked = false; baseChoice.currentIndex = -1 }
    }
    Component.onCompleted: ctl.loadCategories()
    onTabChanged: {
        categoryName.text = ""; brandName.text = ""; unitName.text = ""; unitFactor.text = ""
        if (tab === 0) ctl.loadCategories()
        else if (tab === 1) ctl.loadBrands()
        else ctl.loadUnits()
    }

    header: ToolBar {
        Material.background: AppColors.canvas
        Material.elevation: 0
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 24
            text: qsTr("auto.categories_brands_units")
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            color: AppColors.foreground
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 760
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 16

            // Segmented control
            Rectangle {
                objectName: "taxonomySegments"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                implicitWidth: segs.implicitWidth + 8
                implicitHeight: 44
                radius: AppRadius.controlR
                color: AppColors.secondary
                border.color: AppColors.border
                Row {
                    id: segs
                    anchors.centerIn: parent
                    spacing: 4
                    Repeater {
                        model: [qsTr("auto.categories"), qsTr("auto.brands"), qsTr("auto.units")]
                        delegate: Rectangle {
                            required property int index
                            required property string modelData
                            width: Math.max(140, segText.implicitWidth + 32)
                            height: 36
                            radius: AppRadius.controlR - 2
                            color: page.tab === index ? AppColors.background : "transparent"
                            border.color: page.tab === index ? AppColors.border : "transparent"
                            Text {
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.bodySize
                                id: segText
                                anchors.centerIn: parent
                                text: parent.modelData
                                font.bold: page.tab === parent.index
                                color: page.tab === parent.index ? AppColors.primary : AppTheme.readable(AppColors.mutedForeground, AppColors.secondary)
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.tab = parent.index }
                        }
                    }
                }
            }

            // Input card
            AppCard {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                padding: 14
                implicitHeight: inputs.implicitHeight + 28
                visible: page.tab !== 2 || (!ctl.unitsLoading || ctl.units.length > 0) && ctl.unitsError.length === 0
                ColumnLayout {
                    id: inputs
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        visible: page.tab === 0
                        Layout.fillWidth: true
                        spacing: 10
                        TextField {
                            maximumLength: TextLimits.name
                            font.pixelSize: AppTheme.fieldSize
                            id: categoryName
                            Layout.fillWidth: true
                            placeholderText: qsTr("auto.new_category_name")
                            onAccepted: ctl.addCategory(text, parentChoice.currentValue || "")
                        }
                        ElidedComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            id: parentChoice
                            Layout.preferredWidth: 200
                            model: [{ id: "", name: qsTr("auto.top_level") }].concat(ctl.categories)
                            textRole: "name"
                            valueRole: "id"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.parent_category")
                        }
                        Button {
                            text: qsTr("auto.add")
                            highlighted: true
                            enabled: !ctl.categoryBusy && ctl.canManage
                            onClicked: ctl.addCategory(categoryName.text, parentChoice.currentValue || "")
                        }
                    }
                    RowLayout {
                        visible: page.tab === 1
                        Layout.fillWidth: true
                        spacing: 10
                        TextField {
                            maximumLength: TextLimits.name
                            font.pixelSize: AppTheme.fieldSize
                            id: brandName
                            Layout.fillWidth: true
                            placeholderText: qsTr("auto.type_new_name")
                            onAccepted: ctl.addBrand(text)
                        }
                        Button {
                            text: qsTr("auto.add")
                            highlighted: true
                            enabled: !ctl.brandsBusy && !ctl.brandsLoading && ctl.canManage
                            onClicked: ctl.addBrand(brandName.text)
                        }
                    }
                    ColumnLayout {
                        visible: page.tab === 2
                        Layout.fillWidth: true
                        spacing: 8
                        CatalogueField {
                            id: unitName
                            label: qsTr("auto.unit_name")
                            hint: qsTr("ui_inventory.unit_name_hint")
                        }
                        CheckBox {
                            id: compound
                            text: qsTr("auto.compound_unit")
                            onToggled: { baseChoice.currentIndex = -1; unitFactor.text = "" }
                        }
                        RowLayout {
                            visible: compound.checked
                            spacing: 8
                            Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: "1 " + (unitName.text.trim() || "?") + " ="; font.bold: true; color: AppColors.foreground }
                            TextField {
                                maximumLength: TextLimits.number
                                font.pixelSize: AppTheme.fieldSize
                                id: unitFactor
                                onTextChanged: Fmt.showTypedDigits(unitFactor)
                                Layout.preferredWidth: 80
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                horizontalAlignment: Text.AlignHCenter
                            }
                            ElidedComboBox {
                                font.pixelSize: AppTheme.fieldSize
                                id: baseChoice
                                objectName: "baseUnitChoice"
                                Layout.preferredWidth: 200
                                model: ctl.baseCandidates
                                currentIndex: -1
                                displayText: currentIndex < 0 ? qsTr("auto.select_base_unit") : currentText
                            }
                        }
                        Button {
                            Layout.alignment: Qt.AlignRight
                            text: qsTr("auto.add_unit")
                            highlighted: true
                            enabled: !ctl.unitsBusy && !ctl.unitsLoading && ctl.canManage
                            onClicked: ctl.addUnit(unitName.text, compound.checked, unitFactor.text,
                                                   baseChoice.currentIndex >= 0 ? baseChoice.currentText : "")
                        }
                    }
                }
            }

            // List card
            AppCard {
                id: listCard
                implicitWidth: 200
                implicitHeight: 200
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                padding: 0
                clip: true
                readonly property bool loading: page.tab === 0 ? ctl.categoriesLoading && ctl.categories.length === 0
                    : page.tab === 1 ? ctl.brandsLoading && ctl.brands.length === 0
                    : ctl.unitsLoading && ctl.units.length === 0
                readonly property string failure: page.tab === 0 ? ctl.categoriesError : page.tab === 1 ? ctl.brandsError : ctl.unitsError
                readonly property var rows: page.tab === 0 ? ctl.categories
                    : page.tab === 1 ? ctl.brands.map(b => ({ name: b, label: b }))
                    : ctl.units.map(u => ({ name: u.name, label: u.name, compound: u.compound, line: u.line }))

                SkeletonList { visible: listCard.loading && page.tab !== 2; anchors.fill: parent; anchors.margins: 12; rowCount: 8 }
                BusyIndicator { visible: listCard.loading && page.tab === 2; running: visible; anchors.centerIn: parent }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    visible: !listCard.loading && listCard.failure.length > 0
                    anchors.centerIn: parent
                    width: parent.width - 48
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: listCard.failure
                    color: AppColors.destructive
                }
                Text {
                    font.pixelSize: AppTheme.bodySize
                    visible: !listCard.loading && listCard.failure.length === 0 && listCard.rows.length === 0
                    anchors.centerIn: parent
                    text: qsTr("auto.nothing_here_yet")
                    color: AppColors.mutedForeground
                }
                ListView {
                    id: list
                    anchors.fill: parent
                    visible: !listCard.loading && listCard.failure.length === 0
                    clip: true
                    model: listCard.rows
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Rectangle {
                        required property var modelData
                        width: list.width
                        height: rowBox.implicitHeight + 20
                        color: "transparent"
                        RowLayout {
                            id: rowBox
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 16
                            anchors.rightMargin: 8
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    spacing: 8
                                    Text { textFormat: Text.PlainText; text: modelData.label; color: AppColors.foreground; font.pixelSize: AppTheme.labelSize; elide: Text.ElideRight; Layout.maximumWidth: 520 }
                                    CatalogueChip { visible: !!modelData.compound; text: qsTr("auto.compound_unit"); implicitHeight: 20 }
                                }
                                Text { textFormat: Text.PlainText; visible: !!modelData.line; text: modelData.line || ""; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                            // Takes the room the names leave, so every delete button lines up on the right.
                            Item { Layout.fillWidth: true }
                            ToolButton {
                                visible: ctl.canManage
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_inventory.delete")
                                contentItem: MaterialIcon { name: "delete_outline"; size: 18; color: AppColors.destructive }
                                onClicked: {
                                    if (page.tab === 0) { confirmDelete.target = modelData; confirmDelete.open() }
                                    else if (page.tab === 1) ctl.removeBrand(modelData.name)
                                    else ctl.removeUnit(modelData.name)
                                }
                            }
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDelete
        property var target: null
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 14
            Text { Layout.margins: 24; Layout.bottomMargin: 0; text: qsTr("auto.confirm"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: I18n.fill(qsTr("auto.delete_category_confirm"), { name: confirmDelete.target ? confirmDelete.target.name : "" })
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: confirmDelete.closeWith(false) }
                Button { flat: true; text: qsTr("auto.delete"); Material.foreground: AppColors.destructive; onClicked: confirmDelete.closeWith(true) }
            }
        }
        onFinished: (yes) => { if (yes === true && target) ctl.deleteCategory(target.id) }
    }

    SnackBarHost { id: snack }
}
