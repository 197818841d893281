import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One query over the menu and the local records, grouped by kind, 5 hits a group with
// "see all" for up to 50. Opening a hit pushes its screen; back returns here with the
// results as they were.
Page {
    id: page
    objectName: "globalSearchScreen"
    // The shell hands the menu; the search reads the same menu itself.
    property var menuEntries: []
    background: Rectangle { color: AppColors.canvas }

    GlobalSearchController {
        id: ctl
        objectName: "searchController"
    }

    // Types a query and runs it at once (as Enter does).
    function searchFor(text) {
        field.text = text
        ctl.submit(text)
    }
    function openHit(hit) {
        const spec = hit.kind === "menu" ? AppMenu.screenFor(hit.menuId)
                                         : AppMenu.resolveType(hit.screen, "", "", hit.props)
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }

    header: ToolBar {
        height: 56
        background: Rectangle { color: AppColors.card; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border } }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.StackView.view.pop()
            }
            TextField {
                id: field
                objectName: "global_search_field"
                Layout.fillWidth: true
                placeholderText: qsTr("global_search.hint")
                background: Item {}
                focus: true
                inputMethodHints: Qt.ImhNoPredictiveText
                maximumLength: TextLimits.search
                font.pixelSize: AppTheme.fieldSize
                onTextEdited: ctl.textEdited(text)
                onAccepted: ctl.submit(text)
                Component.onCompleted: forceActiveFocus()
            }
            ToolButton {
                objectName: "clearSearch"
                visible: field.text !== ""
                ToolTip.visible: hovered
                ToolTip.text: qsTr("global_search.clear")
                contentItem: MaterialIcon { name: "close"; size: 22 }
                onClicked: {
                    field.clear()
                    ctl.textEdited("")
                }
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: ctl.shownQuery === "" && !ctl.loading && ctl.error === ""
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "search"; size: 48; color: AppColors.mutedForeground }
        Text { font.pixelSize: AppTheme.bodySize; text: qsTr("global_search.prompt"); color: AppColors.mutedForeground }
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: visible
        visible: ctl.loading && ctl.groups.length === 0
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: ctl.shownQuery !== "" && !ctl.loading && ctl.groups.length === 0 && ctl.error === ""
        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "search_off"; size: 48; color: AppColors.mutedForeground }
        Text { font.pixelSize: AppTheme.bodySize; text: qsTr("global_search.no_results"); color: AppColors.mutedForeground }
    }
    Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        objectName: "searchError"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 12
        visible: ctl.error !== ""
        width: Math.min(parent.width - 48, 900)
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: ctl.error
        color: AppColors.destructive
    }

    ProgressBar {
        anchors.top: parent.top
        width: parent.width
        height: 2
        indeterminate: true
        visible: ctl.loading && ctl.groups.length > 0
    }
    ListView {
        id: results
        objectName: "searchResults"
        anchors.fill: parent
        anchors.topMargin: ctl.error !== "" ? 40 : 4
        visible: ctl.groups.length > 0
        clip: true
        model: ctl.groups
        ScrollBar.vertical: DesktopScrollBar {}
        delegate: ColumnLayout {
            id: group
            required property var modelData
            width: ListView.view.width
            spacing: 0
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.leftMargin: 16
                Layout.topMargin: 12
                text: qsTr("global_search.group_" + group.modelData.kind)
                font.bold: true
                color: AppColors.primary
            }
            LayoutRepeater {
                model: group.modelData.hits
                delegate: ItemDelegate {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: 52
                    onClicked: page.openHit(modelData)
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon { name: modelData.icon; size: 20; color: AppColors.mutedForeground }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.title; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: modelData.subtitle !== ""; text: modelData.subtitle; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: modelData.amount !== undefined && modelData.amount !== null
                            text: visible ? modelData.amountText : ""
                            color: AppColors.foreground
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }
            }
            Button {
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 16
                visible: group.modelData.hasMore
                flat: true
                text: qsTr("global_search.see_all")
                onClicked: ctl.seeAll(group.modelData.kind)
            }
        }
    }
}
