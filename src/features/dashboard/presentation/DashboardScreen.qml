import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Brovan

// The shell's home: starts the signed-in user's background work after its first
// frame, and shows the business at a glance: greeting, quick actions, key figures
// (the server's where it has them, else the local ones), today's tasks, summaries,
// the six-month trend, the latest invoices and transactions.
Page {
    id: page
    objectName: "dashboardScreen"
    background: Rectangle { color: AppColors.canvas }

    DashboardController {
        id: ctl
        objectName: "dashboardController"
    }
    SyncStatusController {
        id: sync
        objectName: "dashboardSyncStatus"
    }

    readonly property var stats: ctl.stats
    readonly property var kpi: ctl.hasKpi ? ctl.kpi : null
    readonly property int pending: sync.pendingCount

    function open(type, props) {
        const spec = AppMenu.resolveType(type, "", "", props || {})
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }
    function openPlaceholder(type, titleBn, titleEn) {
        const spec = AppMenu.resolveType(type, titleBn, titleEn, {})
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function money(v) { return Fmt.moneyWhole(v === undefined || v === null ? 0 : v) }
    function toneColor(tone) {
        return tone === "destructive" ? AppColors.destructive : tone === "gold" ? AppColors.goldText : AppColors.warning
    }

    // After the first frame: the start-up never holds the first picture back.
    Component.onCompleted: Qt.callLater(ctl.startUp)

    header: ToolBar {
        objectName: "dashboardAppBar"
        height: 48
        Material.elevation: 0
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Item { Layout.fillWidth: true }
            RefreshAction {
                objectName: "dashboardRefresh"
                running: ctl.refreshing
                refresh: function() { ctl.refreshAll() }
            }
            ToolButton {
                objectName: "notificationsBell"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.notifications")
                contentItem: Item {
                    implicitWidth: 28
                    implicitHeight: 28
                    MaterialIcon { anchors.centerIn: parent; name: "notifications_none"; size: 28 }
                    Rectangle {
                        objectName: "lowStockDot"
                        visible: ctl.statsReady && (page.stats.lowStockCount || 0) > 0
                        width: 8; height: 8; radius: 4
                        color: AppColors.warning
                        anchors.right: parent.right
                        anchors.top: parent.top
                    }
                }
                onClicked: page.open("NotificationsScreen")
            }
            ToolButton {
                objectName: "syncBadgeButton"
                ToolTip.visible: hovered
                ToolTip.text: page.pending === 0 ? qsTr("dashboard.all_data_synced")
                                                 : page.pending + qsTr("dashboard.changes_pending_sync")
                contentItem: Item {
                    implicitWidth: 28
                    implicitHeight: 28
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: page.pending === 0 ? "cloud_done" : "cloud_sync"
                        size: 28
                        color: page.pending === 0 ? AppColors.success : AppColors.warning
                    }
                    Rectangle {
                        objectName: "syncBadge"
                        visible: page.pending > 0
                        width: Math.max(16, String(page.pending).length * 7 + 6); height: 16; radius: 8
                        color: AppColors.warning
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.rightMargin: -6
                        anchors.topMargin: -4
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: page.pending
                            color: "white"
                            font.bold: true
                            font.pixelSize: AppTheme.captionSize
                        }
                    }
                }
                onClicked: page.open("SyncStatusScreen")
            }
            Item { Layout.preferredWidth: 8 }
        }
    }

    SkeletonList {
        anchors.fill: parent
        anchors.margins: 28
        rowCount: 6
        visible: !ctl.statsReady && ctl.statsError === ""
    }
    ErrorRetry {
        anchors.centerIn: parent
        visible: ctl.statsError !== ""
        title: ctl.statsError
        icon: "cloud_off"
        onRetry: ctl.retry()
    }

    Flickable {
        id: scroller
        objectName: "dashboardPage"
        anchors.fill: parent
        visible: ctl.statsReady && ctl.statsError === ""
        contentHeight: column.implicitHeight + 20 + 96
        clip: true
        boundsBehavior: Flickable.DragOverBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(28, (scroller.width - 1600) / 2)
            y: 20
            width: Math.min(1600, scroller.width - 56)
            spacing: 16

            // 1. Greeting
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 0
                RowLayout {
                    width: parent.width
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            objectName: "greeting"
                            text: qsTr(ctl.greetingKey)
                            font.pixelSize: AppTheme.headlineSmallSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            text: ctl.userName !== "" ? ctl.userName : qsTr("auto.todays_summary")
                            color: AppColors.mutedForeground
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                    Rectangle {
                        radius: 10
                        color: AppColors.card
                        border.color: AppColors.border
                        implicitWidth: dateRow.implicitWidth + 20
                        implicitHeight: dateRow.implicitHeight + 12
                        RowLayout {
                            id: dateRow
                            anchors.centerIn: parent
                            MaterialIcon { name: "calendar_today"; size: 16; color: AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; text: Fmt.dateShort(Fmt.today()); color: AppColors.foreground; font.pixelSize: AppTheme.smallSize }
                        }
                    }
                }
            }

            // 2. Quick actions, 3 : 2 : 2 : 2
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 40
                RowLayout {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: [
                            { key: "dashboard.qa_new_sale", icon: "add_shopping_cart", primary: true, share: 3, type: "CreateInvoiceScreen", props: {} },
                            { key: "dashboard.qa_receive", icon: "south_west", primary: false, share: 2, type: "ReceivePaymentScreen", props: {} },
                            { key: "dashboard.qa_expense", icon: "receipt", primary: false, share: 2, type: "CreateExpenseScreen", props: {} },
                            { key: "auto.new_customer", icon: "person_add", primary: false, share: 2, type: "AddContactScreen", props: { initialType: "customer" } }
                        ]
                        delegate: DashboardPressableCard {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: modelData.share
                            implicitHeight: 52
                            fill: modelData.primary ? AppColors.primary : AppColors.secondaryAction
                            edge: "transparent"
                            onTapped: page.open(modelData.type, modelData.props)
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 32; implicitHeight: 32; radius: 8
                                    color: Qt.rgba(1, 1, 1, 0.18)
                                    MaterialIcon { anchors.centerIn: parent; name: modelData.icon; size: 20; color: "white" }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: qsTr(modelData.key)
                                    color: "white"
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: modelData.primary ? Font.Bold : Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }

            // 3. Key figures
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 60
                ColumnLayout {
                    width: parent.width
                    spacing: 16
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        DashboardStatCard {
                            objectName: "receivableCard"
                            label: qsTr("dashboard.receivable_customers")
                            amount: page.kpi ? page.kpi.receivable : (page.stats.receivable || 0)
                            loading: !page.kpi && ctl.figuresLoading
                            // The count is the file's own: it waits for the file's figures even when the
                            // server's amount is in.
                            chip: ctl.figuresLoading ? "" : I18n.fill(qsTr("auto.people_count"), { count: Fmt.count(page.stats.customerCount || 0) })
                            icon: "south_west"
                            onTapped: page.open("PartyListScreen", { partyType: "customer", balanceFilter: "due" })
                        }
                        DashboardStatCard {
                            objectName: "payableCard"
                            label: qsTr("dashboard.payable_suppliers")
                            amount: page.kpi ? page.kpi.payable : (page.stats.payable || 0)
                            loading: !page.kpi && ctl.figuresLoading
                            // The count is the file's own: it waits for the file's figures even when the
                            // server's amount is in.
                            chip: ctl.figuresLoading ? "" : I18n.fill(qsTr("auto.people_count"), { count: Fmt.count(page.stats.supplierCount || 0) })
                            icon: "north_east"
                            onTapped: page.open("PartyListScreen", { partyType: "supplier", balanceFilter: "due" })
                        }
                        DashboardStatCard {
                            label: qsTr("auto.total_products")
                            valueText: Fmt.count(page.stats.productCount || 0)
                            loading: ctl.figuresLoading
                            icon: "inventory_2"
                            accent: AppColors.primary
                            onTapped: page.open("ProductListScreen")
                        }
                        DashboardStatCard {
                            label: qsTr("auto.stock_value")
                            valueText: page.money(page.stats.stockValue)
                            loading: ctl.figuresLoading
                            icon: "account_balance_wallet"
                            accent: AppColors.success
                            onTapped: page.open("ProductListScreen")
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        // The balance hero: cash, bank and their total, server figures only.
                        DashboardPressableCard {
                            objectName: "balanceHero"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 5
                            implicitHeight: 190
                            onTapped: page.open("BankingHubScreen")
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 10
                                RowLayout {
                                    MaterialIcon { name: "account_balance_wallet"; size: 20; color: AppColors.inkNavy }
                                    Text { Layout.fillWidth: true; text: qsTr("dashboard.total_balance"); color: AppColors.foreground; font.bold: true; font.pixelSize: AppTheme.bodySize }
                                    MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.mutedForeground }
                                }
                                LayoutRepeater {
                                    model: [
                                        { key: "dashboard.cash", value: page.kpi ? page.kpi.cash : null, dot: AppColors.primary, strong: false },
                                        { key: "dashboard.bank", value: page.kpi ? page.kpi.bank : null, dot: AppColors.success, strong: false },
                                        { key: "dashboard.total_balance", value: page.kpi ? page.kpi.cash + page.kpi.bank : null, dot: AppColors.inkNavy, strong: true }
                                    ]
                                    delegate: RowLayout {
                                        required property var modelData
                                        Layout.fillWidth: true
                                        Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: modelData.dot }
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.fillWidth: true
                                            text: qsTr(modelData.key)
                                            color: modelData.strong ? AppColors.foreground : AppColors.mutedForeground
                                            font.weight: modelData.strong ? Font.DemiBold : Font.Normal
                                            font.pixelSize: AppTheme.bodySize
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: modelData.value === null ? "—" : page.money(modelData.value)
                                            color: modelData.value !== null && modelData.value < 0 ? AppColors.destructive : AppColors.foreground
                                            font.bold: true
                                            font.pixelSize: modelData.strong ? AppTheme.titleSize : AppTheme.bodySize
                                        }
                                    }
                                }
                            }
                        }
                        // Today's pulse: the server's sales and collection when it has them.
                        Rectangle {
                            objectName: "todayPanel"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 4
                            implicitHeight: 190
                            radius: 14
                            color: AppColors.card
                            border.color: AppColors.border
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 8
                                RowLayout {
                                    MaterialIcon { name: "bolt"; size: 20; color: AppColors.warning }
                                    Text { text: qsTr("auto.todays_summary"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                }
                                LayoutRepeater {
                                    model: [
                                        { key: "auto.today_sales", dot: AppColors.primary, value: page.kpi ? page.kpi.todaySales : ctl.pulse.sales, awaited: !page.kpi && ctl.figuresLoading },
                                        { key: "auto.today_collected", dot: AppColors.success, value: page.kpi ? page.kpi.todayCollection : ctl.pulse.collected, awaited: !page.kpi && ctl.figuresLoading },
                                        { key: "auto.today_expense", dot: AppColors.destructive, value: ctl.pulse.expense, awaited: ctl.figuresLoading }
                                    ]
                                    delegate: ColumnLayout {
                                        required property var modelData
                                        required property int index
                                        Layout.fillWidth: true
                                        spacing: 6
                                        Rectangle { visible: index > 0; Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                                        RowLayout {
                                            Layout.fillWidth: true
                                            Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: modelData.dot }
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: qsTr(modelData.key); color: AppColors.mutedForeground; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                                            SkeletonBox { visible: modelData.awaited; Layout.preferredWidth: 60; Layout.preferredHeight: 14 }
                                            Text { textFormat: Text.PlainText; visible: !modelData.awaited; text: page.money(modelData.value); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // 4. Today's tasks
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 150
                ColumnLayout {
                    objectName: "todayTasks"
                    width: parent.width
                    spacing: 10
                    LayoutRepeater {
                        model: ctl.tasks
                        delegate: DashboardPressableCard {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 48
                            fill: page.tint(page.toneColor(modelData.tone), AppColors.isDark ? 0.22 : 0.10)
                            edge: page.tint(page.toneColor(modelData.tone), 0.4)
                            onTapped: modelData.screen === "LeaveScreen"
                                      ? page.openPlaceholder("LeaveScreen", "ছুটির আবেদন", "Leave requests")
                                      : page.open(modelData.screen, modelData.props)
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 14
                                anchors.rightMargin: 10
                                MaterialIcon { name: modelData.icon; size: 20; color: page.toneColor(modelData.tone) }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: modelData.text
                                    elide: Text.ElideRight
                                    font.weight: Font.DemiBold
                                    color: modelData.tone === "gold" ? AppColors.goldText : AppColors.foreground
                                    font.pixelSize: AppTheme.bodySize
                                }
                                MaterialIcon { name: "chevron_right"; size: 20; color: page.toneColor(modelData.tone) }
                            }
                        }
                    }
                }
            }

            // 5. Summary panels
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 160
                RowLayout {
                    width: parent.width
                    spacing: 16
                    DashboardLedgerPanel {
                        objectName: "profitLossPanel"
                        visible: page.kpi !== null
                        title: qsTr("auto.profit_loss_current")
                        lines: page.kpi === null ? [] : [
                            { label: qsTr("auto.revenue_label"), amount: page.kpi.revenue, tone: AppColors.success },
                            { label: qsTr("auto.expenses_label"), amount: page.kpi.expenses, tone: AppColors.destructive },
                            { label: qsTr("auto.net_profit"), amount: page.kpi.netProfit, tone: page.kpi.netProfit >= 0 ? AppColors.success : AppColors.destructive, bold: true }
                        ]
                    }
                    DashboardLedgerPanel {
                        title: qsTr("auto.todays_summary")
                        loading: ctl.figuresLoading
                        lines: [
                            { label: qsTr("auto.sales_label"), amount: page.stats.todaySales || 0, tone: AppColors.success },
                            { label: qsTr("auto.purchase_label"), amount: page.stats.todayPurchases || 0, tone: AppColors.warning },
                            { label: qsTr("auto.sales_minus_purchase_estimate"), amount: (page.stats.todaySales || 0) - (page.stats.todayPurchases || 0), tone: AppColors.primary, bold: true }
                        ]
                    }
                    DashboardLedgerPanel {
                        title: qsTr("auto.this_months_summary")
                        loading: ctl.figuresLoading
                        lines: [
                            { label: qsTr("auto.sales_label"), amount: page.stats.monthSales || 0, tone: AppColors.success },
                            { label: qsTr("auto.purchase_label"), amount: page.stats.monthPurchases || 0, tone: AppColors.warning },
                            { label: qsTr("auto.sales_minus_purchase_estimate"), amount: (page.stats.monthSales || 0) - (page.stats.monthPurchases || 0), tone: AppColors.primary, bold: true }
                        ]
                    }
                }
            }

            // 6. Trend and recent invoices (server figures only)
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 165
                visible: page.kpi !== null && (page.kpi.trend.length > 0 || page.kpi.recentInvoices.length > 0)
                RowLayout {
                    width: parent.width
                    spacing: 16
                    Rectangle {
                        objectName: "trendPanel"
                        visible: page.kpi !== null && page.kpi.trend.length > 0
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: trendColumn.implicitHeight + 32
                        radius: 14
                        color: AppColors.card
                        border.color: AppColors.border
                        ColumnLayout {
                            id: trendColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 8
                            DashboardSectionLabel { text: qsTr("auto.six_month_trend") }
                            DashboardTrendChart {
                                Layout.fillWidth: true
                                implicitHeight: 210
                                months: page.kpi ? page.kpi.trend : []
                            }
                            RowLayout {
                                Layout.alignment: Qt.AlignHCenter
                                spacing: 16
                                Repeater {
                                    model: [{ key: "auto.revenue", c: AppColors.primary }, { key: "auto.expenses_label", c: AppColors.destructive }]
                                    delegate: RowLayout {
                                        required property var modelData
                                        Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: modelData.c }
                                        Text { textFormat: Text.PlainText; text: qsTr(modelData.key); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                    }
                                }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "recentInvoicesPanel"
                        visible: page.kpi !== null && page.kpi.recentInvoices.length > 0
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        implicitHeight: invoicesColumn.implicitHeight + 32
                        radius: 14
                        color: AppColors.card
                        border.color: AppColors.border
                        ColumnLayout {
                            id: invoicesColumn
                            anchors.fill: parent
                            anchors.margins: 16
                            spacing: 6
                            DashboardSectionLabel { text: qsTr("auto.recent_invoices") }
                            LayoutRepeater {
                                model: page.kpi ? page.kpi.recentInvoices : []
                                delegate: ColumnLayout {
                                    required property var modelData
                                    required property int index
                                    Layout.fillWidth: true
                                    Rectangle { visible: index > 0; Layout.fillWidth: true; Layout.leftMargin: 16; implicitHeight: 1; color: AppColors.border }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            Text { textFormat: Text.PlainText; text: modelData.invoiceNumber; font.weight: Font.DemiBold; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.contactLabel || modelData.contactName; color: AppColors.mutedForeground; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize }
                                        }
                                        ColumnLayout {
                                            spacing: 2
                                            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: Fmt.money(modelData.totalAmount); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                            Rectangle {
                                                Layout.alignment: Qt.AlignRight
                                                readonly property color tone: modelData.status === "voided" ? AppColors.mutedForeground
                                                                             : modelData.status === "draft" ? AppColors.warning : AppColors.success
                                                implicitWidth: pill.implicitWidth + 12
                                                implicitHeight: pill.implicitHeight + 4
                                                radius: height / 2
                                                color: page.tint(tone, 0.15)
                                                Text { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: modelData.statusLabel || modelData.status; color: parent.tone; font.pixelSize: AppTheme.captionSize }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // 7. Recent transactions (local)
            DashboardFadeSlideIn {
                Layout.fillWidth: true
                delay: 180
                visible: ctl.recentTx.length > 0
                ColumnLayout {
                    objectName: "recentTransactions"
                    width: parent.width
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        DashboardSectionLabel { Layout.fillWidth: true; text: qsTr("auto.recent_transactions") }
                        Button {
                            flat: true
                            text: qsTr("auto.view_all")
                            onClicked: page.openPlaceholder("DayBookScreen", "দৈনিক খাতা", "Day book")
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: txColumn.implicitHeight + 8
                        radius: 14
                        color: AppColors.card
                        border.color: AppColors.border
                        ColumnLayout {
                            id: txColumn
                            anchors.fill: parent
                            anchors.margins: 4
                            spacing: 0
                            LayoutRepeater {
                                model: ctl.recentTx
                                delegate: ColumnLayout {
                                    required property var modelData
                                    required property int index
                                    readonly property color tone: modelData.kind === "sale" ? AppColors.primary
                                                                  : modelData.kind === "receive" ? AppColors.success : AppColors.destructive
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Rectangle { visible: index > 0; Layout.fillWidth: true; Layout.leftMargin: 56; implicitHeight: 1; color: AppColors.border }
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.margins: 8
                                        spacing: 12
                                        Rectangle {
                                            implicitWidth: 36; implicitHeight: 36; radius: 18
                                            color: page.tint(parent.parent.tone, 0.12)
                                            MaterialIcon {
                                                anchors.centerIn: parent
                                                name: modelData.kind === "sale" ? "receipt_long" : modelData.kind === "receive" ? "south_west" : "north_east"
                                                size: 18
                                                color: parent.parent.parent.tone
                                            }
                                        }
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.title; elide: Text.ElideRight; font.weight: Font.DemiBold; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                            Text { textFormat: Text.PlainText; text: ctl.relativeDay(modelData.date); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: (modelData.kind === "expense" ? "\u2212" : "+") + Fmt.moneyWhole(modelData.amount)
                                            font.bold: true
                                            color: parent.parent.tone
                                            font.pixelSize: AppTheme.bodySize
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The voice assistant: the overlay asks the consent its next command needs first.
    VoiceAgentOverlay { id: voiceOverlay }
    RoundButton {
        objectName: "voiceButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: 60
        height: 60
        Material.background: AppTheme.filledFill
        Material.elevation: 4
        contentItem: MaterialIcon { name: "graphic_eq"; size: 32; color: "white" }
        onClicked: voiceOverlay.show()
    }
}
