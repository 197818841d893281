import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Every loan on this device, disbursed first: searched by loan number or member,
// filtered by status, with the outstanding total; the chosen loan's detail beside it.
Page {
    id: page
    objectName: "samityLoanList"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityLoanListController { id: ctl }

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function newApplication() { openScreen("ApplyLoanScreen", "ঋণ আবেদন", "Apply for loan", {}) }
    function toneColor(t) {
        return t === "primary" ? AppColors.primary : t === "success" ? AppColors.success
             : t === "destructive" ? AppColors.destructive : AppColors.warning
    }
    readonly property var chips: [
        { status: "", label: qsTr("ui_samity.common.all") },
        { status: "pending", label: qsTr("ui_samity.enum.loan_status.pending") },
        { status: "approved", label: qsTr("ui_samity.enum.loan_status.approved") },
        { status: "disbursed", label: qsTr("ui_samity.enum.loan_status.disbursed") },
        { status: "closed", label: qsTr("ui_samity.enum.loan_status.closed") },
        { status: "rejected", label: qsTr("ui_samity.enum.loan_status.rejected") }
    ]

    Item {
        anchors.fill: parent
        Row {
            id: panes
            width: Math.min(parent.width, 1400)
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                id: listPane
                width: 400
                height: parent.height
                color: AppColors.card
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("ui_samity.common.loan")
                            font.pixelSize: AppTheme.titleLargeSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        ToolButton {
                            objectName: "loanNewApplication"
                            visible: Access.revision >= 0 && Access.can("samity.loan.manage")
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_samity.loan_list.new_application")
                            contentItem: MaterialIcon { name: "add"; size: 22; color: AppColors.foreground }
                            onClicked: page.newApplication()
                        }
                    }
                    SearchField {
                        objectName: "loanSearch"
                        Layout.fillWidth: true
                        hint: qsTr("auto.search_member_or_loan_no")
                        onTextChanged: ctl.searchText = text
                    }
                    // The status chips wrap onto a second line in a narrow pane: none is
                    // cut at the pane's edge.
                    Flow {
                        id: chipRow
                        objectName: "loanChips"
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: page.chips
                            Rectangle {
                                id: chip
                                required property var modelData
                                readonly property bool chosen: ctl.statusFilter === modelData.status
                                objectName: "loanChip_" + (modelData.status || "all")
                                height: 30
                                width: chipText.implicitWidth + 24
                                radius: 15
                                color: chosen ? AppTheme.chipSelectedFill : AppColors.card
                                border.color: chosen ? AppColors.primary : AppColors.border
                                Text {
                                    textFormat: Text.PlainText
                                    id: chipText
                                    anchors.centerIn: parent
                                    text: chip.modelData.label
                                    color: chip.chosen ? AppColors.primary : AppColors.foreground
                                    font.pixelSize: AppTheme.smallSize
                                    font.weight: chip.chosen ? Font.DemiBold : Font.Normal
                                }
                                TapHandler { onTapped: ctl.statusFilter = chip.modelData.status }
                            }
                        }
                    }
                    // While the loans load, a spinner; when they cannot be read, the failure's text.
                    Item {
                        id: listState
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: ctl.loading || ctl.loadError !== ""
                        BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "loanListError"
                            anchors.centerIn: parent
                            width: parent.width
                            visible: !ctl.loading && ctl.loadError !== ""
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: ctl.loadError
                            color: AppColors.destructive
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                    Text {
                        objectName: "loanListEmpty"
                        Layout.fillWidth: true
                        Layout.topMargin: 24
                        visible: !listState.visible && ctl.count === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("ui_samity.loan_list.none_yet")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                        wrapMode: Text.WordWrap
                    }
                    AppCard {
                        objectName: "loanTotalCard"
                        Layout.fillWidth: true
                        visible: !listState.visible && ctl.count > 0
                        RowLayout {
                            width: parent.width
                            Column {
                                Layout.fillWidth: true
                                Text { text: qsTr("ui_samity.loan_list.total_outstanding"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                Text { textFormat: Text.PlainText; objectName: "loanTotal"; text: ctl.totalText; color: AppColors.primary; font.bold: true; font.pixelSize: AppTheme.titleSize }
                            }
                            Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.loan_count"), { count: Fmt.count(ctl.count) }); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        }
                    }
                    Item { Layout.fillHeight: true; visible: !list.visible && !listState.visible }
                    ListView {
                        id: list
                        objectName: "loanRows"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !listState.visible && ctl.count > 0
                        clip: true
                        spacing: 2
                        model: ctl.rows
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: Rectangle {
                            id: rowItem
                            required property var modelData
                            // The row's own loan, captured with it.
                            readonly property var loanId: modelData.id
                            readonly property color tone: page.toneColor(modelData.tone)
                            width: list.width
                            height: 56
                            radius: 8
                            color: ctl.selectedId === loanId ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08)
                                 : hover.hovered ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.04) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                            HoverHandler { id: hover }
                            TapHandler { onTapped: ctl.selectedId = rowItem.loanId }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 8
                                anchors.rightMargin: 8
                                spacing: 10
                                Rectangle {
                                    width: 36; height: 36; radius: 18
                                    color: Qt.rgba(rowItem.tone.r, rowItem.tone.g, rowItem.tone.b, 0.12)
                                    MaterialIcon { anchors.centerIn: parent; name: "request_quote"; size: 18; color: rowItem.tone }
                                }
                                Column {
                                    Layout.fillWidth: true
                                    Text { textFormat: Text.PlainText; width: parent.width; text: rowItem.modelData.title; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold }
                                    Text { textFormat: Text.PlainText; width: parent.width; text: rowItem.modelData.subtitle; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                                }
                                Column {
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; anchors.right: parent.right; visible: text.length > 0; text: rowItem.modelData.dueText; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                    StatusBadge { anchors.right: parent.right; label: rowItem.modelData.statusLabel; tone: rowItem.tone }
                                }
                            }
                        }
                    }
                }
            }
            Item {
                width: panes.width - listPane.width
                height: parent.height
                Text {
                    anchors.centerIn: parent
                    visible: ctl.selectedId === 0
                    text: qsTr("auto.select_an_item_to_view_details")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
                // Made again for each chosen loan, so another loan starts a fresh view.
                Loader {
                    id: detail
                    objectName: "loanDetailPane"
                    anchors.fill: parent
                    active: ctl.selectedId !== 0
                    property var shownId: ctl.selectedId
                    onShownIdChanged: { active = false; active = ctl.selectedId !== 0 }
                    sourceComponent: SamityLoanDetailScreen { loanId: ctl.selectedId; embedded: true; stack: page.StackView.view }
                }
            }
        }
    }
}
