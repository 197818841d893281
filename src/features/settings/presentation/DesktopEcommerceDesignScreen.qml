import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The store design editor: presets, logo, announcement, colours and font, layout,
// homepage sections, hero slides and footer. Everything is kept in memory and the
// whole theme is sent on save; saving needs "settings.manage" and a load that succeeded.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.store_design")
    subtitle: qsTr("auto.store_design_desc")
    maxWidth: 1400
    loading: ctl.loading && !ctl.loaded && ctl.loadError.length === 0

    StoreDesignController { id: ctl; onNotice: (text, kind) => Snacks.show(text, kind) }
    readonly property var th: ctl.theme
    property string pickingFor: ""

    headerExtra: Button {
        highlighted: true
        Material.accent: AppTheme.filledFill
        enabled: ctl.canSave
        text: ctl.busy ? "…" : qsTr("auto.save_design")
        onClicked: ctl.save()
    }

    TitledDialog {
        id: picker
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("auto.pick_color")
        width: 360
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        Flow {
            width: picker.availableWidth
            spacing: 10
            Repeater {
                model: ctl.palette
                delegate: Rectangle {
                    required property string modelData
                    width: 36; height: 36; radius: 18
                    color: modelData
                    Accessible.name: modelData
                    MouseArea {
                        anchors.fill: parent
                        onClicked: { ctl.setValue(page.pickingFor, ctl.codeOf(parent.color)); picker.close() }
                    }
                }
            }
        }
    }

    ErrorRetry {
        visible: ctl.loadError.length > 0
        Layout.fillWidth: true
        title: ctl.loadError
        detail: qsTr("auto.load_first_then_save")
        onRetry: ctl.reload()
    }
    RowLayout {
        visible: ctl.loaded
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: 12
            DesignSection {
                title: qsTr("auto.templates"); description: qsTr("auto.templates_desc")
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: ctl.templates
                        delegate: AppCard {
                            id: preset
                            required property var modelData
                            width: 180
                            padding: 10
                            implicitHeight: pbody.implicitHeight + 20
                            tappable: true
                            onTapped: ctl.applyTemplate(modelData.id)
                            Rectangle {
                                visible: preset.modelData.active
                                x: -preset.padding; y: -preset.padding
                                width: preset.width; height: preset.height
                                color: "transparent"
                                radius: AppRadius.cardR
                                border.width: 3
                                border.color: AppColors.primary
                            }
                            ColumnLayout {
                                id: pbody
                                width: parent.width
                                spacing: 4
                                Row {
                                    spacing: 4
                                    Rectangle { width: 18; height: 18; radius: 9; color: preset.modelData.primary }
                                    Rectangle { width: 18; height: 18; radius: 9; color: preset.modelData.accent }
                                }
                                Text { textFormat: Text.PlainText; text: preset.modelData.name; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; text: preset.modelData.description; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                                Text { textFormat: Text.PlainText; visible: preset.modelData.active; text: "✓ " + qsTr("auto.active"); color: AppColors.primary; font.pixelSize: AppTheme.smallSize }
                            }
                        }
                    }
                }
            }
            DesignSection {
                title: qsTr("auto.logo")
                RowLayout {
                    spacing: 12
                    DesignImagePreview { width: 96; height: 96; url: ctl.logoUrl; loadable: ctl.loadableUrl(ctl.logoUrl); emptyText: qsTr("auto.no_logo") }
                    ColumnLayout {
                        Button { enabled: ctl.canManage && ctl.uploadingKey !== "logo"; text: ctl.uploadingKey === "logo" ? qsTr("auto.uploading") : qsTr("auto.upload_logo"); onClicked: ctl.uploadLogo() }
                        Button { visible: ctl.logoUrl.length > 0; flat: true; Material.foreground: AppColors.destructive; text: qsTr("auto.remove"); onClicked: ctl.removeLogo() }
                    }
                }
            }
            DesignSection {
                title: qsTr("auto.announcement_bar")
                CheckBox { text: qsTr("auto.show_announcement_bar"); checked: page.th.announcementEnabled; onToggled: ctl.setValue("announcement.enabled", checked) }
                TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.announcement_hint"); text: page.th.announcementText; maximumLength: TextLimits.note; onTextEdited: ctl.setValue("announcement.text", text) }
            }
            DesignSection {
                title: qsTr("auto.colors_and_font")
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    LayoutRepeater {
                        model: [{ key: "colors.primary", label: "auto.primary_color", code: page.th.primary },
                                { key: "colors.accent", label: "auto.accent_color", code: page.th.accent }]
                        delegate: Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            height: 64
                            radius: 8
                            color: ctl.colorOf(modelData.code)
                            border.color: AppColors.border
                            Column {
                                anchors.centerIn: parent
                                Text { textFormat: Text.PlainText; text: qsTr(parent.parent.modelData.label); color: "white"; style: Text.Outline; styleColor: "#555555"; font.pixelSize: AppTheme.smallSize }
                                Text { textFormat: Text.PlainText; text: parent.parent.modelData.code; color: "white"; style: Text.Outline; styleColor: "#555555"; font.pixelSize: AppTheme.smallSize }
                            }
                            MouseArea { anchors.fill: parent; onClicked: { page.pickingFor = parent.modelData.key; picker.open() } }
                        }
                    }
                }
                Text { text: qsTr("auto.font"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                ComboBox { font.pixelSize: AppTheme.fieldSize;
                    Layout.fillWidth: true
                    readonly property var values: ["sans", "serif", "modern"]
                    model: [qsTr("auto.font_sans"), qsTr("auto.font_serif"), qsTr("auto.font_modern")]
                    currentIndex: values.indexOf(page.th.font)
                    onActivated: index => ctl.setValue("font", values[index])
                }
            }
            DesignSection {
                title: qsTr("auto.layout"); description: qsTr("auto.layout_desc")
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    columnSpacing: 12
                    LayoutRepeater {
                        model: [
                            { key: "layout.radius", label: "auto.corner_radius", current: page.th.radius, values: ["rounded", "sharp"], labels: ["auto.radius_rounded", "auto.radius_sharp"] },
                            { key: "layout.cardStyle", label: "auto.product_card_style", current: page.th.cardStyle, values: ["standard", "overlay", "minimal"], labels: ["auto.card_standard", "auto.card_overlay", "auto.card_minimal"] },
                            { key: "layout.heroStyle", label: "auto.hero_style", current: page.th.heroStyle, values: ["slider", "banner", "split"], labels: ["auto.hero_slider_option", "auto.hero_banner", "auto.hero_split"] },
                            { key: "layout.headerStyle", label: "auto.header_style", current: page.th.headerStyle, values: ["left", "center"], labels: ["auto.header_left", "auto.header_center"] }
                        ]
                        delegate: ColumnLayout {
                            id: choice
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Text { textFormat: Text.PlainText; text: qsTr(choice.modelData.label); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            ComboBox { font.pixelSize: AppTheme.fieldSize;
                                Layout.fillWidth: true
                                model: choice.modelData.labels.map(l => qsTr(l))
                                currentIndex: choice.modelData.values.indexOf(choice.modelData.current)
                                onActivated: index => { if (index >= 0) ctl.setValue(choice.modelData.key, choice.modelData.values[index]) }
                            }
                        }
                    }
                }
            }
            DesignSection {
                title: qsTr("auto.homepage_sections")
                Repeater {
                    model: [{ key: "featured", label: "auto.section_featured" }, { key: "categories", label: "auto.section_categories" },
                            { key: "brands", label: "auto.section_brands" }, { key: "newArrivals", label: "auto.section_new_arrivals" }]
                    delegate: CheckBox {
                        required property var modelData
                        text: qsTr(modelData.label)
                        checked: page.th[modelData.key]
                        onToggled: ctl.setValue("sections." + modelData.key, checked)
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignTop
            spacing: 12
            DesignSection {
                title: qsTr("auto.hero_slider")
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: qsTr("auto.no_slides_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
                    Button { text: "+ " + qsTr("auto.add_slide"); onClicked: ctl.addSlide() }
                }
                Repeater {
                    model: ctl.slides
                    delegate: AppCard {
                        id: slide
                        required property var modelData
                        Layout.fillWidth: true
                        padding: 10
                        implicitHeight: sbody.implicitHeight + 20
                        ColumnLayout {
                            id: sbody
                            width: parent.width
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                Text { textFormat: Text.PlainText; text: qsTr("auto.slide") + " " + slide.modelData.position; font.bold: true; color: AppColors.foreground; Layout.fillWidth: true; font.pixelSize: AppTheme.bodySize }
                                Button { flat: true; Material.foreground: AppColors.destructive; text: qsTr("auto.remove"); onClicked: ctl.removeSlide(slide.modelData.key) }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                DesignImagePreview { Layout.fillWidth: true; height: 90; crop: true; url: slide.modelData.imageUrl; loadable: ctl.loadableUrl(slide.modelData.imageUrl); emptyText: qsTr("auto.no_image") }
                                Button {
                                    readonly property string key: "slide-" + slide.modelData.key
                                    enabled: ctl.canManage && ctl.uploadingKey !== key
                                    text: ctl.uploadingKey === key ? qsTr("auto.uploading") : qsTr("auto.upload_image")
                                    onClicked: ctl.uploadSlideImage(slide.modelData.key)
                                }
                            }
                            TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.slide_heading_hint"); text: slide.modelData.heading; maximumLength: TextLimits.name; onTextEdited: ctl.setSlide(slide.modelData.key, "heading", text) }
                            TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.slide_subheading_hint"); text: slide.modelData.subheading; maximumLength: TextLimits.note; onTextEdited: ctl.setSlide(slide.modelData.key, "subheading", text) }
                            RowLayout {
                                Layout.fillWidth: true
                                TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.slide_cta_text_hint"); text: slide.modelData.ctaText; maximumLength: TextLimits.name; onTextEdited: ctl.setSlide(slide.modelData.key, "ctaText", text) }
                                TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.slide_cta_link_hint"); text: slide.modelData.ctaLink; maximumLength: TextLimits.note; onTextEdited: ctl.setSlide(slide.modelData.key, "ctaLink", text) }
                            }
                        }
                    }
                }
            }
            DesignSection {
                title: qsTr("auto.footer")
                Text { text: qsTr("auto.footer_about"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                TextArea { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; Layout.preferredHeight: 64; wrapMode: TextArea.Wrap; placeholderText: qsTr("auto.footer_about_hint"); text: page.th.about; onTextChanged: if (activeFocus) ctl.setValue("footer.about", text) }
                GridLayout {
                    Layout.fillWidth: true
                    columns: 2
                    Repeater {
                        model: [{ key: "facebook", label: "Facebook URL" }, { key: "instagram", label: "Instagram URL" },
                                { key: "whatsapp", label: "auto.whatsapp_link" }, { key: "youtube", label: "YouTube URL" }]
                        delegate: ColumnLayout {
                            id: net
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Text { textFormat: Text.PlainText; text: net.modelData.key === "whatsapp" ? qsTr(net.modelData.label) : net.modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: "https://..."; text: page.th[net.modelData.key]; maximumLength: TextLimits.note; onTextEdited: ctl.setValue("social." + net.modelData.key, text) }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Text { text: qsTr("auto.footer_link_columns"); font.bold: true; color: AppColors.foreground; Layout.fillWidth: true; font.pixelSize: AppTheme.bodySize }
                    Button { text: "+ " + qsTr("auto.add_column"); onClicked: ctl.addColumn() }
                }
                LayoutRepeater {
                    model: ctl.columns
                    delegate: AppCard {
                        id: column
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        padding: 10
                        implicitHeight: cbody.implicitHeight + 20
                        ColumnLayout {
                            id: cbody
                            width: parent.width
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.column_title_hint"); text: column.modelData.title; maximumLength: TextLimits.name; onTextEdited: ctl.setColumnTitle(column.index, text) }
                                Button { flat: true; Material.foreground: AppColors.destructive; text: qsTr("auto.remove_column"); onClicked: ctl.removeColumn(column.index) }
                            }
                            LayoutRepeater {
                                model: column.modelData.links
                                delegate: RowLayout {
                                    id: link
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.link_label"); text: link.modelData.label; maximumLength: TextLimits.name; onTextEdited: ctl.setLink(column.index, link.index, "label", text) }
                                    TextField { font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; placeholderText: qsTr("auto.link_url"); text: link.modelData.href; maximumLength: TextLimits.note; onTextEdited: ctl.setLink(column.index, link.index, "href", text) }
                                    ToolButton { text: "✕"; ToolTip.visible: hovered; ToolTip.text: qsTr("ui_settings.remove_link_tip"); onClicked: ctl.removeLink(column.index, link.index) }
                                }
                            }
                            Button { flat: true; text: "+ " + qsTr("auto.add_link"); onClicked: ctl.addLink(column.index) }
                        }
                    }
                }
            }
        }
    }
    Button {
        visible: ctl.loaded
        Layout.alignment: Qt.AlignRight
        highlighted: true
        Material.accent: AppTheme.filledFill
        enabled: ctl.canSave
        text: ctl.busy ? "…" : qsTr("auto.save_design")
        onClicked: ctl.save()
    }
}
