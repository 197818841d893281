import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One employee's payslip of one period as the server computes it, fetched anew on every
// opening: identity, earnings and deductions, net salary and the month's attendance.
Page {
    id: page
    objectName: "payslipScreen"
    property string periodId: ""
    property string employeeId: ""
    property string employeeName: ""
    background: Rectangle { color: AppColors.canvas }

    PayslipController {
        id: ctl
        periodId: page.periodId
        employeeId: page.employeeId
    }

    header: ToolBar {
        Material.background: AppColors.canvas
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.employeeName; font.pixelSize: AppTheme.appBarTitleSize; font.weight: Font.DemiBold; color: AppColors.foreground }
        }
    }

    readonly property var slip: ctl.payslip

    SkeletonList { anchors.fill: parent; anchors.margins: 24; rowCount: 6; visible: ctl.state === "loading" }
    ErrorRetry {
        anchors.centerIn: parent
        width: Math.min(parent.width, 480)
        visible: ctl.state === "error"
        title: qsTr("ui_hr.payslip.load_failed")
        detail: ctl.loadError
        icon: "cloud_off"
        onRetry: ctl.retry()
    }

    component Block: AppCard {
        id: block
        property string title: ""
        property var lines: []
        property bool deductions: false
        visible: lines.length > 0
        ColumnLayout {
            width: parent.width
            spacing: 6
            Text { textFormat: Text.PlainText; text: block.title; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
            LayoutRepeater {
                model: block.lines
                ColumnLayout {
                    id: lineRow
                    required property var modelData
                    required property int index
                    readonly property bool last: index === block.lines.length - 1
                    Layout.fillWidth: true
                    spacing: 4
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border; visible: lineRow.last && block.lines.length >= 2 }
                    RowLayout {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: lineRow.modelData.label; font.pixelSize: AppTheme.bodySize; font.weight: lineRow.last ? Font.Bold : Font.Medium; color: AppColors.foreground }
                        Text {
                            textFormat: Text.PlainText
                            text: (block.deductions && lineRow.modelData.amount > 0 ? "\u2212" : "") + Fmt.money(lineRow.modelData.amount)
                            font.pixelSize: AppTheme.bodySize
                            font.weight: lineRow.last ? Font.Bold : Font.Medium
                            color: block.deductions ? AppColors.destructive : AppColors.foreground
                        }
                    }
                }
            }
        }
    }

    ScrollView {
        anchors.fill: parent
        visible: ctl.state === "ready"
        contentWidth: availableWidth
        ColumnLayout {
            width: Math.min(760, parent.width - 48)
            x: (parent.width - width) / 2
            y: 24
            spacing: 16
            AppCard {
                Layout.fillWidth: true
                RowLayout {
                    width: parent.width
                    ColumnLayout {
                        Layout.fillWidth: true
                        // Filling, so the badges stand at the card's right end.
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: page.slip.employeeName || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            objectName: "identityLine"
                            text: [page.slip.employeeNumber || "", page.slip.designation || "", page.slip.department || ""].filter(s => s.length > 0).join(" \u00B7 ")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                        }
                    }
                    ColumnLayout {
                        Layout.alignment: Qt.AlignRight | Qt.AlignTop
                        StatusBadge { Layout.alignment: Qt.AlignRight; label: HrPayText.payslipMonthName(page.slip.month || 0) + " " + Fmt.localiseDigits(String(page.slip.year || 0)); tone: AppColors.primary }
                        StatusBadge { Layout.alignment: Qt.AlignRight; label: HrPayText.payslipStatusLabel(page.slip.status || ""); tone: page.slip.status === "paid" ? AppColors.success : AppColors.warning }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                // Each block keeps its half of the row, also when the other one has no lines.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: earningsBlock.visible ? earningsBlock.implicitHeight : 0
                    Block { id: earningsBlock; objectName: "earningsBlock"; width: parent.width; title: qsTr("ui_hr.payslip.earnings"); lines: page.slip.earnings || [] }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    implicitHeight: deductionsBlock.visible ? deductionsBlock.implicitHeight : 0
                    Block { id: deductionsBlock; objectName: "deductionsBlock"; width: parent.width; title: qsTr("ui_hr.payslip.deductions"); lines: page.slip.deductions || []; deductions: true }
                }
            }
            AppCard {
                Layout.fillWidth: true
                RowLayout {
                    width: parent.width
                    Text { Layout.fillWidth: true; text: qsTr("ui_hr.payslip.net_salary"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; text: Fmt.money(page.slip.netSalary || 0); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.primary }
                }
            }
            AppCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 8
                    Text { text: qsTr("ui_hr.hub.attendance"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 6
                        Repeater {
                            model: page.slip.attendance || []
                            StatusBadge { required property var modelData; label: HrPayText.attendanceLabel(modelData.key) + " " + Fmt.count(modelData.count); tone: AppColors.mutedForeground }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: (page.slip.payableDays || 0) >= (page.slip.workingDays || 0)
                              ? I18n.fill(qsTr("auto.working_days"), { workingDays: Fmt.qty(page.slip.workingDays || 0) })
                              : I18n.fill(qsTr("auto.working_days_partial_payable"), { workingDays: Fmt.qty(page.slip.workingDays || 0), payableDays: Fmt.qty(page.slip.payableDays || 0) })
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                }
            }
            Item { implicitHeight: 24 }
        }
    }
}
