import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A choice among rows: a bordered row, drawn in the primary colour when selected, with
// a radio mark, the label (and an optional badge) and the description. Tapping the row
// or the mark reports `picked`. The child items show under the description only while
// the row is selected.
Rectangle {
    id: row
    property bool selected: false
    property string label: ""
    property string description: ""
    property string badge: ""
    default property alias child: extra.data
    signal picked()

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 24
    radius: AppRadius.cardR
    color: row.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.06) : AppColors.background
    border.color: row.selected ? AppColors.primary : AppColors.border
    border.width: row.selected ? 1.5 : 1

    MouseArea {
        anchors.fill: parent
        enabled: row.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: row.picked()
    }
    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            RadioButton {
                objectName: "radioMark"
                checked: row.selected
                padding: 0
                Material.accent: AppColors.primary
                onClicked: { checked = Qt.binding(() => row.selected); row.picked() }
            }
            Text {
                textFormat: Text.PlainText
                text: row.label
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                font.weight: Font.DemiBold
                color: row.selected ? AppColors.primary : AppColors.foreground
            }
            Rectangle {
                visible: row.badge.length > 0
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                Text {
                    textFormat: Text.PlainText
                    id: badgeText
                    anchors.centerIn: parent
                    text: row.badge
                    font.pixelSize: Math.round(9 * AppTheme.textScale)
                    // Type this small reads only in a darker shade of the brand blue, on
                    // the badge's tint over the row's.
                    color: AppTheme.readable(AppColors.primary, Qt.tint(Qt.tint(AppColors.background, row.color), parent.color))
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 32
            visible: row.description.length > 0
            text: row.description
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
        ColumnLayout {
            id: extra
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.topMargin: 6
            visible: row.selected && children.length > 0
            spacing: 8
        }
    }
}
