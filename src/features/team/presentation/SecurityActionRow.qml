import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A bordered action row: icon, title and subtitle; with an action, a chevron and the
// whole row taps.
Rectangle {
    id: row
    property string title: ""
    property string subtitle: ""
    property string icon: "chevron_right"
    property bool actionable: true
    signal activated()
    Layout.fillWidth: true
    implicitHeight: lay.implicitHeight + 16
    radius: 8
    color: "transparent"
    border.color: AppColors.border
    MouseArea { anchors.fill: parent; enabled: row.actionable; onClicked: row.activated() }
    RowLayout {
        id: lay
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        MaterialIcon { name: row.icon; size: 22; color: AppColors.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; wrapMode: Text.WordWrap }
            Text { textFormat: Text.PlainText; visible: row.subtitle.length > 0; Layout.fillWidth: true; text: row.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap }
        }
        MaterialIcon { visible: row.actionable; name: "chevron_right"; size: 22; color: AppColors.mutedForeground }
    }
}
