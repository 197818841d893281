import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The frame of the settings area's own pages: the back control to all settings, a
// title and subtitle, and the page's content in a centred scrolling column.
Page {
    id: frame
    property string pageTitle: ""
    property string subtitle: ""
    property real maxWidth: 760
    property bool loading: false
    default property alias content: column.data
    property alias headerExtra: headerRow.data
    background: Rectangle { color: AppColors.canvas }

    function closePage() {
        if (StackView.view)
            StackView.view.pop()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: frame.loading
        running: visible
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !frame.loading
        contentHeight: outer.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: outer
            width: Math.max(0, Math.min(frame.maxWidth, scroller.width - 48))
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12
            Button {
                flat: true
                icon.source: ""
                text: "← " + qsTr("auto.all_settings")
                onClicked: frame.closePage()
            }
            RowLayout {
                id: headerRow
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Text {
                        textFormat: Text.PlainText
                        text: frame.pageTitle
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: frame.subtitle.length > 0
                        text: frame.subtitle
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                    }
                }
            }
            ColumnLayout {
                id: column
                Layout.fillWidth: true
                spacing: 12
            }
        }
    }
}
