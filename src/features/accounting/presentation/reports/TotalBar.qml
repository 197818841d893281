import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A statement's total line: the label and the amount's magnitude; emphasised, in the
// success colour for 0 or more and the destructive colour below.
Rectangle {
    id: bar
    property string label: ""
    property real amount: 0
    property bool emphasised: false
    readonly property color tone: amount >= 0 ? AppColors.success : AppColors.destructive
    Layout.fillWidth: true
    implicitHeight: emphasised ? 60 : 48
    radius: 12
    color: emphasised ? Qt.rgba(tone.r, tone.g, tone.b, 0.12) : AppColors.background
    border.color: emphasised ? tone : AppColors.border
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        Label {
            textFormat: Text.PlainText
            text: bar.label
            font.bold: true
            font.pixelSize: bar.emphasised ? AppTheme.titleSize : AppTheme.bodySize
            color: bar.emphasised ? bar.tone : AppColors.foreground
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "totalAmount"
            text: Fmt.money(Math.abs(bar.amount))
            font.bold: true
            font.pixelSize: bar.emphasised ? AppTheme.headlineSmallSize : AppTheme.bodySize
            color: bar.emphasised ? bar.tone : AppColors.foreground
        }
    }
}
