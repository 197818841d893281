import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One centre from this device's records: its rollup and its members, each with savings
// and loans outstanding. A member row opens the member's profile.
Page {
    id: page
    objectName: "centerDetail"
    // {id, remoteId, code, branchRemoteId, name, meetingDay, isActive}
    property var center: ({})
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityCenterDetailController { id: ctl; center: page.center }
    readonly property var members: ctl.members

    function openMember(index) {
        const row = page.members[index]
        if (!row || !page.StackView.view)
            return
        const spec = AppMenu.resolveType("SamityMemberDetailScreen", "সদস্য", "Member", { memberId: row.id, embedded: false })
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
                    objectName: "centerDetailBack"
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
                SamityRefreshButton { emptyMessage: qsTr("ui_samity.center_detail.unchanged"); snackHost: snack }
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
                    SectionHeader {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        title: I18n.fill(qsTr("auto.members_count"), { count: Fmt.count(page.members.length) })
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "centerNote"
                        Layout.fillWidth: true
                        visible: !ctl.hasRemote || page.members.length === 0
                        text: !ctl.hasRemote ? qsTr("ui_samity.center_detail.not_synced") : qsTr("ui_samity.center_detail.no_members")
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                        topPadding: 8
                        bottomPadding: 8
                    }
                    LedgerTable {
                        id: table
                        objectName: "centerMembers"
                        Layout.fillWidth: true
                        visible: ctl.hasRemote && page.members.length > 0
                        radius: AppTheme.cardRadius
                        boundedHeight: false
                        minimumWidth: 600
                        columns: [
                            { label: qsTr("ui_samity.common.member"), flex: 4 },
                            { label: qsTr("ui_samity.common.status"), flex: 2 },
                            { label: qsTr("ui_samity.hub.total_savings"), flex: 2, align: "right" },
                            { label: qsTr("ui_samity.hub.loan_outstanding"), flex: 2, align: "right" }
                        ]
                        rowCount: page.members.length
                        rowData: (i) => page.members[i]
                        rowTapEnabled: true
                        onRowTapped: (i) => page.openMember(i)
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var rowData: parent ? parent.rowData || ({}) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column !== 1 || cell.rowData.active === true
                                    horizontalAlignment: cell.column >= 2 ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: AppTheme.tableDataTextSize
                                    font.bold: cell.column === 2
                                    color: cell.column === 2 ? AppColors.success
                                         : cell.column === 3 ? ((cell.rowData.loanDue || "").length > 0 ? AppColors.warning : AppColors.mutedForeground)
                                         : AppColors.foreground
                                    text: cell.column === 0 ? (cell.rowData.name || "")
                                        : cell.column === 1 ? (cell.rowData.status || "")
                                        : cell.column === 2 ? (cell.rowData.savings || "")
                                        : ((cell.rowData.loanDue || "").length > 0 ? cell.rowData.loanDue : "—")
                                }
                                StatusBadge {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 1 && cell.rowData.active !== true
                                    label: cell.rowData.status || ""
                                    tone: AppColors.warning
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
