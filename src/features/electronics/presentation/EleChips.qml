import QtQuick
import QtQuick.Controls
import Brovan

// A row of choice chips: `options` are {label, value}; the chip whose value equals
// `current` is selected; choosing one reports its value.
Flow {
    id: chips
    property var options: []
    property string current: ""
    signal chosen(string value)
    spacing: 8
    Repeater {
        model: chips.options
        delegate: Rectangle {
            required property var modelData
            readonly property bool selected: modelData.value === chips.current
            implicitWidth: label.implicitWidth + 24
            implicitHeight: 32
            radius: 16
            color: selected ? Qt.alpha(AppColors.primary, 0.14) : AppColors.card
            border.color: selected ? AppColors.primary : AppColors.border
            Text {
                textFormat: Text.PlainText
                id: label
                anchors.centerIn: parent
                text: modelData.label
                font.pixelSize: AppTheme.smallSize
                font.bold: parent.selected
                color: parent.selected ? AppColors.primary : AppColors.foreground
            }
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: chips.chosen(parent.modelData.value) }
        }
    }
}
