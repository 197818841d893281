import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's record of who created, changed or deleted what: up to 100 entries,
// read afresh on every opening.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.audit_log")
    maxWidth: 1400
    loading: ctl.loading && !ctl.loaded && ctl.loadError.length === 0

    AuditLogController { id: ctl }

    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function toneColour(tone) {
        return tone === "success" ? AppColors.success : tone === "destructive" ? AppColors.destructive
            : tone === "primary" ? AppColors.primary : AppColors.mutedForeground
    }

    ErrorRetry {
        visible: ctl.loadError.length > 0
        Layout.fillWidth: true
        title: ctl.loadError
        onRetry: ctl.reload()
    }
    Text {
        visible: ctl.loaded && ctl.loadError.length === 0 && ctl.entries.length === 0
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("auto.no_logs_found")
        color: AppColors.mutedForeground
        font.pixelSize: AppTheme.bodySize
    }
    AppCard {
        visible: ctl.loadError.length === 0 && ctl.entries.length > 0
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(640, 56 + ctl.entries.length * 44)
        padding: 0
        LedgerTable {
            anchors.fill: parent
            columns: [
                { key: "time", label: qsTr("auto.date_time"), flex: 2 },
                { key: "user", label: qsTr("auto.user"), flex: 2 },
                { key: "action", label: qsTr("auto.action"), flex: 2 },
                { key: "entity", label: qsTr("auto.entity"), flex: 2 },
                { key: "details", label: qsTr("auto.details"), flex: 4 }
            ]
            rowCount: ctl.entries.length
            cellText: (row, key) => ctl.entries[row][key]
            cellDelegate: Component {
                Item {
                    id: cell
                    readonly property var entry: parent && parent.rowIndex >= 0 && parent.rowIndex < ctl.entries.length ? ctl.entries[parent.rowIndex] : ({})
                    readonly property string columnKey: parent && parent.columnIndex >= 0 ? ["time", "user", "action", "entity", "details"][parent.columnIndex] : ""
                    implicitHeight: 28
                    Rectangle {
                        visible: cell.columnKey === "action"
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 4
                        width: badge.implicitWidth + 12
                        height: badge.implicitHeight + 4
                        color: page.tint(page.toneColour(cell.entry.tone || ""), 0.12)
                        Text {
                            textFormat: Text.PlainText
                            id: badge
                            anchors.centerIn: parent
                            text: cell.entry.action || ""
                            color: page.toneColour(cell.entry.tone || "")
                            font.pixelSize: AppTheme.smallSize
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: cell.columnKey !== "action"
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: cell.entry[cell.columnKey] || ""
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }
        }
    }
}
