import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The service and repair desk: the jobs by status, a new job, and the update of a job
// for those who manage them.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    EleListController { id: ctl; kind: "service" }
    Component { id: createSheet; ServiceJobSheet { } }
    Component { id: updateSheet; ServiceJobUpdateSheet { } }

    function newJob() {
        const s = createSheet.createObject(page)
        s.notice.connect((t, k) => snack.show(t, k))
        s.closed.connect(() => s.destroy())
        s.open()
    }
    function update(job) {
        const s = updateSheet.createObject(page)
        s.start(job)
        s.notice.connect((t, k) => snack.show(t, k))
        s.closed.connect(() => s.destroy())
        s.open()
    }
    function statusOptions() {
        const out = [{ label: qsTr("ui_electronics.all"), value: "" }]
        for (const s of ["open", "in_progress", "done", "delivered", "cancelled"])
            out.push({ label: qsTr("ui_electronics_serials.svc_" + s), value: s })
        return out
    }

    header: ElePageHeader { title: qsTr("ui_electronics_serials.service_title"); page: page; refresh: () => ctl.refresh() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        EleChips {
            Layout.fillWidth: true
            current: ctl.filter
            options: page.statusOptions()
            onChosen: (v) => ctl.filter = v
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
            EleMessage {
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: !ctl.loading && (ctl.loadError.length > 0 || (ctl.hasValue && ctl.count === 0))
                message: ctl.loadError.length > 0 ? ctl.loadError : qsTr("ui_electronics_serials.no_jobs")
                showRetry: ctl.loadError.length > 0
                onRetry: ctl.refresh()
            }
            ListView {
                id: list
                objectName: "jobList"
                anchors.fill: parent
                visible: ctl.hasValue && ctl.count > 0
                clip: true
                spacing: 8
                model: ctl.rows
                footer: Item { height: 88 }
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: AppCard {
                    id: tile
                    required property var modelData
                    width: Math.min(list.width, 1100)
                    tappable: ctl.canManageJobs
                    onTapped: page.update(modelData)
                    implicitHeight: body.implicitHeight + 24
                    RowLayout {
                        id: body
                        anchors.fill: parent
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            RowLayout {
                                spacing: 8
                                Text { textFormat: Text.PlainText; text: tile.modelData.jobNumber; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                ElePill { label: tile.modelData.statusLabel; tone: tile.modelData.statusTone }
                                ElePill { visible: tile.modelData.isWarranty; label: qsTr("ui_electronics_serials.warranty_job"); tone: "success" }
                            }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: tile.modelData.productLabel.length > 0; text: tile.modelData.productLabel; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.issue; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: tile.modelData.meta.length > 0; text: tile.modelData.meta; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        }
                        Text { textFormat: Text.PlainText; visible: tile.modelData.chargeText.length > 0; text: tile.modelData.chargeText; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                        ToolButton {
                            visible: tile.modelData.phone.length > 0
                            contentItem: MaterialIcon { name: "call"; size: 20; color: AppColors.success }
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_electronics.call")
                            onClicked: ctl.call(tile.modelData.phone)
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "newJob"
        visible: ctl.canManageJobs
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        Material.background: AppTheme.filledFill
        contentItem: Row {
            spacing: 6
            leftPadding: 8
            rightPadding: 8
            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("ui_electronics_serials.new_service_job"); color: "white"; font.bold: true; font.pixelSize: AppTheme.bodySize; anchors.verticalCenter: parent.verticalCenter }
        }
        ToolTip.visible: hovered
        ToolTip.text: qsTr("ui_electronics_serials.new_service_job")
        onClicked: page.newJob()
    }

    SnackBarHost { id: snack }
}
