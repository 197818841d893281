import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One branch from this device's records: its rollup of members, savings and loans, its
// address, and its centres with each centre's members and savings. The header keeps the
// row as it was handed over; the figures and the table follow every change.
Page {
    id: page
    objectName: "branchDetail"
    // {id, remoteId, code, name, nameBn, phone, address, isActive}
    property var branch: ({})
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityBranchDetailController { id: ctl; branch: page.branch }
    readonly property var centers: ctl.centers

    function openCenter(index) {
        const row = page.centers[index]
        if (!row || !page.StackView.view)
            return
        const spec = AppMenu.resolveType("CenterDetailScreen", "কেন্দ্র", "Centre", { center: row.record })
        page.StackView.view.push(spec.url, spec.properties)
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                // A page pushed on the screen that opened it: the shell has no back of its own.
                ToolButton {
                    objectName: "branchDetailBack"
                    visible: !!page.StackView.view && page.StackView.index > 0
                    contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                    onClicked: page.StackView.view.pop()
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: ctl.title
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.appBarTitleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                SamityRefreshButton { emptyMessage: qsTr("ui_samity.branch_detail.unchanged"); snackHost: snack }
            }
            Flickable {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentHeight: column.implicitHeight + 32
                clip: true
                ScrollBar.vertical: DesktopScrollBar {}
                ColumnLayout {
                    id: column
                    x: 16
                    width: scroller.width - 32
                    spacing: 12
                    RollupHeader { Layout.fillWidth: true; title: ctl.title; subtitle: ctl.subtitle; rollup: ctl.rollup }
                    AppCard {
                        objectName: "branchAddress"
                        Layout.fillWidth: true
                        visible: ctl.address.length > 0
                        RowLayout {
                            width: parent.width
                            spacing: 10
                            MaterialIcon { name: "place"; size: 20; color: AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: ctl.address; wrapMode: Text.WordWrap; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                        }
                    }
                    SectionHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        // Counts in section headers stay in ASCII digits in both languages.
                        title: I18n.fill(qsTr("auto.centers_count"), { count: Fmt.count(page.centers.length) })
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "branchNote"
                        Layout.fillWidth: true
                        visible: !ctl.hasRemote || page.centers.length === 0
                        text: !ctl.hasRemote ? qsTr("ui_samity.branch_detail.not_synced") : qsTr("ui_samity.branch_detail.no_centers")
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                        topPadding: 8
                        bottomPadding: 8
                    }
                    LedgerTable {
                        id: table
                        objectName: "branchCenters"
                        Layout.fillWidth: true
                        visible: ctl.hasRemote && page.centers.length > 0
                        radius: AppTheme.cardRadius
                        boundedHeight: false
                        minimumWidth: 600
                        columns: [
                            { label: qsTr("ui_samity.common.center"), flex: 3, field: "name" },
                            { label: qsTr("auto.details"), flex: 4, field: "details" },
                            { label: qsTr("ui_samity.hub.members"), flex: 2, field: "members", align: "right" },
                            { label: qsTr("ui_samity.hub.total_savings"), flex: 2, field: "savings", align: "right" }
                        ]
                        rowCount: page.centers.length
                        cellText: (row, col) => page.centers[row][table.columns[col].field] || ""
                        rowTapEnabled: true
                        onRowTapped: (i) => page.openCenter(i)
                    }
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("ui_samity.branch_detail.local_note")
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
