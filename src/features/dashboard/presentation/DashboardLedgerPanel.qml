import QtQuick
import QtQuick.Layouts
import Brovan

// A summary panel: a section label and lines of label and amount (whole taka) in the
// line's colour; a bold line comes after a divider.
Rectangle {
    id: root
    property string title: ""
    // { label, amount, tone, bold }
    property var lines: []
    // The amounts are not known yet: placeholders stand in their place.
    property bool loading: false
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    Layout.alignment: Qt.AlignTop
    implicitHeight: body.implicitHeight + 32
    radius: 14
    color: AppColors.card
    border.color: AppColors.border
    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8
        DashboardSectionLabel { Layout.fillWidth: true; text: root.title }
        LayoutRepeater {
            model: root.lines
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 6
                Rectangle { visible: !!modelData.bold; Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                RowLayout {
                    Layout.fillWidth: true
                    // A long label wraps beside a wide amount rather than being cut.
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.label
                        wrapMode: Text.Wrap
                        color: AppColors.foreground
                        font.pixelSize: modelData.bold ? AppTheme.bodyLargeSize : AppTheme.bodySize
                        font.weight: modelData.bold ? Font.DemiBold : Font.Normal
                    }
                    SkeletonBox { visible: root.loading; Layout.preferredWidth: 60; Layout.preferredHeight: 14 }
                    Text {
                        textFormat: Text.PlainText
                        visible: !root.loading
                        text: Fmt.moneyWhole(modelData.amount)
                        color: modelData.tone
                        font.bold: true
                        font.pixelSize: modelData.bold ? AppTheme.bodyLargeSize : AppTheme.bodySize
                    }
                }
            }
        }
    }
}
