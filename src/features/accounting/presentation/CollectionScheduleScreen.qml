import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The customers to visit on a weekday (today's when it opens): what each owes by the
// local books, the total to collect and a call action. A row opens the customer's page.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    CollectionScheduleController {
        id: ctl
        objectName: "scheduleController"
    }

    function openProfile(index) {
        const spec = ctl.profileScreen(index)
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }

    Text {
        objectName: "featureOff"
        anchors.centerIn: parent
        visible: !ctl.featureOn
        text: qsTr("auto.feature_disabled_enable_in_web")
        font.pixelSize: AppTheme.bodySize
        color: AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.featureOn
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.collection_schedule")
                        font.pixelSize: AppTheme.titleLargeSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Text {
                        text: qsTr("auto.include_paid")
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }
                    Switch {
                        objectName: "includePaid"
                        checked: ctl.includePaid
                        onToggled: ctl.includePaid = checked
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }
                ErrorRetry {
                    objectName: "scheduleError"
                    Layout.fillWidth: true
                    visible: ctl.loadError.length > 0
                    detail: ctl.loadError
                    icon: "cloud_off"
                    onRetry: ctl.retry()
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 16
                    visible: !ctl.loading && ctl.loadError.length === 0

                    Flickable {
                        Layout.fillWidth: true
                        implicitHeight: chips.implicitHeight
                        contentWidth: chips.implicitWidth
                        clip: true
                        flickableDirection: Flickable.HorizontalFlick
                        boundsBehavior: Flickable.StopAtBounds
                        Row {
                            id: chips
                            spacing: 8
                            Repeater {
                                model: ctl.chips
                                delegate: Button {
                                    required property var modelData
                                    objectName: "dayChip_" + modelData.code
                                    flat: !modelData.selected
                                    checkable: false
                                    highlighted: modelData.selected
                                    font.bold: modelData.selected
                                    text: modelData.label
                                    onClicked: ctl.day = modelData.code
                                }
                            }
                        }
                    }

                    AppCard {
                        Layout.fillWidth: true
                        implicitHeight: summary.implicitHeight + 32
                        RowLayout {
                            id: summary
                            anchors.fill: parent
                            anchors.margins: 16
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 4
                                Text {
                                    text: qsTr("auto.today_collectible")
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.mutedForeground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "scheduleTotal"
                                    text: ctl.totalText
                                    font.pixelSize: AppTheme.headlineSmallSize
                                    font.bold: true
                                    color: AppColors.foreground
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "peopleCount"
                                text: I18n.fill(qsTr("auto.people_count"), { count: Fmt.count(ctl.count) })
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.mutedForeground
                            }
                        }
                    }

                    Text {
                        textFormat: Text.PlainText
                        objectName: "noDayLine"
                        visible: ctl.noDayCount >= 1
                        text: I18n.fill(qsTr("auto.customers_no_collection_day_set"), { count: Fmt.count(ctl.noDayCount) })
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.mutedForeground
                    }

                    Text {
                        objectName: "noDueText"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 24
                        visible: ctl.count === 0
                        text: qsTr("auto.no_due_customers_today")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }

                    LedgerTable {
                        id: table
                        objectName: "scheduleTable"
                        Layout.fillWidth: true
                        visible: ctl.count > 0
                        minimumWidth: 720
                        boundedHeight: false
                        rowCount: ctl.count
                        rowTapEnabled: true
                        onRowTapped: (index) => page.openProfile(index)
                        columns: [
                            { label: qsTr("auto.customer"), flex: 3 },
                            { label: qsTr("auto.area"), flex: 2 },
                            { label: qsTr("auto.mobile"), flex: 2 },
                            { label: qsTr("auto.today_collectible"), flex: 2, align: "right" },
                            { label: "", width: 44 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property int rowIndex: parent ? parent.rowIndex : -1
                                readonly property var rowData: rowIndex >= 0 && ctl.revision >= 0 ? ctl.row(rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                implicitWidth: 40
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column === 0
                                    spacing: 6
                                    Text {
                                        textFormat: Text.PlainText
                                        width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 6 : 0))
                                        text: cell.rowData.name || ""
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppColors.foreground
                                    }
                                    StatusBadge {
                                        id: badge
                                        visible: (cell.rowData.badge || "").length > 0
                                        label: cell.rowData.badge || ""
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column >= 1 && cell.column <= 3
                                    horizontalAlignment: cell.column === 3 ? Text.AlignRight : Text.AlignLeft
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: cell.column === 3
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: cell.column === 3 ? AppColors.destructive : AppColors.mutedForeground
                                    text: cell.column === 1 ? (cell.rowData.area || "")
                                        : cell.column === 2 ? (cell.rowData.phone || "")
                                        : (cell.rowData.due || "")
                                }
                                LedgerAction {
                                    objectName: "callAction"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 4 && !!cell.rowData.hasPhone
                                    icon: "call"
                                    label: qsTr("auto.call")
                                    tone: AppColors.success
                                    onTapped: ctl.call(cell.rowIndex)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
