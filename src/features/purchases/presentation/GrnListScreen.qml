import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every local goods received note, newest first. A return is raised only against a
// note the server knows; a new note takes "purchasing.grn.create".
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    GrnListController {
        id: ctl
        objectName: "listController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openScreen(spec) {
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.goods_receipt_grn")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "returnsList"
                        outlined: true
                        iconName: "assignment_return"
                        text: qsTr("auto.purchase_return_list")
                        onClicked: page.openScreen(ctl.returnsListScreen())
                    }
                    IconTextButton {
                        objectName: "newGrn"
                        visible: ctl.canCreate
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_grn")
                        onClicked: page.openScreen(ctl.newGrnScreen())
                    }
                }

                SkeletonList {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: ctl.loading
                    rowCount: 8
                }
                ErrorRetry {
                    objectName: "listError"
                    Layout.fillWidth: true
                    visible: ctl.loadError.length > 0
                    detail: ctl.loadError
                    icon: "cloud_off"
                    onRetry: ctl.retry()
                }
                EmptyState {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "local_shipping"
                    message: qsTr("auto.there_is_no_grn") + "\n" + qsTr("auto.generate_grn_after_receiving_g")
                }

                Flickable {
                    objectName: "listTable"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "grnTable"
                        width: Math.max(700, parent.parent.width)
                        minimumWidth: 700
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.goods_receipt_grn"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.status"), flex: 2 },
                            { label: "", width: 160 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var rowData: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                readonly property int rowIndex: parent ? parent.rowIndex : -1
                                implicitHeight: 28
                                implicitWidth: 40
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column <= 1
                                    font.pixelSize: AppTheme.bodySize
                                    elide: Text.ElideRight
                                    font.bold: cell.column === 0
                                    color: cell.column === 0 ? AppColors.foreground : AppColors.mutedForeground
                                    text: cell.column === 0 ? (cell.rowData.grnNo || "") : (cell.rowData.dateText || "")
                                }
                                StatusBadge {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 2
                                    label: cell.rowData.statusLabel || ""
                                    tone: AppColors.success
                                }
                                IconTextButton {
                                    objectName: "returnAction"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 3
                                    flat: true
                                    iconName: "assignment_return"
                                    text: qsTr("auto.purchase_return")
                                    onClicked: page.openScreen(ctl.returnScreen(cell.rowData))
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
