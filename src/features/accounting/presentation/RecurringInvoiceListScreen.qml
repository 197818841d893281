import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The recurring bills, active first: each with its schedule, its sync cloud and its
// switch; a long press asks to delete it. New templates and the switch take
// "accounting.invoice.create", deleting "accounting.invoice.delete".
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    RecurringInvoiceListController {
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
                        text: qsTr("auto.recurring_invoice")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newTemplate"
                        visible: ctl.canCreate
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_button")
                        onClicked: page.openScreen(ctl.newTemplateScreen())
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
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
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "repeat"
                    message: qsTr("auto.no_recurring_invoice_found") + "\n" + qsTr("auto.tap_new_for_rent_subscription")
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    padding: 0
                    implicitHeight: rows.implicitHeight
                    ColumnLayout {
                        id: rows
                        width: parent.width
                        spacing: 0
                        LayoutRepeater {
                            model: ctl.count
                            delegate: Item {
                                id: rowItem
                                required property int index
                                readonly property var rowData: ctl.count >= 0 ? ctl.row(index) : ({})
                                objectName: "templateRow"
                                Layout.fillWidth: true
                                implicitHeight: 64
                                Rectangle {
                                    visible: rowItem.index > 0
                                    width: parent.width
                                    height: 1
                                    color: AppColors.border
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    enabled: ctl.canDelete
                                    onPressAndHold: {
                                        confirm.templateId = rowItem.rowData.id
                                        confirm.name = rowItem.rowData.name
                                        ctl.pickForDelete(rowItem.rowData.id)
                                        confirm.open()
                                    }
                                }
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 16
                                    anchors.rightMargin: 16
                                    spacing: 12
                                    Rectangle {
                                        implicitWidth: 36
                                        implicitHeight: 36
                                        radius: 18
                                        readonly property color tone: rowItem.rowData.active ? AppColors.success : AppColors.mutedForeground
                                        color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
                                        MaterialIcon { anchors.centerIn: parent; name: "repeat"; size: 20; color: parent.tone }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Text {
                                            textFormat: Text.PlainText
                                            Layout.fillWidth: true
                                            text: rowItem.rowData.name || ""
                                            font.pixelSize: AppTheme.bodyLargeSize
                                            font.bold: true
                                            elide: Text.ElideRight
                                            color: AppColors.foreground
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            objectName: "subtitle"
                                            Layout.fillWidth: true
                                            text: rowItem.rowData.subtitle || ""
                                            font.pixelSize: AppTheme.bodySize
                                            elide: Text.ElideRight
                                            color: AppColors.mutedForeground
                                        }
                                    }
                                    MaterialIcon {
                                        objectName: "syncCloud"
                                        name: rowItem.rowData.synced ? "cloud_done" : "cloud_queue"
                                        size: 18
                                        color: rowItem.rowData.synced ? AppColors.success : AppColors.mutedForeground
                                    }
                                    Switch {
                                        objectName: "activeSwitch"
                                        checked: !!rowItem.rowData.active
                                        enabled: ctl.canCreate
                                        onToggled: {
                                            const id = rowItem.rowData.id
                                            // The stored flag decides; the list shows it again.
                                            checked = Qt.binding(() => !!rowItem.rowData.active)
                                            ctl.toggle(id)
                                        }
                                    }
                                    ToolButton {
                                        objectName: "deleteTemplate"
                                        visible: ctl.canDelete
                                        enabled: !ctl.busy
                                        contentItem: MaterialIcon { name: "delete"; size: 18; color: AppColors.destructive }
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("auto.delete")
                                        onClicked: {
                                            confirm.templateId = rowItem.rowData.id
                                            confirm.name = rowItem.rowData.name
                                            ctl.pickForDelete(rowItem.rowData.id)
                                            confirm.open()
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

    AppDialog {
        id: confirm
        objectName: "deleteConfirm"
        property var templateId: 0
        property string name: ""
        contentItem: ColumnLayout {
            implicitWidth: 420
            spacing: 12
            Text {
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("auto.confirm_delete_question")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: confirm.name
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { text: qsTr("auto.no"); flat: true; onClicked: confirm.close() }
                Button {
                    objectName: "confirmDelete"
                    text: qsTr("auto.delete")
                    highlighted: true
                    Material.accent: AppColors.destructive
                    onClicked: {
                        confirm.close()
                        ctl.deleteTemplate(confirm.templateId)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
