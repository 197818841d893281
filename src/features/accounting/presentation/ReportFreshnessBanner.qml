import QtQuick
import QtQuick.Layouts
import Brovan

// The notice above report figures that are not fresh: none for live figures (no
// height), the stored copy's notice with its time (warning colour), or the notice for
// figures computed on this computer (destructive colour). Give it the result's source
// ("live", "cached", "none") and the stored copy's time.
Rectangle {
    id: root
    property string source: "live"
    property var cachedAt: null

    ReportFreshness {
        id: fresh
        source: root.source
        cachedAt: root.cachedAt ? root.cachedAt : new Date(NaN)
    }

    readonly property color tone: fresh.cached ? AppColors.warning : AppColors.destructive
    visible: fresh.shown
    implicitWidth: 480
    implicitHeight: fresh.shown ? row.implicitHeight + 16 : 0
    radius: 8
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.4)

    RowLayout {
        id: row
        visible: fresh.shown
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8
        MaterialIcon {
            name: fresh.cached ? "cloud_off" : "warning"
            color: root.tone
            size: 18
        }
        Text {
            textFormat: Text.PlainText
            objectName: "reportFreshnessText"
            Layout.fillWidth: true
            text: fresh.text
            color: root.tone
            wrapMode: Text.WordWrap
            font.pixelSize: AppTheme.smallSize
        }
    }
}
