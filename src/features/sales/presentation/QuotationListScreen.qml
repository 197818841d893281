import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The quotations stored on this device, newest first, searched by number; a tap opens
// the quotation's view ("QuotationReceiptScreen", given `quotationId`, the local id).
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    QuotationListController { id: ctl }

    function tone(name) {
        return name === "success" ? AppColors.success : name === "destructive" ? AppColors.destructive
            : name === "primary" ? AppColors.primary : AppColors.warning
    }
    function openQuotation(row) {
        const r = ctl.rows[row]
        if (!r || !page.StackView.view)
            return
        const spec = AppMenu.resolveType("QuotationReceiptScreen", "কোটেশন", "Quotation", { quotationId: r.id })
        page.StackView.view.push(spec.url, spec.properties)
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
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.quotation")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Button {
                        objectName: "newQuotation"
                        visible: ctl.canCreate
                        highlighted: true
                        icon.name: "add"
                        text: qsTr("auto.new_quotation_1")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateQuotationScreen.qml"))
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.loading && ctl.loadError.length > 0
                    text: "Error: " + ctl.loadError
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0
                    padding: 16
                    implicitHeight: listBox.implicitHeight + 32
                    ColumnLayout {
                        id: listBox
                        width: parent.width
                        spacing: 14
                        TextField {
                            maximumLength: TextLimits.search
                            id: search
                            objectName: "quotationSearch"
                            Layout.preferredWidth: 320
                            placeholderText: qsTr("auto.search")
                            font.pixelSize: AppTheme.fieldSize
                            leftPadding: 32
                            selectByMouse: true
                            onTextChanged: ctl.search = text
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                x: 8
                                name: "search"
                                size: 18
                                color: AppColors.mutedForeground
                            }
                        }
                        ColumnLayout {
                            Layout.alignment: Qt.AlignHCenter
                            Layout.topMargin: 32
                            Layout.bottomMargin: 32
                            visible: ctl.rows.length === 0
                            spacing: 10
                            MaterialIcon {
                                Layout.alignment: Qt.AlignHCenter
                                name: "description"
                                size: 56
                                color: AppColors.mutedForeground
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "quotationEmpty"
                                Layout.alignment: Qt.AlignHCenter
                                text: ctl.totalCount === 0 ? qsTr("auto.there_is_no_quotation") : qsTr("auto.no_matching_records")
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.mutedForeground
                            }
                        }
                        LedgerTable {
                            id: table
                            objectName: "quotationTable"
                            Layout.fillWidth: true
                            visible: ctl.rows.length > 0
                            boundedHeight: false
                            rowTapEnabled: true
                            rowCount: ctl.rows.length
                            columns: [
                                { label: qsTr("auto.quotation"), flex: 3 },
                                { label: qsTr("auto.date"), flex: 2 },
                                { label: qsTr("auto.grand_total"), flex: 2, align: "right" },
                                { label: qsTr("auto.status"), flex: 2 }
                            ]
                            onRowTapped: (row) => page.openQuotation(row)
                            cellDelegate: Component {
                                Item {
                                    readonly property var rowData: parent && parent.rowIndex >= 0 && parent.rowIndex < ctl.rows.length ? ctl.rows[parent.rowIndex] : ({})
                                    readonly property int column: parent ? parent.columnIndex : 0
                                    implicitHeight: 24
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.fill: parent
                                        visible: parent.column !== 3
                                        verticalAlignment: Text.AlignVCenter
                                        horizontalAlignment: parent.column === 2 ? Text.AlignRight : Text.AlignLeft
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: parent.column === 0 || parent.column === 2
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppColors.foreground
                                        text: parent.column === 0 ? (parent.rowData.number || "")
                                            : parent.column === 1 ? (parent.rowData.dateText || "")
                                            : parent.column === 2 ? (parent.rowData.totalText || "") : ""
                                    }
                                    StatusBadge {
                                        visible: parent.column === 3
                                        anchors.verticalCenter: parent.verticalCenter
                                        code: parent.rowData.status || ""
                                        tone: page.tone(parent.rowData.tone || "")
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
