import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The sales pipeline: three figures (the counts in ASCII digits in both languages) and a
// tile per lead; a tap opens the sheet (move to a stage, make a customer, delete), whose
// entries act on the lead whose id the sheet was opened with and show a failure.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    LeadListController {
        id: ctl
        objectName: "leadListController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function toneColor(tone) {
        return tone === "primary" ? AppColors.primary : tone === "success" ? AppColors.success
             : tone === "destructive" ? AppColors.destructive : tone === "violet" ? "#6B4DFF" : tone === "muted" ? AppColors.mutedForeground
             : AppColors.warning
    }
    function openActions(id) {
        actions.leadId = id
        ctl.pick(id)
        actions.open()
    }

    component SummaryCard: Rectangle {
        id: summary
        property string label: ""
        property string value: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        implicitHeight: cardColumn.implicitHeight + 28
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: cardColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            Text { textFormat: Text.PlainText; text: summary.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: summary.value
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: summary.tone
            }
        }
    }
    component ActionEntry: ItemDelegate {
        id: entry
        property string iconName: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        contentItem: RowLayout {
            spacing: 12
            MaterialIcon { name: entry.iconName; size: 20; color: entry.tone }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.text; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        ContentWidth {
            Layout.fillWidth: true
            Layout.topMargin: 20
            maxWidth: 1400
            implicitHeight: head.implicitHeight
            ColumnLayout {
                id: head
                width: parent.width
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.leads_crm")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newLead"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_lead")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateLeadScreen.qml"))
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    SummaryCard { objectName: "openCard"; label: qsTr("auto.open_leads"); value: Fmt.count(ctl.openCount); tone: AppColors.primary }
                    SummaryCard { objectName: "valueCard"; label: qsTr("auto.potential_value"); value: Fmt.money(ctl.openValue); tone: AppColors.warning }
                    SummaryCard { objectName: "wonCard"; label: qsTr("auto.stage_won"); value: Fmt.count(ctl.wonCount); tone: AppColors.success }
                }
            }
        }

        SkeletonList {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: ctl.loading
            rowCount: 8
            leading: true
        }
        ErrorRetry {
            objectName: "listError"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: ctl.loadError.length > 0
            title: qsTr("auto.leads_fetch_failed")
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
            Item { Layout.fillHeight: true }
            MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "groups"; size: 64; color: AppColors.mutedForeground }
            Text {
                objectName: "emptyText"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("auto.no_leads")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("auto.add_lead_hint")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            Item { Layout.fillHeight: true }
        }
        ListView {
            id: list
            objectName: "leadList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
            clip: true
            spacing: 8
            model: ctl.count
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Item {
                id: tile
                required property int index
                readonly property var d: ctl.revision >= 0 ? ctl.row(index) : ({})
                readonly property color tone: page.toneColor(d.tone)
                width: list.width
                implicitHeight: card.implicitHeight
                Rectangle {
                    id: card
                    width: Math.min(parent.width - 48, 1400 - 48)
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitHeight: tileRow.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        id: tileRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40; implicitHeight: 40; radius: 20
                            color: Qt.alpha(tile.tone, 0.12)
                            MaterialIcon { anchors.centerIn: parent; name: tile.d.icon || "fiber_new"; size: 20; color: tile.tone }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: tile.d.name || ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                                color: AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: tile.d.subtitle || ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                        }
                        ColumnLayout {
                            spacing: 4
                            RowLayout {
                                Layout.alignment: Qt.AlignRight
                                spacing: 6
                                Text {
                                    textFormat: Text.PlainText
                                    visible: (tile.d.value || 0) > 0
                                    text: tile.d.valueText || ""
                                    font.pixelSize: AppTheme.captionSize
                                    font.bold: true
                                    color: AppColors.foreground
                                }
                                MaterialIcon {
                                    name: tile.d.synced ? "cloud_done" : "cloud_queue"
                                    size: 16
                                    color: tile.d.synced ? AppColors.success : AppColors.mutedForeground
                                }
                            }
                            Rectangle {
                                Layout.alignment: Qt.AlignRight
                                implicitWidth: badge.implicitWidth + 14
                                implicitHeight: badge.implicitHeight + 6
                                radius: AppTheme.chipRadius
                                color: Qt.alpha(tile.tone, 0.12)
                                Text {
                                    textFormat: Text.PlainText
                                    id: badge
                                    anchors.centerIn: parent
                                    text: tile.d.statusLabel || ""
                                    font.pixelSize: AppTheme.captionSize
                                    font.bold: true
                                    color: tile.tone
                                }
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        // A tile past the rows read so far shows before its row comes:
                        // nothing to act on until then.
                        enabled: tile.d.id !== undefined
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.openActions(tile.d.id)
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: actions
        objectName: "leadActionsSheet"
        property var leadId: 0
        readonly property var d: ctl.revision >= 0 && leadId ? ctl.rowById(leadId) : ({})
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 400
            spacing: 4
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: actions.d.name || ""
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                elide: Text.ElideRight
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: I18n.fill(qsTr("auto.stage_and_value"), { stage: actions.d.statusLabel || "", value: actions.d.valueText || "" })
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; height: 1; color: AppColors.border }
            LayoutRepeater {
                model: actions.leadId ? ctl.stageChoices(actions.d.status || "") : []
                delegate: ActionEntry {
                    required property var modelData
                    objectName: "stage_" + modelData.value
                    iconName: modelData.icon
                    tone: page.toneColor(modelData.tone)
                    text: I18n.fill(qsTr("auto.move_to_stage"), { stage: modelData.label })
                    onClicked: { const id = actions.leadId; actions.close(); ctl.setStage(id, modelData.value) }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            ItemDelegate {
                id: convertEntry
                objectName: "makeCustomer"
                Layout.fillWidth: true
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon { name: "person_add"; size: 20; color: AppColors.success }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text { Layout.fillWidth: true; text: qsTr("auto.make_customer"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                        Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("auto.make_customer_hint"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    }
                }
                onClicked: { const id = actions.leadId; actions.close(); ctl.convert(id) }
            }
            ActionEntry {
                objectName: "deleteLead"
                iconName: "delete"; tone: AppColors.destructive
                text: qsTr("auto.delete")
                onClicked: { const id = actions.leadId; actions.close(); ctl.remove(id) }
            }
        }
    }

    SnackBarHost { id: snack }
}
