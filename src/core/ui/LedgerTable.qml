import QtQuick
import QtQuick.Controls
import Brovan

// The dense desktop table of list, ledger and report screens. It owns no data: the
// screen gives `columns` (objects {label, header (a Component, in place of the label),
// flex, width, align: "left"|"center"|"right", sortKey}), `rowCount` and either
// `cellText(row, column)` or a `cellDelegate`
// (a Component given `rowIndex` and `columnIndex`). With a bounded height the body is
// a screenful of rows that take other rows as it scrolls, so thousands of rows cost no
// more than a screenful; with `boundedHeight: false` every row is laid out and the page
// scrolls. The table never reorders rows: a sortable header reports `sortRequested`.
Rectangle {
    id: root
    property var columns: []
    property int rowCount: 0
    property var cellText: null
    property Component cellDelegate: null
    // A function (row index) giving the row's record once for all its cells: a cell
    // delegate reads `rowData` instead of asking the controller per cell.
    property var rowData: null
    property bool rowTapEnabled: false
    property var isSelected: null
    property string sortKey: ""
    property bool sortAscending: true
    property bool sortable: false
    property string emptyText: ""
    property string emptyIcon: ""
    property var rowMenu: null
    property Component footer: null
    property bool boundedHeight: true
    property real minimumWidth: 0
    readonly property alias body: list
    signal rowTapped(int row)
    signal sortRequested(string key)

    color: AppColors.background
    border.color: AppColors.border
    border.width: 1
    implicitWidth: minimumWidth > 0 ? minimumWidth : (Window.window && Window.window.width > 1000 ? Window.window.width : 1000)
    implicitHeight: header.height + (rowCount === 0 ? empty.implicitHeight : (boundedHeight ? 400 : list.contentHeight)) + 2

    function columnWidth(index, total) {
        const c = columns[index]
        if (c.width !== undefined && c.width !== null)
            return c.width
        let fixed = 0, flex = 0
        for (let i = 0; i < columns.length; ++i) {
            const ci = columns[i]
            if (ci.width !== undefined && ci.width !== null)
                fixed += ci.width
            else
                flex += (ci.flex !== undefined ? ci.flex : 2)
        }
        const share = c.flex !== undefined ? c.flex : 2
        return flex > 0 ? Math.max(0, (total - fixed) * share / flex) : 0
    }
    function alignmentOf(c) {
        return c.align === "right" ? Text.AlignRight : c.align === "center" ? Text.AlignHCenter : Text.AlignLeft
    }
    // The width the columns share: the body's, less the scroll bar's strip while the rows
    // scroll, so no right-aligned figure of the last column sits under the bar. The header
    // shares the same width, keeping its headings over their columns.
    readonly property real columnsWidth: width - 2 - (list.scrolls ? list.ScrollBar.vertical.width : 0)
    function mix(base, over, alpha) { return Qt.tint(base, Qt.rgba(over.r, over.g, over.b, alpha)) }
    // A row's fill: hovered or chosen, every other one striped. The hovered fill is the
    // darkest of them.
    readonly property color hoverFill: mix(AppColors.background, AppColors.primary, 0.10)
    readonly property color stripeFill: mix(AppColors.background, AppColors.foreground, 0.035)
    // The muted colour in a shade that reads on every row's fill (a row's secondary text,
    // a number in small type): as it is, it is too pale for them.
    readonly property color mutedText: AppTheme.readable(AppColors.mutedForeground, hoverFill)

    Rectangle {
        id: header
        x: 1; y: 1
        width: parent.width - 2
        height: 36
        color: root.mix(AppColors.background, AppColors.foreground, 0.055)
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        Row {
            anchors.fill: parent
            Repeater {
                model: root.columns.length
                Item {
                    id: headCell
                    required property int index
                    readonly property var column: root.columns[index]
                    readonly property bool sortableColumn: root.sortable && !!column.sortKey
                    readonly property bool active: !!column.sortKey && column.sortKey === root.sortKey
                    width: root.columnWidth(index, root.columnsWidth)
                    height: header.height
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12 + (root.alignmentOf(headCell.column) === Text.AlignRight ? Math.max(0, headCell.width - 24 - width)
                            : root.alignmentOf(headCell.column) === Text.AlignHCenter ? Math.max(0, (headCell.width - 24 - width) / 2) : 0)
                        spacing: 3
                        Loader {
                            active: !!headCell.column.header
                            visible: active
                            sourceComponent: headCell.column.header || null
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: !headCell.column.header
                            width: Math.min(implicitWidth, headCell.width - 24 - (indicator.visible ? 15 : 0))
                            text: headCell.column.label || ""
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.tableHeadingTextSize
                            font.bold: true
                            font.letterSpacing: AppTheme.tableHeadingLetterSpacing
                            color: headCell.active ? AppColors.primary : Qt.rgba(AppColors.foreground.r, AppColors.foreground.g, AppColors.foreground.b, 0.75)
                        }
                        MaterialIcon {
                            id: indicator
                            objectName: "sortIndicator"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: headCell.sortableColumn
                            name: headCell.active ? (root.sortAscending ? "arrow_upward" : "arrow_downward") : "unfold_more"
                            size: 12
                            color: headCell.active ? AppColors.primary : Qt.rgba(AppColors.foreground.r, AppColors.foreground.g, AppColors.foreground.b, 0.3)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: headCell.sortableColumn
                        cursorShape: headCell.sortableColumn ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.sortRequested(headCell.column.sortKey)
                    }
                    Rectangle {
                        visible: index < root.columns.length - 1
                        anchors.right: parent.right
                        width: 1; height: parent.height; color: AppColors.border
                    }
                }
            }
        }
    }

    Column {
        id: empty
        objectName: "emptyState"
        visible: root.rowCount === 0
        anchors.top: header.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: 32
        bottomPadding: 32
        spacing: 12
        MaterialIcon {
            visible: root.emptyIcon.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.emptyIcon
            size: 40
            color: AppColors.mutedForeground
            opacity: 0.6
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.emptyText.length > 0 ? root.emptyText : "\u2014"
            font.pixelSize: AppTheme.bodySize
            color: AppColors.mutedForeground
        }
    }

    // The body: a fixed set of row items, one screenful and a row, placed at their rows'
    // positions in a Flickable and given other rows as it scrolls. A row that stays in view
    // keeps its index, so its texts are neither bound nor laid out again; only the rows
    // that scrolled out take the rows coming in. No row is hidden or taken out of the
    // scene while the table scrolls: Qt Quick's renderer answers a hidden subtree with a
    // rebuild of the whole window's batches, which a ListView's own delegates cost on
    // every scroll that brings a row in. Rows share one height: the tallest a row has
    // needed since the rows last changed (36 px at least).
    Flickable {
        id: list
        visible: root.rowCount > 0
        x: 1
        anchors.top: header.bottom
        width: parent.width - 2
        height: root.boundedHeight ? parent.height - header.height - 2 : contentHeight
        interactive: root.boundedHeight
        readonly property bool scrolls: root.boundedHeight && contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        contentWidth: width
        contentHeight: root.rowCount * rowPitch + footerHolder.height
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        property real rowPitch: 36
        // The number of row items: enough rows of the least height to cover the view at
        // any offset (taller rows leave a few below it), and every row when the page
        // scrolls instead of the table. An even number: a slot then only ever shows rows
        // of one stripe, so a scroll recolours no row. It only grows while the rows stay
        // (a new number of row items makes every row again), so resizing the window back
        // and forth does not. Set here rather than bound (the rows being made would
        // change what the binding reads), once for the changes of one turn of the
        // event loop, as a list lays out its delegates before the next frame.
        property int poolSize: 0
        property int capacity: 0
        function sizePool(reset) {
            const lines = Math.ceil(Math.max(0, height) / 36) + 1
            const cover = root.boundedHeight ? lines + lines % 2 : root.rowCount
            capacity = reset ? cover : Math.max(capacity, cover)
            const size = Math.min(root.rowCount, capacity)
            if (reset) {
                // Every row item made again, as a list's reset does: a screen's cells
                // read their row afresh.
                rowPitch = 36
                pool.model = 0
            }
            poolSize = size
            if (pool.model !== size)
                pool.model = size
        }
        property bool resetPending: false
        function schedulePool(reset) {
            resetPending = resetPending || reset
            Qt.callLater(list.applyPool)
        }
        function applyPool() {
            const reset = resetPending
            resetPending = false
            sizePool(reset)
        }
        onHeightChanged: if (root.boundedHeight) schedulePool(false)
        Component.onCompleted: sizePool(true)
        Connections {
            target: root
            function onRowCountChanged() { list.schedulePool(true) }
            function onBoundedHeightChanged() { list.schedulePool(true) }
        }

        function firstRow(count) {
            return Math.max(0, Math.min(root.rowCount - count, Math.floor(contentY / rowPitch)))
        }
        // The row a slot shows: slots keep their row while it stays among the rows in
        // view, so a scroll by a few rows moves only those few.
        function rowOfSlot(slot, first, count) {
            return count > 0 ? first + ((slot - first) % count + count) % count : slot
        }
        function place() {
            const count = pool.count
            // Rows about to be made again would take indexes past a shorter list.
            if (count === 0 || resetPending)
                return
            const first = firstRow(count)
            for (let slot = 0; slot < count; ++slot) {
                const row = pool.itemAt(slot)
                if (!row)
                    continue
                const index = rowOfSlot(slot, first, count)
                if (row.index !== index) {
                    // A row given another index takes that row's stripe at once; hover
                    // and selection still fade.
                    row.recycling = true
                    row.index = index
                    row.recycling = false
                }
            }
        }
        function notePitch(h) {
            if (h > rowPitch)
                rowPitch = h
        }
        // A scroll moves rows under a pointer that stays still, and the row it now rests
        // on takes the hover colour at once, as the row it left loses it: faded, every
        // notch of the wheel would animate both rows for 200 ms, a dozen frames drawn
        // after each scroll. Set from the scroll until the frame that shows it is on
        // screen (the hover is worked out again while that frame is made); a pointer
        // that moves over still rows still fades.
        property bool hoverJumps: false
        onContentYChanged: {
            hoverJumps = true
            place()
        }
        Connections {
            target: list.hoverJumps ? root.Window.window : null
            ignoreUnknownSignals: true
            function onFrameSwapped() { list.hoverJumps = false }
        }
        onRowPitchChanged: place()

        Loader {
            id: footerHolder
            y: root.rowCount * list.rowPitch
            width: list.width
            sourceComponent: root.footer
        }

        Repeater {
            id: pool
            model: 0
            // The new row's index from here on is set by the table, not by its binding.
            onItemAdded: function (slot, item) { item.index = list.rowOfSlot(slot, list.firstRow(count), count) }
            delegate: Rectangle {
                id: rowItem
                required property int modelData
                // The row shown, set by the table as it scrolls (the binding gives the
                // first one, before the cells are bound).
                property int index: list.rowOfSlot(modelData, list.firstRow(pool.count), pool.count)
                readonly property bool selected: typeof root.isSelected === "function" && root.isSelected(index)
                readonly property var record: typeof root.rowData === "function" ? root.rowData(index) : undefined
                readonly property real naturalHeight: Math.max(36, cells.implicitHeight + 10)
                onNaturalHeightChanged: list.notePitch(naturalHeight)
                Component.onCompleted: list.notePitch(naturalHeight)
                y: index * list.rowPitch
                width: list.width
                height: list.rowPitch
                color: hover.containsMouse || selected ? root.hoverFill : index % 2 === 1 ? root.stripeFill : AppColors.background
                property bool recycling: false
                Behavior on color { enabled: !rowItem.recycling && !list.hoverJumps; ColorAnimation { duration: 200 } }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                Row {
                    id: cells
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: root.columns.length
                        Item {
                            id: cell
                            required property int index
                            readonly property int columnIndex: index
                            // A Row tops its items; cells shorter than the row's tallest
                            // (a line of text beside a check box) sit on its middle instead.
                            anchors.verticalCenter: parent.verticalCenter
                            width: root.columnWidth(index, root.columnsWidth)
                            // The cell's own content height, never the row's: the row takes
                            // its height from the cells, so a cell as tall as the row would
                            // grow both without end.
                            height: Math.max(textCell.height, loader.implicitHeight)
                            Text {
                                textFormat: Text.PlainText
                                id: textCell
                                visible: !root.cellDelegate
                                anchors.verticalCenter: parent.verticalCenter
                                x: 12
                                width: cell.width - 24
                                text: !root.cellDelegate && typeof root.cellText === "function" ? root.cellText(rowItem.index, cell.columnIndex) : ""
                                elide: Text.ElideRight
                                horizontalAlignment: root.alignmentOf(root.columns[cell.columnIndex])
                                font.pixelSize: AppTheme.tableDataTextSize
                                color: AppColors.foreground
                            }
                            Loader {
                                id: loader
                                active: !!root.cellDelegate
                                anchors.verticalCenter: parent.verticalCenter
                                x: 12
                                width: cell.width - 24
                                sourceComponent: root.cellDelegate
                                property int rowIndex: rowItem.index
                                property int columnIndex: cell.columnIndex
                                property var rowData: rowItem.record
                            }
                            Rectangle {
                                visible: cell.columnIndex < root.columns.length - 1
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                width: 1; height: rowItem.height; color: AppColors.border
                            }
                        }
                    }
                }
                MouseArea {
                    id: hover
                    // Under the cells, so a cell's own controls (check boxes, switches,
                    // menus) take their clicks; plain text lets them through to the row.
                    z: -1
                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.LeftButton | Qt.RightButton
                    cursorShape: root.rowTapEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: function (mouse) {
                        if (mouse.button === Qt.RightButton) {
                            const items = typeof root.rowMenu === "function" ? root.rowMenu(rowItem.index) : []
                            if (items && items.length > 0)
                                menu.openAt(items, hover, mouse.x, mouse.y)
                        } else if (root.rowTapEnabled) {
                            root.rowTapped(rowItem.index)
                        }
                    }
                }
            }
        }
    }

    Menu {
        font.pixelSize: AppTheme.fieldSize
        id: menu
        property var entries: []
        function openAt(items, item, x, y) {
            entries = items
            popup(item, x, y)
        }
        Repeater {
            model: menu.entries
            MenuItem {
                required property var modelData
                height: 40
                contentItem: Row {
                    spacing: 10
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: modelData.icon || ""
                        size: 16
                        color: modelData.destructive ? AppColors.destructive : AppColors.foreground
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.label || ""
                        font.pixelSize: AppTheme.bodySize
                        color: modelData.destructive ? AppColors.destructive : AppColors.foreground
                    }
                }
                onTriggered: if (typeof modelData.action === "function") modelData.action()
            }
        }
    }
}
