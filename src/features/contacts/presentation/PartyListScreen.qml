import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The customers or the suppliers with what each owes or is owed: four summary cards,
// the action bar, the filter bar and a sortable table that builds 50 rows and 50 more
// as it is scrolled near its end. Print, PDF and CSV take every filtered row.
Page {
    id: page
    property string partyType: "customer"
    property string balanceFilter: "all"
    readonly property bool customers: partyType === "customer"
    background: Rectangle { color: AppColors.canvas }
    focus: true

    PartyListController {
        id: ctl
        partyType: page.partyType
        balance: page.balanceFilter
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    // The party's own page with its ledger; the statement is shared from there.
    function openProfile(row) {
        openScreen(customers ? "CustomerProfileScreen" : "SupplierProfileScreen", row.name, row.name,
                   { contact: ctl.contactMap(row.localId) })
    }
    function openStatement(row) {
        openProfile(row)
    }
    // Through the menu's own entry: its permission decides, and the party chosen in
    // advance rides along.
    function receivePayment(localId) {
        const spec = AppMenu.screenFor(customers ? "customers.receive" : "suppliers.pay")
        const props = Object.assign({}, spec.properties || {})
        if (localId !== undefined)
            props.partyId = localId
        if (page.StackView.view && spec.url)
            page.StackView.view.push(spec.url, props)
    }
    function newInvoiceFor(row) {
        ctl.newInvoiceFor(row.localId)
        openScreen("CreateInvoiceScreen", "নতুন বিক্রয়", "New Sale", {})
    }
    function addContact() {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl("AddContactScreen.qml"), { initialType: page.partyType })
    }
    function confirmDelete(row) {
        deleteDialog.row = row
        ctl.pickForDelete(row.localId)
        deleteDialog.open()
    }
    function resetAll() {
        searchBox.text = ""
        ctl.resetFilters()
    }

    Shortcut { sequence: "Ctrl+F"; onActivated: searchBox.forceActiveFocus() }
    Keys.onEscapePressed: { page.resetAll(); page.forceActiveFocus() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        ColumnLayout {
            spacing: 2
            Layout.maximumWidth: 1400
            Text {
                textFormat: Text.PlainText
                text: page.customers ? qsTr("auto.customer_list") : qsTr("auto.supplier_list")
                font.pixelSize: AppTheme.headlineSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                text: page.customers ? qsTr("auto.all_customers_area_due") : qsTr("auto.all_suppliers_area_due")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
        }

        // Summary cards (a Row: Quick Layouts of Qt 6.4 may keep a dead delegate).
        Row {
            id: cards
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            spacing: 12
            Repeater {
                model: {
                    const list = [
                        { label: page.customers ? qsTr("auto.total_customers") : qsTr("auto.total_suppliers"), value: Fmt.count(ctl.partyCount), tone: AppColors.foreground },
                        { label: page.customers ? qsTr("auto.customers_with_due") : qsTr("auto.suppliers_with_due"), value: Fmt.count(ctl.withDueCount), tone: AppColors.destructive },
                        { label: page.customers ? qsTr("auto.total_due") : qsTr("auto.total_payable"), value: Fmt.money(ctl.dueTotal), tone: AppColors.foreground }
                    ]
                    if (ctl.collectionOn)
                        list.push({ label: qsTr("auto.todays_collectible"), value: Fmt.money(ctl.todayTotal), tone: AppColors.success })
                    return list
                }
                delegate: Rectangle {
                    required property var modelData
                    width: (cards.width - cards.spacing * (ctl.collectionOn ? 3 : 2)) / (ctl.collectionOn ? 4 : 3)
                    height: 78
                    radius: AppRadius.cardR
                    color: AppColors.background
                    border.color: AppColors.border
                    Column {
                        x: 16; y: 14
                        width: parent.width - 32
                        spacing: 6
                        Text { textFormat: Text.PlainText; width: parent.width; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; width: parent.width; objectName: "partySummaryValue"; text: ctl.figuresLoading ? "\u2026" : modelData.value; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: modelData.tone; elide: Text.ElideRight }
                    }
                }
            }
        }

        // Action bar
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "importButton"
                visible: ctl.canManage
                flat: true
                text: qsTr("auto.import_delete")
                icon.name: ""
                onClicked: importDialog.open()
            }
            Button {
                flat: true
                text: page.customers ? qsTr("auto.receive_payment") : qsTr("auto.make_payment")
                onClicked: page.receivePayment()
            }
            Button {
                objectName: "newPartyButton"
                highlighted: true
                Material.accent: AppTheme.filledFill
                text: page.customers ? qsTr("auto.new_customer") : qsTr("auto.new_supplier")
                onClicked: page.addContact()
            }
        }

        // Filter bar
        AppCard {
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            padding: 10
            implicitHeight: filters.implicitHeight + 20
            ColumnLayout {
                id: filters
                width: parent.width
                spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    maximumLength: TextLimits.search
                    font.pixelSize: AppTheme.fieldSize
                    id: searchBox
                    Layout.fillWidth: true
                    Layout.minimumWidth: 180
                    Layout.maximumWidth: 280
                    objectName: "partySearch"
                    Layout.preferredWidth: 280
                    placeholderText: qsTr("auto.search_name_phone_address_area")
                    selectByMouse: true
                    onTextEdited: ctl.setSearch(text)
                    rightPadding: text.length > 0 ? 32 : 12
                    ToolButton {
                        visible: searchBox.text.length > 0
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("auto.clear")
                        contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                        onClicked: { searchBox.text = ""; ctl.setSearch("") }
                    }
                }
                PartyAreaFilter {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "areaFilter"
                    visible: ctl.areaOptions.length > 0
                    Layout.preferredWidth: 170
                    controller: ctl
                    area: ctl.area
                    allLabel: qsTr("auto.all_areas")
                    onChosen: (name) => ctl.setArea(name)
                }
                ComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "dayFilter"
                    visible: ctl.collectionOn
                    // As wide as its longest choice ("All collection days"), in either
                    // language: cut, it said nothing.
                    implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                    Layout.minimumWidth: implicitWidth
                    model: [{ value: "", label: qsTr("auto.all_collection_days") }].concat(ctl.dayOptions)
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.collectionDay))
                    onActivated: ctl.setDayFilter(currentValue)
                }
                ComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "tierFilter"
                    visible: ctl.tierOn
                    implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                    Layout.minimumWidth: Math.max(140, implicitWidth)
                    model: [{ value: "", label: qsTr("auto.all_types") }].concat(ctl.tierOptions)
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.tier))
                    onActivated: ctl.setTierFilter(currentValue)
                }
                ComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "balanceFilter"
                    implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                    Layout.minimumWidth: Math.max(140, implicitWidth)
                    model: [{ value: "all", label: qsTr("ui_contacts.all") }, { value: "due", label: qsTr("auto.has_due") },
                            { value: "settled", label: qsTr("auto.settled") }]
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: Math.max(0, indexOfValue(ctl.balance))
                    onActivated: ctl.setBalance(currentValue)
                }
                Button { flat: true; text: qsTr("auto.reset"); onClicked: page.resetAll() }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                Button { flat: true; text: qsTr("auto.print"); onClicked: ctl.print() }
                Button { flat: true; text: "PDF"; Material.foreground: AppColors.destructive; onClicked: ctl.savePdf() }
                Button {
                    flat: true
                    text: qsTr("export.export_csv")
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("export.export_csv_tooltip")
                    onClicked: ctl.exportCsv()
                }
            }
            }
        }

        // Results
        SkeletonList {
            visible: ctl.loading
            rowCount: 8
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
        }
        ErrorRetry {
            visible: !ctl.loading && ctl.loadError.length > 0
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            title: qsTr("auto.list_fetch_failed")
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        EmptyState {
            objectName: "partiesEmpty"
            readonly property bool searching: searchBox.text.trim().length > 0 || ctl.filterOn
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.matchCount === 0
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            icon: searching ? "search_off" : (page.customers ? "people" : "store")
            message: searching ? qsTr("auto.no_results_try_other_search")
                               : (page.customers ? qsTr("auto.no_customers_yet_add_above") : qsTr("auto.no_suppliers_yet_add_above"))
            hasAction: searching
            actionLabel: qsTr("auto.clear_filter")
            onAction: page.resetAll()
        }
        Text {
            textFormat: Text.PlainText
            visible: !ctl.loading && ctl.matchCount > 0
            text: ctl.rows.length >= ctl.matchCount
                  ? I18n.fill(qsTr("auto.count_people"), { count: Fmt.count(ctl.matchCount) })
                  : I18n.fill(qsTr("auto.count_people_of_total"), { shown: Fmt.count(ctl.rows.length), total: Fmt.count(ctl.matchCount) })
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        LedgerTable {
            id: table
            objectName: "partyTable"
            visible: !ctl.loading && ctl.matchCount > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 1400
            minimumWidth: 600
            rowCount: ctl.rows.length
            sortable: true
            sortKey: ctl.sortKey
            sortAscending: ctl.sortAscending
            rowTapEnabled: true
            onSortRequested: (key) => ctl.setSort(key)
            onRowTapped: (row) => page.openProfile(ctl.rows[row])
            columns: {
                const cols = [
                    { label: page.customers ? qsTr("auto.customer") : qsTr("ui_contacts.supplier"), flex: 3, sortKey: "name" },
                    { label: qsTr("ui_contacts.mobile"), flex: 2, sortKey: "phone" },
                    { label: qsTr("auto.area"), flex: 2, sortKey: "area" }
                ]
                if (ctl.collectionOn)
                    cols.push({ label: qsTr("auto.collection_day"), flex: 2, sortKey: "day" })
                cols.push({ label: qsTr("ui_contacts.due"), flex: 2, align: "right", sortKey: "balance" })
                cols.push({ label: "", width: 32, key: "sync" })
                cols.push({ label: qsTr("auto.actions"), width: 78, align: "center", key: "actions" })
                return cols
            }
            rowMenu: (row) => {
                const r = ctl.rows[row]
                const items = [
                    { label: qsTr("auto.view_profile"), action: () => page.openProfile(r) },
                    { label: page.customers ? qsTr("auto.receive_payment") : qsTr("auto.make_payment"), action: () => page.receivePayment(r.localId) }
                ]
                if (page.customers)
                    items.push({ label: qsTr("auto.new_invoice"), action: () => page.newInvoiceFor(r) })
                if (r.phone.length > 0)
                    items.push({ label: "WhatsApp", action: () => ctl.openWhatsApp(r.localId) })
                if (ctl.canManage)
                    items.push({ label: qsTr("auto.delete"), destructive: true, action: () => page.confirmDelete(r) })
                return items
            }
            footer: ctl.rows.length < ctl.matchCount ? growFooter : null
            cellDelegate: Component {
                Loader {
                    readonly property int row: parent ? parent.rowIndex : -1
                    readonly property int column: parent ? parent.columnIndex : -1
                    readonly property var party: row >= 0 && row < ctl.rows.length ? ctl.rows[row] : null
                    readonly property var spec: column >= 0 ? table.columns[column] : null
                    sourceComponent: !party || !spec ? null : spec.key === "actions" ? actionCell : spec.key === "sync" ? syncCell : textCell
                }
            }
            Connections {
                target: table.body
                function onContentYChanged() {
                    const b = table.body
                    if (b.contentY >= b.contentHeight - b.height - 400)
                        ctl.grow()
                }
            }
        }
    }

    Component {
        id: growFooter
        Item {
            id: more
            width: parent ? parent.width : 0
            height: 56
            // The next rows are built as the list nears its end; below the view the
            // spinner would only keep the window redrawing for nothing.
            BusyIndicator {
                objectName: "moreRowsSpinner"
                anchors.centerIn: parent
                width: 24
                height: 24
                // The mark's top in the table's content: the table holds its footer in a
                // holder placed under the last row.
                running: {
                    const holder = more.parent && more.parent !== table.body.contentItem ? more.parent.y : 0
                    return holder + more.y < table.body.contentY + table.body.height
                }
            }
        }
    }
    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var item: parent ? parent.party : null
            readonly property var spec: parent ? parent.spec : null
            readonly property string key: spec ? spec.sortKey : ""
            width: parent ? parent.width : 0
            elide: Text.ElideRight
            horizontalAlignment: key === "balance" ? Text.AlignRight : Text.AlignLeft
            font.pixelSize: AppTheme.bodySize
            font.weight: key === "name" ? Font.DemiBold : key === "balance" ? Font.Bold : Font.Normal
            color: key === "balance" && item && item.dueWarn ? AppColors.destructive : AppColors.foreground
            text: !item ? "" : key === "name" ? item.name : key === "phone" ? (item.phone || "\u2014")
                : key === "area" ? (item.area || "\u2014") : key === "day" ? (item.day || "\u2014")
                : key === "balance" ? Fmt.moneyAbs(item.due) : ""
        }
    }
    Component {
        id: syncCell
        MaterialIcon {
            readonly property var item: parent ? parent.party : null
            visible: !!item && !item.synced
            name: "cloud_upload"
            size: 16
            color: AppColors.mutedForeground
        }
    }
    Component {
        id: actionCell
        ToolButton {
            id: dots
            objectName: "partyActions"
            readonly property var item: parent ? parent.party : null
            ToolTip.visible: hovered
            ToolTip.text: qsTr("auto.actions")
            contentItem: MaterialIcon { name: "more_vert"; size: 18; color: AppColors.mutedForeground }
            // The menu acts on the contact its row showed when it opened: a list read
            // again meanwhile (a sync, a new sort) may put another contact on this row.
            onClicked: {
                rowActions.party = dots.item
                rowActions.popup()
            }
            Menu {
                id: rowActions
                objectName: "partyActionsMenu"
                property var party: null
                font.pixelSize: AppTheme.fieldSize
                MenuItem { text: qsTr("auto.view_profile"); onTriggered: page.openProfile(rowActions.party) }
                MenuItem {
                    text: page.customers ? qsTr("auto.receive_payment") : qsTr("auto.make_payment")
                    onTriggered: page.receivePayment(rowActions.party.localId)
                }
                MenuItem {
                    visible: page.customers
                    height: visible ? implicitHeight : 0
                    text: qsTr("auto.new_invoice")
                    onTriggered: page.newInvoiceFor(rowActions.party)
                }
                MenuItem { text: qsTr("auto.print_statement"); onTriggered: page.openStatement(rowActions.party) }
                MenuItem {
                    visible: !!rowActions.party && rowActions.party.phone.length > 0
                    height: visible ? implicitHeight : 0
                    text: "WhatsApp"
                    Material.foreground: "#25D366"
                    onTriggered: ctl.openWhatsApp(rowActions.party.localId)
                }
                MenuItem {
                    visible: ctl.canManage
                    height: visible ? implicitHeight : 0
                    text: qsTr("ui_contacts.delete")
                    Material.foreground: AppColors.destructive
                    onTriggered: page.confirmDelete(rowActions.party)
                }
            }
        }
    }

    AppDialog {
        id: deleteDialog
        objectName: "partyDeleteDialog"
        property var row: null
        contentItem: ColumnLayout {
            spacing: 16
            implicitWidth: 420
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.confirm"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                wrapMode: Text.WordWrap
                color: AppColors.foreground
                text: I18n.fill(qsTr("auto.delete_party_confirm"), { name: deleteDialog.row ? deleteDialog.row.name : "" })
            }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("ui_contacts.cancel"); onClicked: deleteDialog.closeWith(false) }
                Button {
                    objectName: "confirmDeleteButton"
                    flat: true
                    text: qsTr("ui_contacts.delete")
                    Material.foreground: AppColors.destructive
                    onClicked: { ctl.deleteContact(deleteDialog.row.localId); deleteDialog.closeWith(true) }
                }
            }
        }
    }
    ContactImportDialog {
        id: importDialog
        partyType: page.partyType
    }
    SnackBarHost { id: snack }
}
