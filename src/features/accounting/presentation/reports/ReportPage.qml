import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The frame of every financial report: the title with the report's actions at its end,
// the notice that says where the figures came from, then the report's own body filling
// the rest (its tables build only the rows in view).
Page {
    id: page
    property string reportTitle: ""
    property string source: "live"
    property var cachedAt: null
    property bool showBanner: true
    property real maxWidth: 1400
    default property alias content: body.data
    property alias actions: actionRow.data
    property alias headerExtra: extraRow.data
    background: Rectangle { color: AppColors.canvas }

    ColumnLayout {
        id: frame
        width: Math.min(parent.width - 48, page.maxWidth)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 20
        anchors.bottomMargin: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                textFormat: Text.PlainText
                objectName: "reportTitle"
                text: page.reportTitle
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
                Layout.maximumWidth: frame.width * 0.45
            }
            Row { id: extraRow; spacing: 8; Layout.alignment: Qt.AlignVCenter }
            Item { Layout.fillWidth: true }
            Row { id: actionRow; spacing: 8; Layout.alignment: Qt.AlignVCenter }
        }
        ReportFreshnessBanner {
            objectName: "freshnessBanner"
            Layout.fillWidth: true
            visible: page.showBanner && page.source !== "live"
            source: page.showBanner ? page.source : "live"
            cachedAt: page.cachedAt
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
        }
    }
}
