import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Budgets beside the selected budget's heads. The heads are read when a budget is chosen
// and after a head is added. Both dialogs keep their guard while the save runs, and
// stay open, with the failure shown, when it fails.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    BudgetController {
        id: ctl
        objectName: "budgetController"
        onNotice: (text, kind) => snack.show(text, kind)
        onBudgetCreated: budgetDialog.close()
        onLineAdded: lineDialog.close()
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Rectangle {
                Layout.fillHeight: true
                Layout.preferredWidth: 320
                color: AppColors.background
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.rightMargin: 1
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        Text {
                            Layout.fillWidth: true
                            text: qsTr("auto.budget")
                            font.pixelSize: AppTheme.titleLargeSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        ToolButton {
                            objectName: "newBudget"
                            icon.source: ""
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.new_budget")
                            contentItem: MaterialIcon { name: "add_circle_outline"; size: 22; color: AppColors.primary }
                            onClicked: budgetDialog.openFresh()
                        }
                    }
                    SkeletonList { Layout.fillWidth: true; Layout.margins: 12; visible: ctl.loading; rowCount: 8 }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.margins: 16
                        visible: ctl.loadError.length > 0
                        text: ctl.loadError
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.destructive
                    }
                    ColumnLayout {
                        objectName: "noBudget"
                        Layout.fillWidth: true
                        Layout.topMargin: 48
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "pie_chart_outline"; size: 48; color: AppColors.mutedForeground }
                        Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.no_budget"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                    }
                    ListView {
                        id: budgetList
                        objectName: "budgetList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                        clip: true
                        model: ctl.count
                        delegate: ItemDelegate {
                            id: entry
                            required property int index
                            readonly property var b: ctl.count >= 0 ? ctl.row(index) : ({})
                            width: budgetList.width
                            background: Rectangle { color: entry.b.id === ctl.selectedId ? Qt.alpha(AppColors.primary, 0.08) : "transparent" }
                            onClicked: ctl.selectedId = entry.b.id
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 8
                                    color: Qt.alpha(AppColors.primary, 0.10)
                                    MaterialIcon { anchors.centerIn: parent; name: "pie_chart"; size: 20; color: AppColors.primary }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: entry.b.name || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; text: entry.b.yearLine || ""; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                }
                            }
                        }
                    }
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool shown: !ctl.loading && ctl.loadError.length === 0 && ctl.selected.id !== undefined
                Text {
                    objectName: "selectPrompt"
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length === 0 && !parent.shown
                    text: qsTr("auto.select_an_item_to_view_details")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
                ColumnLayout {
                    objectName: "budgetDetail"
                    anchors.fill: parent
                    anchors.margins: 24
                    visible: parent.shown
                    spacing: 16
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: ctl.selected.name || ""
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.titleLargeSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        IconTextButton {
                            objectName: "addHead"
                            highlighted: true
                            iconName: "add"
                            text: qsTr("auto.khat_yoga")
                            onClicked: lineDialog.openFresh()
                        }
                    }
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.linesLoading; running: visible }
                    Text {
                        objectName: "noHeads"
                        Layout.fillWidth: true
                        Layout.topMargin: 32
                        visible: !ctl.linesLoading && ctl.lines.length === 0
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("auto.no_budget_sector_nadd_sector_w")
                        wrapMode: Text.WordWrap
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    Rectangle {
                        objectName: "budgetTotal"
                        Layout.fillWidth: true
                        visible: !ctl.linesLoading && ctl.lines.length > 0
                        implicitHeight: 56
                        radius: AppTheme.cardRadius
                        color: Qt.alpha(AppColors.primary, 0.08)
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            Text { Layout.fillWidth: true; text: qsTr("auto.total_budget"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; text: Fmt.money(ctl.linesTotal); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.primary }
                        }
                    }
                    LedgerTable {
                        objectName: "headTable"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.linesLoading && ctl.lines.length > 0
                        rowCount: ctl.lines.length
                        cellText: (row, column) => column === 0 ? ctl.lines[row].name : Fmt.money(ctl.lines[row].amount)
                        columns: [
                            { label: qsTr("auto.budget_head"), flex: 4 },
                            { label: qsTr("auto.allocation"), flex: 2, align: "right" }
                        ]
                    }
                }
            }
        }
    }

    TitledDialog {
        id: budgetDialog
        objectName: "budgetDialog"
        title: qsTr("auto.new_budget")
        anchors.centerIn: parent
        modal: true
        width: 420
        function openFresh() {
            budgetName.text = ""
            yearBox.currentIndex = Math.max(0, yearBox.indexOfValue(ctl.presetYear))
            open()
        }
        ColumnLayout {
            width: parent.width
            spacing: 10
            TextField { id: budgetName; objectName: "budgetName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.budget_name") }
            Text { text: qsTr("ui_banking.fiscal_year"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            ComboBox {
                id: yearBox
                objectName: "fiscalYear"
                Layout.fillWidth: true
                font.pixelSize: AppTheme.fieldSize
                model: ctl.fiscalYears
                displayText: Fmt.localiseDigits(String(currentValue !== undefined ? currentValue : ctl.presetYear))
                Component.onCompleted: currentIndex = Math.max(0, indexOfValue(ctl.presetYear))
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; onClicked: budgetDialog.close() }
            Button {
                objectName: "createBudget"
                text: qsTr("auto.made_up")
                flat: true
                enabled: !ctl.busy
                onClicked: ctl.createBudget(budgetName.text, yearBox.currentValue)
            }
        }
    }

    TitledDialog {
        id: lineDialog
        objectName: "lineDialog"
        title: qsTr("auto.add_budget_sector")
        anchors.centerIn: parent
        modal: true
        width: 420
        function openFresh() {
            headName.text = ""
            allocated.text = ""
            open()
        }
        ColumnLayout {
            width: parent.width
            spacing: 10
            TextField { id: headName; objectName: "headName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.head_name") }
            TextField {
                id: allocated
                onTextChanged: Fmt.showTypedDigits(allocated)
                objectName: "allocatedAmount"
                Layout.fillWidth: true
                maximumLength: TextLimits.number
                leftPadding: 30
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                font.pixelSize: AppTheme.fieldSize
                placeholderText: qsTr("ui_banking.allocated_amount")
                Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.canceled"); flat: true; onClicked: lineDialog.close() }
            Button {
                objectName: "addLine"
                text: qsTr("auto.added")
                flat: true
                enabled: !ctl.busy
                onClicked: ctl.addLine(headName.text, allocated.text)
            }
        }
    }

    SnackBarHost { id: snack }
}
