import QtQuick
import QtQuick.Layouts
import Brovan

// A key-figure card: the icon in a tinted tile and an optional chip at the top, the
// figure large and bold at the bottom with its label under it; a faint circle of the
// accent decorates the upper right corner.
DashboardPressableCard {
    id: root
    property string label: ""
    property real amount: 0
    property string valueText: Fmt.moneyWhole(amount)
    property string chip: ""
    // The figure is not known yet: a placeholder stands where it goes.
    property bool loading: false
    property string icon: "payments"
    property color accent: AppColors.inkNavy
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: 140
    clip: true

    Rectangle {
        width: 120; height: 120; radius: 60
        x: root.width - 70; y: -50
        color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.06)
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: 36; implicitHeight: 36; radius: 10
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                MaterialIcon { anchors.centerIn: parent; name: root.icon; size: 20; color: root.accent }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                visible: root.chip !== "" && !root.loading
                implicitWidth: chipText.implicitWidth + 14
                implicitHeight: chipText.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.12)
                Text { textFormat: Text.PlainText; id: chipText; objectName: "statChip"; anchors.centerIn: parent; text: root.chip; color: root.accent; font.pixelSize: AppTheme.captionSize }
            }
        }
        Item { Layout.fillHeight: true }
        SkeletonBox {
            objectName: "statPlaceholder"
            visible: root.loading
            Layout.preferredWidth: 110
            Layout.preferredHeight: 24
        }
        Text {
            textFormat: Text.PlainText
            objectName: "statAmount"
            visible: !root.loading
            Layout.fillWidth: true
            text: root.valueText
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: AppTheme.smallSize
            color: AppColors.foreground
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.smallSize
            elide: Text.ElideRight
        }
    }
}
