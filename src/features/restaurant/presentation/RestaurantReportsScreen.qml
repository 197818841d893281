import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The restaurant's reports for a range of days: the sales (totals, order types, the most
// sold dishes, the days) and the waiters' sales, as the server computes them. Nothing is
// kept on this device.
Page {
    id: page
    objectName: "restaurantReportsScreen"
    background: Rectangle { color: AppColors.canvas }

    RestaurantReportsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function showTab(index) { tabs.currentIndex = index }
    function choosePreset(key) { ctl.setPreset(key) }
    function openCustomRange() {
        rangeDialog.first = ctl.from
        rangeDialog.last = ctl.to
        rangeDialog.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("restaurant_admin.reports_title"); elide: Text.ElideRight; font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            TabBar {
                id: tabs
                objectName: "reportTabs"
                Layout.preferredWidth: Math.min(360, page.width / 2)
                Material.background: "transparent"
                // The chosen tab's label is the brand blue on the page: the window's accent is
                // the filled buttons' fill, deeper in the dark set than reads on the dark card.
                Material.accent: AppColors.primary
                TabButton { text: qsTr("restaurant_admin.sales"); font.pixelSize: AppTheme.bodySize }
                TabButton { objectName: "waitersTab"; text: qsTr("restaurant_admin.waiters"); font.pixelSize: AppTheme.bodySize }
            }
            ToolButton {
                objectName: "reportsRefresh"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.refresh")
                contentItem: MaterialIcon { name: "refresh"; size: 22; color: AppColors.foreground }
                onClicked: ctl.refresh()
            }
        }
    }

    // A label over a muted line, with an amount on the right.
    component ReportRow: RowLayout {
        property string label: ""
        property string detail: ""
        property string amount: ""
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: label; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.Medium; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: detail; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        }
        Text { textFormat: Text.PlainText; text: amount; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
    }
    component MutedNote: AppCard {
        id: mutedNote
        property string text: ""
        Layout.fillWidth: true
        implicitHeight: note.implicitHeight + 2 * padding
        Text { textFormat: Text.PlainText; id: note; width: parent.width; text: mutedNote.text; wrapMode: Text.Wrap; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1000
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 0

            Flickable {
                objectName: "rangeBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                contentWidth: rangeRow.implicitWidth + 32
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row {
                    id: rangeRow
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Repeater {
                        model: [
                            { key: "today", label: qsTr("restaurant_admin.today") },
                            { key: "week", label: qsTr("restaurant_admin.seven_days") },
                            { key: "month", label: qsTr("restaurant_admin.this_month") }
                        ]
                        Button {
                            required property var modelData
                            objectName: "preset_" + modelData.key
                            checkable: true
                            checked: ctl.preset === modelData.key
                            text: modelData.label
                            font.pixelSize: AppTheme.bodySize
                            onClicked: { ctl.setPreset(modelData.key); checked = Qt.binding(() => ctl.preset === modelData.key) }
                        }
                    }
                    Button {
                        objectName: "preset_custom"
                        checkable: true
                        checked: ctl.preset === "custom"
                        icon.source: ""
                        font.pixelSize: AppTheme.bodySize
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "date_range"; size: 18; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: qsTr("restaurant_admin.custom_range"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                        }
                        // Opens the picker again even when already chosen; a cancel keeps all.
                        onClicked: { checked = Qt.binding(() => ctl.preset === "custom"); page.openCustomRange() }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "rangeText"
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        text: Fmt.date(ctl.from) + " \u2014 " + Fmt.date(ctl.to)
                        font.pixelSize: AppTheme.captionSize
                        color: AppColors.mutedForeground
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: AppColors.border }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: tabs.currentIndex

                // The sales tab.
                Item {
                    SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 8; visible: ctl.salesLoading }
                    ErrorRetry {
                        objectName: "salesError"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, 480)
                        visible: !ctl.salesLoading && ctl.salesError.length > 0
                        icon: "cloud_off"
                        detail: ctl.salesError
                        onRetry: ctl.retrySales()
                    }
                    EmptyState {
                        anchors.centerIn: parent
                        visible: !ctl.salesLoading && ctl.salesError.length === 0 && ctl.salesEmpty
                        icon: "receipt_long"
                        message: qsTr("restaurant_admin.no_bills_in_range")
                    }
                    Flickable {
                        id: salesFlick
                        objectName: "salesList"
                        anchors.fill: parent
                        visible: !ctl.salesLoading && ctl.salesError.length === 0 && !ctl.salesEmpty
                        contentHeight: salesColumn.implicitHeight + 32
                        clip: true
                        ScrollBar.vertical: DesktopScrollBar {}
                        ColumnLayout {
                            id: salesColumn
                            x: 16; y: 16
                            width: salesFlick.width - 32
                            spacing: 12
                            AppCard {
                                Layout.fillWidth: true
                                padding: 18
                                implicitHeight: totalColumn.implicitHeight + 36
                                ColumnLayout {
                                    id: totalColumn
                                    width: parent.width
                                    spacing: 4
                                    Text { text: qsTr("restaurant_admin.total_sales"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; objectName: "salesTotal"; text: Fmt.money(ctl.sales.salesTotal || 0); font.pixelSize: AppTheme.titleSize * 1.4; font.bold: true; color: AppColors.foreground }
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 12
                                StatTile { Layout.fillWidth: true; label: qsTr("restaurant_admin.order_count"); value: Fmt.count(ctl.sales.orderCount || 0); tone: AppColors.primary }
                                StatTile { Layout.fillWidth: true; label: qsTr("restaurant_admin.average_bill"); value: Fmt.money(ctl.sales.avgOrder || 0); tone: AppColors.success }
                            }
                            SectionHeader { Layout.fillWidth: true; title: qsTr("restaurant_admin.by_type") }
                            AppCard {
                                Layout.fillWidth: true
                                visible: (ctl.sales.byType || []).length > 0
                                implicitHeight: typeColumn.implicitHeight + 2 * padding
                                ColumnLayout {
                                    id: typeColumn
                                    width: parent.width
                                    spacing: 10
                                    LayoutRepeater {
                                        model: ctl.sales.byType || []
                                        ReportRow {
                                            required property var modelData
                                            label: modelData.label
                                            detail: I18n.fill(qsTr("restaurant_admin.orders_count"), { count: Fmt.count(modelData.count) })
                                            amount: Fmt.money(modelData.total)
                                        }
                                    }
                                }
                            }
                            MutedNote { visible: (ctl.sales.byType || []).length === 0; text: qsTr("restaurant_admin.no_breakdown") }
                            SectionHeader { Layout.fillWidth: true; title: qsTr("restaurant_admin.popular_dishes") }
                            AppCard {
                                Layout.fillWidth: true
                                visible: (ctl.sales.topItems || []).length > 0
                                implicitHeight: itemColumn.implicitHeight + 2 * padding
                                ColumnLayout {
                                    id: itemColumn
                                    width: parent.width
                                    spacing: 10
                                    LayoutRepeater {
                                        model: ctl.sales.topItems || []
                                        ReportRow {
                                            required property var modelData
                                            label: modelData.label
                                            detail: I18n.fill(qsTr("restaurant_admin.qty_count"), { qty: Fmt.qty(modelData.qty) })
                                            amount: Fmt.money(modelData.total)
                                        }
                                    }
                                }
                            }
                            MutedNote { visible: (ctl.sales.topItems || []).length === 0; text: qsTr("restaurant_admin.no_items") }
                            SectionHeader { Layout.fillWidth: true; visible: ctl.sales.showDaily === true; title: qsTr("restaurant_admin.daily") }
                            AppCard {
                                objectName: "dailyCard"
                                Layout.fillWidth: true
                                visible: ctl.sales.showDaily === true
                                implicitHeight: dayColumn.implicitHeight + 2 * padding
                                ColumnLayout {
                                    id: dayColumn
                                    width: parent.width
                                    spacing: 10
                                    LayoutRepeater {
                                        model: ctl.sales.showDaily ? ctl.sales.byDay : []
                                        ReportRow {
                                            required property var modelData
                                            label: modelData.label
                                            detail: I18n.fill(qsTr("restaurant_admin.orders_count"), { count: Fmt.count(modelData.count) })
                                            amount: Fmt.money(modelData.total)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                // The waiters' tab.
                Item {
                    SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 8; visible: ctl.waitersLoading }
                    ErrorRetry {
                        objectName: "waitersError"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 32, 480)
                        visible: !ctl.waitersLoading && ctl.waitersError.length > 0
                        icon: "cloud_off"
                        detail: ctl.waitersError
                        onRetry: ctl.retryWaiters()
                    }
                    EmptyState {
                        anchors.centerIn: parent
                        visible: !ctl.waitersLoading && ctl.waitersError.length === 0 && ctl.waiters.length === 0
                        icon: "badge"
                        message: qsTr("restaurant_admin.waiters_empty")
                    }
                    ListView {
                        id: waiterList
                        objectName: "waiterList"
                        anchors.fill: parent
                        anchors.margins: 16
                        visible: !ctl.waitersLoading && ctl.waitersError.length === 0 && ctl.waiters.length > 0
                        clip: true
                        spacing: 8
                        model: ctl.waiters
                        ScrollBar.vertical: DesktopScrollBar {}
                        header: Item {
                            width: waiterList.width
                            height: summary.implicitHeight + 8
                            AppCard {
                                id: summary
                                width: parent.width
                                padding: 18
                                implicitHeight: summaryColumn.implicitHeight + 36
                                ColumnLayout {
                                    id: summaryColumn
                                    width: parent.width
                                    spacing: 4
                                    Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("restaurant_admin.waiters_total"), { count: Fmt.count(ctl.waiters.length) }); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; text: Fmt.money(ctl.waitersTotal); font.pixelSize: AppTheme.titleSize * 1.4; font.bold: true; color: AppColors.foreground }
                                }
                            }
                        }
                        delegate: AppCard {
                            required property var modelData
                            width: waiterList.width
                            implicitHeight: waiterColumn.implicitHeight + 2 * padding
                            ColumnLayout {
                                id: waiterColumn
                                width: parent.width
                                spacing: 8
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    Rectangle {
                                        Layout.preferredWidth: 32
                                        Layout.preferredHeight: 32
                                        radius: 16
                                        color: Qt.alpha(AppColors.primary, 0.12)
                                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: modelData.number; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.primary }
                                    }
                                    ReportRow {
                                        label: modelData.name
                                        detail: I18n.fill(qsTr("restaurant_admin.orders_count"), { count: Fmt.count(modelData.orderCount) })
                                        amount: Fmt.money(modelData.totalSales)
                                    }
                                }
                                ProgressBar {
                                    objectName: "waiterShare"
                                    Layout.fillWidth: true
                                    from: 0; to: 1
                                    value: modelData.share
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: rangeDialog
        objectName: "rangeDialog"
        property date first: Fmt.today()
        property date last: Fmt.today()
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("restaurant_admin.pick_range")
        RangeButtons {
            from: rangeDialog.first
            to: rangeDialog.last
            latestFrom: Fmt.today()
            latestTo: Fmt.today()
            onRangePicked: (a, b) => { rangeDialog.first = a; rangeDialog.last = b }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; onClicked: rangeDialog.close() }
            Button {
                objectName: "applyRange"
                text: qsTr("restaurant_admin.apply")
                highlighted: true
                onClicked: { rangeDialog.close(); ctl.setCustomRange(rangeDialog.first, rangeDialog.last) }
            }
        }
    }

    SnackBarHost { id: snack }
}
