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

    readonly property var doc: { ctl.value; ctl.report; ctl.titles; return ctl.document() }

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
                Repeater {
                    model: ctl.titles
                    ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "report_" + index
                        Layout.fillWidth: true
                        background: Rectangle { radius: 8; color: ctl.report === parent.index ? Qt.alpha(AppColors.primary, 0.1) : "transparent" }
                        contentItem: RowLayout {
                            MaterialIcon { name: modelData.icon; size: 20; color: ctl.report === index ? AppColors.primary : AppColors.mutedForeground }
                            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: modelData.title; font.pixelSize: AppTheme.bodySize; color: ctl.report === index ? AppColors.primary : AppColors.foreground }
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
            Layout.margins: 24
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text { Layout.fillWidth: true; text: ctl.titles[ctl.report].title; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                ComboBox { font.pixelSize: AppTheme.fieldSize;
                    objectName: "periodPicker"
                    visible: ctl.report === 0 || ctl.report === 1
                    Layout.preferredWidth: 260
                    model: ctl.periods
                    textRole: "label"
                    valueRole: "id"
                    displayText: currentIndex < 0 ? qsTr("ui_hr.reports.pick_period") : currentText
                    currentIndex: ctl.periods.findIndex(p => p.id === ctl.periodId)
                    onActivated: ctl.periodId = currentValue
                }
                RowLayout {
                    visible: ctl.report === 2
                    Layout.preferredWidth: 220
                    ToolButton {
                        onClicked: ctl.month = new Date(ctl.month.getFullYear(), ctl.month.getMonth() - 1, 1)
                        contentItem: MaterialIcon { name: "chevron_left"; size: 20; color: AppColors.foreground }
                    }
                    Text { Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: (ctl.month.getMonth() + 1) + "/" + ctl.month.getFullYear(); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    ToolButton {
                        onClicked: ctl.month = new Date(ctl.month.getFullYear(), ctl.month.getMonth() + 1, 1)
                        contentItem: MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.foreground }
                    }
                }
                ComboBox { font.pixelSize: AppTheme.fieldSize;
                    visible: ctl.report === 4
                    model: [new Date().getFullYear() - 2, new Date().getFullYear() - 1, new Date().getFullYear()]
                    currentIndex: model.indexOf(ctl.year)
                    displayText: String(ctl.year)
                    onActivated: (i) => ctl.year = model[i]
                }
                ReportActions { visible: ctl.state === "ready"; builder: () => ctl.document() }
                ExportMenuButton { spec: ctl.exportSpec }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                EmptyState { anchors.centerIn: parent; visible: ctl.state === "pick"; icon: "event_note"; message: qsTr("ui_hr.reports.pick_period") }
                SkeletonList { anchors.fill: parent; rowCount: 8; visible: ctl.state === "loading" }
                ErrorRetry { anchors.centerIn: parent; width: Math.min(parent.width, 480); visible: ctl.state === "error"; title: qsTr("ui_hr.reports.load_failed"); detail: ctl.loadError; onRetry: ctl.retry() }
                ColumnLayout {
                    anchors.fill: parent
                    visible: ctl.state === "ready"
                    spacing: 12
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        Repeater {
                            model: page.doc.summary || []
                            AppCard {
                                required property var modelData
                                width: 200
                                ColumnLayout {
                                    width: parent.width
                                    Text { text: modelData.value; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                                    Text { Layout.fillWidth: true; elide: Text.ElideRight; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                            }
                        }
                    }
                    LedgerTable {
                        objectName: "reportTable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        emptyText: qsTr("auto.no_data")
                        columns: (page.doc.columns || []).map((c, i) => ({ label: c, flex: 2, align: i >= (page.doc.columns.length - 2) && ctl.report !== 2 ? "right" : "left" }))
                        rowCount: (page.doc.rows || []).length
                        cellText: (row, col) => page.doc.rows[row][col]
                    }
                }
            }
        }
    }
}
