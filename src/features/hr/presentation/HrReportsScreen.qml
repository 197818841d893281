import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The five HR reports the server computes: the navigation, the chosen report's picker,
// its table and totals, print / PDF / CSV of what is shown and the server's exports.
Page {
    id: page
    objectName: "hrReportsScreen"
    background: Rectangle { color: AppColors.canvas }

    HrReportsController { id: ctl; onNotice: (text, kind) => Snacks.show(text, kind) }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 240
            Layout.fillHeight: true
            color: AppColors.card
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4
                Text { Layout.fillWidth: true; Layout.bottomMargin: 8; text: qsTr("ui_hr.reports.title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
                LayoutRepeater {
                    model: ctl.titles
                    ItemDelegate {
                        id: navItem
                        required property var modelData
                        required property int index
                        readonly property bool chosen: ctl.report === index
                        objectName: "report_" + index
                        Layout.fillWidth: true
                        background: Rectangle { radius: 8; color: navItem.chosen ? Qt.alpha(AppColors.primary, 0.08) : "transparent" }
                        contentItem: RowLayout {
                            MaterialIcon { name: navItem.modelData.icon; size: 20; color: navItem.chosen ? AppColors.primary : AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: navItem.modelData.title; font.pixelSize: AppTheme.bodySize; font.weight: navItem.chosen ? Font.Bold : Font.Medium; color: navItem.chosen ? AppColors.primary : AppColors.foreground }
                        }
                        onClicked: ctl.report = index
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 8
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: ctl.titles[ctl.report].title; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                Item {
                    objectName: "periodPicker"
                    visible: ctl.report === 0 || ctl.report === 1
                    Layout.preferredWidth: 260
                    implicitHeight: Math.max(36, periodBox.implicitHeight)
                    SkeletonBox { anchors.verticalCenter: parent.verticalCenter; width: 200; height: 36; visible: ctl.periodsState === "loading" }
                    Text {
                        textFormat: Text.PlainText
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: ctl.periodsState === "error" || ctl.periodsState === "empty"
                        text: ctl.periodsState === "empty" ? qsTr("ui_hr.reports.no_runs") : ctl.periodsError
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                    ComboBox {
                        id: periodBox
                        anchors.fill: parent
                        visible: ctl.periodsState === "ready"
                        font.pixelSize: AppTheme.fieldSize
                        model: ctl.periods
                        textRole: "label"
                        valueRole: "id"
                        displayText: currentIndex < 0 ? qsTr("ui_hr.hub.payroll") : currentText
                        currentIndex: ctl.periods.findIndex(p => p.id === ctl.periodId)
                        onActivated: ctl.periodId = currentValue
                    }
                }
                RowLayout {
                    visible: ctl.report === 2
                    Layout.preferredWidth: 220
                    ToolButton {
                        objectName: "previousMonth"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_hr.common.previous_month")
                        onClicked: ctl.month = new Date(ctl.month.getFullYear(), ctl.month.getMonth() - 1, 1)
                        contentItem: MaterialIcon { name: "chevron_left"; size: 20; color: AppColors.foreground }
                    }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: Fmt.localiseDigits((ctl.month.getMonth() + 1) + "/" + ctl.month.getFullYear()); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                    ToolButton {
                        objectName: "nextMonth"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_hr.common.next_month")
                        onClicked: ctl.month = new Date(ctl.month.getFullYear(), ctl.month.getMonth() + 1, 1)
                        contentItem: MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.foreground }
                    }
                }
                Row {
                    id: yearChips
                    visible: ctl.report === 4
                    spacing: 6
                    // Read from the clock each time the chips are shown.
                    property int thisYear: Fmt.today().getFullYear()
                    onVisibleChanged: if (visible) thisYear = Fmt.today().getFullYear()
                    Repeater {
                        model: [yearChips.thisYear - 2, yearChips.thisYear - 1, yearChips.thisYear]
                        Button {
                            required property int modelData
                            objectName: "year_" + modelData
                            text: Fmt.localiseDigits(String(modelData))
                            font.pixelSize: AppTheme.bodySize
                            flat: ctl.year !== modelData
                            highlighted: ctl.year === modelData
                            onClicked: ctl.year = modelData
                        }
                    }
                }
                ExportMenuButton { spec: ctl.exportSpec }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                EmptyState { anchors.centerIn: parent; visible: ctl.state === "pick"; icon: "event_note"; message: qsTr("ui_hr.reports.pick_period") }
                SkeletonList { anchors.fill: parent; rowCount: 6; visible: ctl.state === "loading" }
                ErrorRetry { anchors.centerIn: parent; width: Math.min(parent.width, 480); visible: ctl.state === "error"; icon: "cloud_off"; title: qsTr("ui_hr.reports.load_failed"); detail: ctl.loadError; onRetry: ctl.retry() }
                ColumnLayout {
                    anchors.fill: parent
                    visible: ctl.state === "ready"
                    spacing: 8
                    ReportActions { Layout.alignment: Qt.AlignRight; builder: () => ctl.document() }
                    ListView {
                        id: cardList
                        objectName: "reportCards"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 8
                        model: ctl.cards
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: Loader {
                            id: cardDelegate
                            required property var modelData
                            readonly property var card: modelData
                            width: cardList.width
                            sourceComponent: card.kind === "totals" ? totalsCard
                                : card.kind === "stats" ? statsCard
                                : card.kind === "working" ? workingCard
                                : card.kind === "section" ? sectionRow
                                : card.kind === "badges" ? badgesCard
                                : card.kind === "month" ? monthCard
                                : card.kind === "gap" ? gapRow : rowCard
                        // The figures come in ASCII digits (the document keeps them); the page shows its own.
                        // The summary: one line per pair, the amount bold at the right end.
                        Component {
                            id: totalsCard
                            AppCard {
                                ColumnLayout {
                                    width: parent.width
                                    spacing: 6
                                    LayoutRepeater {
                                        model: cardDelegate.card.lines
                                        RowLayout {
                                            required property var modelData
                                            Layout.fillWidth: true
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: modelData.label; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                            Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(modelData.value); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                        }
                                    }
                                }
                            }
                        }
                        // Four figures spread evenly, each large and bold over its muted label.
                        Component {
                            id: statsCard
                            AppCard {
                                RowLayout {
                                    width: parent.width
                                    LayoutRepeater {
                                        model: cardDelegate.card.lines
                                        ColumnLayout {
                                            required property var modelData
                                            Layout.fillWidth: true
                                            Layout.preferredWidth: 1
                                            spacing: 2
                                            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: Fmt.localiseDigits(modelData.value); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                        }
                                    }
                                }
                            }
                        }
                        Component {
                            id: workingCard
                            AppCard {
                                RowLayout {
                                    width: parent.width
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: cardDelegate.card.label; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(cardDelegate.card.value); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                }
                            }
                        }
                        Component {
                            id: sectionRow
                            SectionHeader { title: cardDelegate.card.title }
                        }
                        Component {
                            id: gapRow
                            Item { implicitHeight: 4 }
                        }
                        Component {
                            id: rowCard
                            AppCard {
                                RowLayout {
                                    width: parent.width
                                    spacing: 12
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: cardDelegate.card.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; visible: (cardDelegate.card.sub || "") !== ""; text: cardDelegate.card.sub || ""; font.family: cardDelegate.card.mono ? "monospace" : Qt.application.font.family; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                    ColumnLayout {
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: cardDelegate.card.amount; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; visible: (cardDelegate.card.amountSub || "") !== ""; text: cardDelegate.card.amountSub || ""; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                }
                            }
                        }
                        Component {
                            id: badgesCard
                            AppCard {
                                RowLayout {
                                    width: parent.width
                                    spacing: 12
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: cardDelegate.card.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: cardDelegate.card.sub; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    }
                                    LayoutRepeater {
                                        model: cardDelegate.card.badges
                                        StatusBadge {
                                            required property var modelData
                                            label: modelData.text
                                            tone: modelData.tone === "success" ? AppColors.success : modelData.tone === "destructive" ? AppColors.destructive : AppColors.warning
                                        }
                                    }
                                }
                            }
                        }
                        Component {
                            id: monthCard
                            AppCard {
                                RowLayout {
                                    width: parent.width
                                    spacing: 8
                                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 36; text: Fmt.localiseDigits(cardDelegate.card.title); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: Fmt.localiseDigits(cardDelegate.card.sub); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(cardDelegate.card.amount); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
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
