import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Salary advances from the local mirror by status, the chosen one's figures, the issue
// sheet and the cancel of an untouched active advance.
Page {
    id: page
    objectName: "advanceListScreen"
    background: Rectangle { color: AppColors.canvas }

    AdvanceListController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onDialogDone: issueSheet.close()
    }

    // A figure: its label small and muted over the value; spread evenly with the others.
    component AdvanceFigure: ColumnLayout {
        id: figure
        property string label: ""
        property real amount: 0
        property bool emphasised: false
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: figure.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: Fmt.money(figure.amount); font.pixelSize: figure.emphasised ? AppTheme.titleSize : AppTheme.bodySize; font.weight: figure.emphasised ? Font.Bold : Font.DemiBold; color: figure.tone }
    }

    function statusColor(s) { return s === "active" ? AppColors.warning : s === "settled" ? AppColors.success : AppColors.mutedForeground }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 400
            Layout.fillHeight: true
            color: AppColors.card
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Text { Layout.fillWidth: true; text: qsTr("auto.employee_advance"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                    ToolButton {
                        objectName: "newAdvance"
                        visible: ctl.canRun
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_hr.advance_list.new_advance")
                        contentItem: MaterialIcon { name: "add_circle"; size: 24; color: AppColors.primary }
                        onClicked: page.showCreateAdvanceSheet()
                    }
                }
                RowLayout {
                    spacing: 8
                    Repeater {
                        model: ["active", "settled", "cancelled"]
                        Button {
                            required property string modelData
                            highlighted: ctl.status === modelData
                            flat: ctl.status !== modelData
                            text: HrPayText.advanceStatusLabel(modelData)
                            onClicked: ctl.status = modelData
                        }
                    }
                }
                AppCard {
                    Layout.fillWidth: true
                    visible: ctl.status === "active"
                    RowLayout {
                        width: parent.width
                        Text { Layout.fillWidth: true; text: qsTr("ui_hr.advance_list.total_outstanding"); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                        Text { textFormat: Text.PlainText; objectName: "outstandingTotal"; text: Fmt.money(ctl.outstanding); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.warning }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    SkeletonList { anchors.fill: parent; rowCount: 6; visible: !ctl.ready && ctl.listError.length === 0 }
                    ErrorRetry { anchors.centerIn: parent; width: parent.width; visible: ctl.listError.length > 0; title: qsTr("ui_hr.advance_list.load_failed"); detail: ctl.listError; onRetry: ctl.refresh() }
                    EmptyState { anchors.centerIn: parent; visible: ctl.ready && ctl.rows.length === 0; icon: "price_check"; message: qsTr("ui_hr.advance_list.empty") }
                    ListView {
                        id: advList
                        objectName: "advanceList"
                        anchors.fill: parent
                        clip: true
                        visible: ctl.ready && ctl.rows.length > 0
                        model: ctl.rows
                        delegate: ItemDelegate {
                            id: adv
                            required property var modelData
                            width: advList.width
                            height: 56
                            background: Rectangle { color: adv.modelData.remoteId !== "" && adv.modelData.remoteId === ctl.selected.remoteId ? Qt.alpha(AppColors.primary, 0.08) : "transparent"; radius: 8 }
                            onClicked: ctl.select(adv.modelData.remoteId)
                            contentItem: RowLayout {
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: adv.modelData.employeeName; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; text: adv.modelData.date + " \u00B7 " + adv.modelData.statusLabel; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                                Text { textFormat: Text.PlainText; text: Fmt.money(adv.modelData.outstanding); font.pixelSize: AppTheme.bodySize; font.bold: true; color: page.statusColor(adv.modelData.status) }
                            }
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property var a: ctl.selected
            Text {
                anchors.centerIn: parent
                visible: parent.a.remoteId === undefined
                text: qsTr("auto.select_an_item_to_view_details")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            ColumnLayout {
                objectName: "advanceDetail"
                x: 24
                y: 24
                width: Math.min(760, parent.width - 48)
                height: parent.height - 48
                spacing: 16
                visible: parent.a.remoteId !== undefined
                RowLayout {
                    Text { textFormat: Text.PlainText; text: ctl.selected.employeeName || ""; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                    StatusBadge { label: ctl.selected.statusLabel || ""; tone: page.statusColor(ctl.selected.status || "") }
                }
                Text { textFormat: Text.PlainText; text: (ctl.selected.date || "") + " \u00B7 " + (ctl.selected.method || ""); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                AppCard {
                    Layout.fillWidth: true
                    RowLayout {
                        width: parent.width
                        // The three figures stand for good (not rebuilt on every change of
                        // the list), the outstanding one emphasised.
                        AdvanceFigure { label: qsTr("ui_hr.advance_list.advance"); amount: ctl.selected.amount || 0 }
                        AdvanceFigure { label: qsTr("ui_hr.advance_list.recovered"); amount: ctl.selected.recovered || 0 }
                        AdvanceFigure {
                            label: qsTr("ui_hr.advance_list.outstanding")
                            amount: ctl.selected.outstanding || 0
                            emphasised: true
                            tone: (ctl.selected.outstanding || 0) > 0 ? AppColors.warning : AppColors.success
                        }
                    }
                }
                AppCard {
                    Layout.fillWidth: true
                    ColumnLayout {
                        width: parent.width
                        Text {
                            textFormat: Text.PlainText
                            text: (ctl.selected.instalment || 0) > 0 ? I18n.fill(qsTr("ui_hr.advance_list.instalment_set"), { amount: Fmt.money(ctl.selected.instalment) }) : qsTr("ui_hr.advance_list.no_instalment")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                        Text { textFormat: Text.PlainText; visible: (ctl.selected.notes || "").length > 0; text: ctl.selected.notes || ""; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                    }
                }
                IconTextButton {
                    objectName: "cancelAdvance"
                    Layout.alignment: Qt.AlignRight
                    visible: ctl.canRun && ctl.selected.canCancel === true
                    enabled: !ctl.busy
                    outlined: true
                    tone: AppColors.destructive
                    iconName: "close"
                    text: qsTr("ui_hr.advance_list.cancel")
                    onClicked: confirmCancel.openFor(ctl.selected)
                }
                Item { Layout.fillHeight: true }
            }
        }
    }

    TitledDialog {
        id: confirmCancel
        objectName: "cancelAdvanceDialog"
        property var advance: ({})
        function openFor(a) { advance = a; open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.advance_list.cancel_title")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Text {
            textFormat: Text.PlainText
            width: 380
            wrapMode: Text.Wrap
            text: I18n.fill(qsTr("auto.cancel_advance_confirm_body"), { employee: confirmCancel.advance.storedName || "", amount: Fmt.money(confirmCancel.advance.amount || 0) })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.no"); flat: true; onClicked: confirmCancel.close() }
            Button {
                highlighted: true
                text: qsTr("ui_hr.advance_list.cancel_confirm")
                onClicked: { const id = confirmCancel.advance.remoteId; confirmCancel.close(); ctl.cancel(id) }
            }
        }
    }

    CreateAdvanceSheet {
        id: issueSheet
        controller: ctl
    }

    // The new-advance button's action: the issue sheet, empty.
    function showCreateAdvanceSheet() { issueSheet.openFresh() }
}
