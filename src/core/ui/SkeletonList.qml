import QtQuick
import QtQuick.Layouts
import Brovan

// Placeholder cards while a list loads: optional avatar circle, two text lines and
// an amount. It does not scroll, so it can sit inside a scrolling page.
Column {
    id: root
    property int rowCount: 6
    property bool leading: false
    property real padding: 12
    spacing: 8
    Repeater {
        model: root.rowCount
        AppCard {
            width: root.width
            padding: root.padding
            implicitHeight: 64
            RowLayout {
                anchors.fill: parent
                spacing: 12
                SkeletonBox {
                    visible: root.leading
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 18
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SkeletonBox { Layout.fillWidth: true; Layout.preferredHeight: 12 }
                    SkeletonBox { Layout.preferredWidth: 120; Layout.preferredHeight: 10 }
                }
                SkeletonBox { Layout.preferredWidth: 60; Layout.preferredHeight: 14 }
            }
        }
    }
}
