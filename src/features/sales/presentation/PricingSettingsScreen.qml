import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Prices and offers: a rail of three sections (price lists, offers, targets) and the
// chosen section's panel. A price list opens its quantity slabs in place of the list;
// any rail entry, or the back button, closes them again. Every panel follows the
// database, so a write from a row button or a dialog shows without a refresh.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    PricingSettingsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    // Opens one dialog made afresh (its form starts empty) and drops it once closed. Its
    // messages go to the window's snack bar, which sits above the modal dialog; this
    // page's own bar would show under the dialog's shade.
    function openDialog(component, properties) {
        const d = component.createObject(page, properties || {})
        d.notice.connect((text, kind) => Snacks.show(text, kind))
        d.closed.connect(() => d.destroy())
        d.open()
        return d
    }

    Component { id: priceListDialog; PriceListDialog { } }
    Component { id: slabDialog; PriceSlabDialog { } }
    Component { id: offerDialog; PromotionDialog { } }
    Component { id: targetDialog; SalesTargetDialog { } }

    // One panel's body: placeholder rows while loading, the failure with a retry, the
    // empty text, or the list.
    component PanelBody: Item {
        id: body
        property bool loading: false
        property string error: ""
        property int count: 0
        property int skeletonRows: 4
        property string emptyText: ""
        property alias model: list.model
        property alias delegate: list.delegate
        signal retry()
        Layout.fillWidth: true
        Layout.fillHeight: true
        SkeletonList { anchors.fill: parent; visible: body.loading; rowCount: body.skeletonRows }
        ErrorRetry {
            anchors.centerIn: parent
            visible: !body.loading && body.error.length > 0
            title: body.error
            onRetry: body.retry()
        }
        Text {
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.labelSize
            anchors.centerIn: parent
            visible: !body.loading && body.error.length === 0 && body.count === 0
            text: body.emptyText
            color: AppColors.mutedForeground
        }
        ListView {
            id: list
            anchors.fill: parent
            visible: !body.loading && body.error.length === 0 && body.count > 0
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: DesktopScrollBar { }
        }
    }

    // A row card: bordered, rounded, the content laid out in a row.
    component RowCard: Rectangle {
        id: card
        default property alias content: row.data
        property bool tappable: false
        signal tapped()
        width: ListView.view ? ListView.view.width - 12 : 400
        implicitHeight: row.implicitHeight + 24
        radius: AppRadius.cardR
        color: AppColors.background
        border.color: AppColors.border
        MouseArea {
            anchors.fill: parent
            enabled: card.tappable
            cursorShape: card.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.tapped()
        }
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            anchors.fill: parent
            spacing: 0

            // The rail
            Rectangle {
                Layout.preferredWidth: 220
                Layout.fillHeight: true
                color: AppColors.background
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                Column {
                    anchors.fill: parent
                    anchors.topMargin: 16
                    spacing: 2
                    Text {
                        x: 16
                        width: parent.width - 32
                        bottomPadding: 10
                        text: qsTr("auto.pricing_and_offers")
                        font.pixelSize: AppTheme.fieldSize
                        font.weight: Font.Bold
                        color: AppColors.foreground
                        elide: Text.ElideRight
                    }
                    Repeater {
                        model: [
                            { icon: "sell", label: qsTr("auto.price_list") },
                            { icon: "local_offer", label: qsTr("auto.offers") },
                            { icon: "flag", label: qsTr("auto.target") }
                        ]
                        delegate: PricingRailItem {
                            required property int index
                            required property var modelData
                            objectName: "rail" + index
                            width: 219
                            icon: modelData.icon
                            label: modelData.label
                            selected: ctl.section === index
                            onTapped: ctl.selectSection(index)
                        }
                    }
                }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 20
                currentIndex: ctl.section === 0 ? (ctl.openListId > 0 ? 1 : 0) : ctl.section + 1

                // Price lists
                ColumnLayout {
                    spacing: 14
                    PricingPanelHeader {
                        Layout.fillWidth: true
                        title: qsTr("auto.price_list")
                        actionLabel: qsTr("auto.new_price_list")
                        actionEnabled: ctl.canEdit
                        onAction: page.openDialog(priceListDialog)
                    }
                    PanelBody {
                        objectName: "priceListsBody"
                        loading: ctl.priceListsLoading
                        error: ctl.priceListsError
                        count: ctl.priceLists.count
                        emptyText: qsTr("auto.no_price_list_found")
                        model: ctl.priceLists
                        onRetry: ctl.retry("priceLists")
                        delegate: RowCard {
                            id: listCard
                            required property var localId
                            required property string title
                            required property string notes
                            required property bool isDefault
                            tappable: true
                            onTapped: ctl.openList(listCard.localId)
                            MaterialIcon { name: "sell"; size: 20; color: AppColors.primary }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: listCard.title; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; font.pixelSize: AppTheme.labelSize }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    visible: listCard.notes.length > 0
                                    text: listCard.notes
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.mutedForeground
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                }
                            }
                            StatusBadge { visible: listCard.isDefault; label: qsTr("auto.default"); tone: AppColors.success }
                            Button {
                                visible: !listCard.isDefault
                                flat: true
                                enabled: ctl.canEdit && !ctl.busy
                                text: qsTr("auto.make_default")
                                onClicked: ctl.makeDefault(listCard.localId)
                            }
                            ToolButton {
                                enabled: ctl.canEdit && !ctl.busy
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_sales.delete_price_list")
                                contentItem: MaterialIcon { name: "delete_outline"; size: 20; color: AppColors.destructive }
                                onClicked: ctl.deleteList(listCard.localId)
                            }
                            MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.mutedForeground }
                        }
                    }
                }

                // The open price list's slabs
                ColumnLayout {
                    spacing: 14
                    PricingPanelHeader {
                        Layout.fillWidth: true
                        backButton: true
                        backTooltip: qsTr("ui_sales.back")
                        title: ctl.openListTitle
                        actionLabel: qsTr("auto.add_slab")
                        actionEnabled: ctl.canEdit
                        onBack: ctl.closeList()
                        onAction: if (ctl.canAddSlab()) page.openDialog(slabDialog, { priceListId: ctl.openListId, products: ctl.products })
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 24
                        spacing: 12
                        component Head: Text {
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.smallSize
                            font.weight: Font.Bold
                            font.letterSpacing: 0.2
                            color: AppColors.mutedForeground
                            elide: Text.ElideRight
                        }
                        Head { Layout.fillWidth: true; Layout.preferredWidth: 3; text: qsTr("auto.product") }
                        Head { Layout.fillWidth: true; Layout.preferredWidth: 1; horizontalAlignment: Text.AlignRight; text: qsTr("auto.minimum_quantity") }
                        Head { Layout.fillWidth: true; Layout.preferredWidth: 2; horizontalAlignment: Text.AlignRight; text: qsTr("auto.unit_price_currency") }
                        Item { Layout.preferredWidth: 48 }
                    }
                    PanelBody {
                        objectName: "slabsBody"
                        loading: ctl.slabsLoading
                        error: ctl.slabsError
                        count: ctl.slabs.count
                        skeletonRows: 5
                        emptyText: qsTr("auto.no_slab_found")
                        model: ctl.slabs
                        onRetry: ctl.retry("slabs")
                        delegate: RowCard {
                            id: slabCard
                            required property var localId
                            required property string productName
                            required property string minQtyText
                            required property string unitPriceText
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.preferredWidth: 3; text: slabCard.productName; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; font.pixelSize: AppTheme.labelSize }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.preferredWidth: 1; horizontalAlignment: Text.AlignRight; text: slabCard.minQtyText; color: AppColors.mutedForeground; font.pixelSize: AppTheme.labelSize }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.preferredWidth: 2; horizontalAlignment: Text.AlignRight; text: slabCard.unitPriceText; font.weight: Font.Bold; color: AppColors.foreground; font.pixelSize: AppTheme.labelSize }
                            ToolButton {
                                Layout.preferredWidth: 48
                                enabled: ctl.canEdit && !ctl.busy
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_sales.remove_slab")
                                contentItem: MaterialIcon { name: "close"; size: 20; color: AppColors.destructive }
                                onClicked: ctl.removeSlab(slabCard.localId)
                            }
                        }
                    }
                }

                // Offers
                ColumnLayout {
                    spacing: 14
                    PricingPanelHeader {
                        Layout.fillWidth: true
                        title: qsTr("auto.offers")
                        actionLabel: qsTr("auto.new_offer")
                        actionEnabled: ctl.canEdit
                        onAction: page.openDialog(offerDialog)
                    }
                    PanelBody {
                        objectName: "promotionsBody"
                        loading: ctl.promotionsLoading
                        error: ctl.promotionsError
                        count: ctl.promotions.count
                        emptyText: qsTr("auto.no_offer_found")
                        model: ctl.promotions
                        onRetry: ctl.retry("promotions")
                        delegate: RowCard {
                            id: offerCard
                            required property var localId
                            required property string title
                            required property string detail
                            required property string minimumText
                            required property bool isActive
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: offerCard.title; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; font.pixelSize: AppTheme.labelSize }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: offerCard.detail; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    visible: offerCard.minimumText.length > 0
                                    text: offerCard.minimumText
                                    font.pixelSize: AppTheme.captionSize
                                    color: AppColors.mutedForeground
                                }
                            }
                            Switch {
                                checked: offerCard.isActive
                                enabled: ctl.canEdit && !ctl.busy
                                Material.accent: AppColors.primary
                                onToggled: {
                                    ctl.setPromotionActive(offerCard.localId, checked)
                                    // The row decides: a refused or failed write puts it back.
                                    checked = Qt.binding(() => offerCard.isActive)
                                }
                            }
                            ToolButton {
                                enabled: ctl.canEdit && !ctl.busy
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_sales.delete_offer")
                                contentItem: MaterialIcon { name: "delete_outline"; size: 20; color: AppColors.destructive }
                                onClicked: ctl.deletePromotion(offerCard.localId)
                            }
                        }
                    }
                }

                // Targets
                ColumnLayout {
                    spacing: 14
                    PricingPanelHeader {
                        Layout.fillWidth: true
                        title: qsTr("auto.target")
                        actionLabel: qsTr("auto.set_target")
                        actionEnabled: ctl.canEdit
                        onAction: page.openDialog(targetDialog)
                    }
                    PanelBody {
                        objectName: "targetsBody"
                        loading: ctl.targetsLoading
                        error: ctl.targetsError
                        count: ctl.targets.count
                        emptyText: qsTr("auto.no_target_found")
                        model: ctl.targets
                        onRetry: ctl.retry("targets")
                        delegate: Rectangle {
                            id: targetCard
                            required property var localId
                            required property string title
                            required property string periodMonth
                            required property string amountText
                            required property bool wholeShop
                            required property bool completed
                            required property real fraction
                            required property string achievedText
                            required property string remainingText
                            width: ListView.view ? ListView.view.width - 12 : 400
                            implicitHeight: targetBody.implicitHeight + 24
                            radius: AppRadius.cardR
                            color: AppColors.background
                            border.color: AppColors.border
                            ColumnLayout {
                                id: targetBody
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    MaterialIcon {
                                        name: targetCard.completed ? "flag" : "outlined_flag"
                                        size: 22
                                        color: targetCard.completed ? AppColors.success : AppColors.primary
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: targetCard.title; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; font.pixelSize: AppTheme.labelSize }
                                        Text { textFormat: Text.PlainText; text: targetCard.periodMonth; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                    Text { textFormat: Text.PlainText; text: targetCard.amountText; font.weight: Font.Bold; color: AppColors.foreground; font.pixelSize: AppTheme.labelSize }
                                    ToolButton {
                                        enabled: ctl.canEdit && !ctl.busy
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("ui_sales.delete_target")
                                        contentItem: MaterialIcon { name: "delete_outline"; size: 20; color: AppColors.destructive }
                                        onClicked: ctl.deleteTarget(targetCard.localId)
                                    }
                                }
                                Rectangle {
                                    visible: targetCard.wholeShop
                                    Layout.fillWidth: true
                                    implicitHeight: 8
                                    radius: 4
                                    color: AppColors.secondary
                                    Rectangle {
                                        width: parent.width * targetCard.fraction
                                        height: parent.height
                                        radius: 4
                                        color: targetCard.completed ? AppColors.success : AppColors.primary
                                    }
                                }
                                RowLayout {
                                    visible: targetCard.wholeShop
                                    Layout.fillWidth: true
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: targetCard.achievedText; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: targetCard.completed ? qsTr("auto.target_completed") : targetCard.remainingText
                                        font.pixelSize: AppTheme.smallSize
                                        font.weight: Font.DemiBold
                                        color: targetCard.completed ? AppColors.success : AppColors.mutedForeground
                                    }
                                }
                                Text {
                                    visible: !targetCard.wholeShop
                                    text: qsTr("auto.personal_target_progress_web_only")
                                    font.pixelSize: AppTheme.captionSize
                                    color: AppColors.mutedForeground
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
