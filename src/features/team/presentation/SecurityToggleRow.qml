import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A bordered switch row: the switch asks for its new value, a tap elsewhere on the row
// for the opposite of the shown one; disabled, it is faded and deaf.
Rectangle {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled(bool wanted)
    Layout.fillWidth: true
    implicitHeight: lay.implicitHeight + 16
    radius: 8
    color: "transparent"
    border.color: AppColors.border
    opacity: enabled ? 1.0 : 0.5
    MouseArea { anchors.fill: parent; onClicked: row.toggled(!row.checked) }
    RowLayout {
        id: lay
        anchors.fill: parent
        anchors.margins: 8
        Switch {
            checked: row.checked
            onToggled: { const wanted = checked; checked = Qt.binding(() => row.checked); row.toggled(wanted) }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.title; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; wrapMode: Text.WordWrap }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap }
        }
    }
}
