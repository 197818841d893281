import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The page frame of the desktop settings forms: the way back to the hub, the title (the
// page's own) and
// subtitle, then the content, centred and at most `maxWidth` wide, scrolling. With
// `readOnly` (a holder of the view right without the manage right) the content is
// shown but deaf to input, and a note says why; `footerContent` items (the save bar)
// sit under it and stay live. While `loading` the page shows only a spinner; with an
// `errorText` only that text (and, with `retryable`, a button that emits `retry`).
Page {
    id: page
    property string subtitle: ""
    property real maxWidth: 760
    property bool readOnly: false
    property bool loading: false
    property string errorText: ""
    property bool retryable: false
    signal retry()
    default property alias content: inner.data
    property alias footerContent: foot.data
    background: Rectangle { color: AppColors.background }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: page.loading
        running: visible
    }
    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12
        visible: !page.loading && page.errorText.length > 0
        Text {
            textFormat: Text.PlainText
            objectName: "settingsLoadError"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: page.errorText
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        IconTextButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: page.retryable
            outlined: true
            iconName: "refresh"
            text: qsTr("auto.try_again")
            onClicked: page.retry()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !page.loading && page.errorText.length === 0
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: page.maxWidth + 48
            ColumnLayout {
                id: column
                x: 24
                y: 16
                width: parent.width - 48
                spacing: 0

                IconTextButton {
                    objectName: "settingsBack"
                    flat: true
                    iconName: "arrow_back"
                    text: qsTr("auto.all_settings")
                    tone: AppColors.mutedForeground
                    onClicked: page.close()
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    Layout.bottomMargin: page.subtitle.length > 0 ? 0 : 20
                    text: page.title
                    wrapMode: Text.Wrap
                    font.pixelSize: Math.round(22 * AppTheme.textScale)
                    font.bold: true
                    color: AppColors.foreground
                }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 20
                    visible: text.length > 0
                    text: page.subtitle
                    wrapMode: Text.Wrap
                    font.pixelSize: Math.round(13 * AppTheme.textScale)
                    color: AppColors.mutedForeground
                }
                Rectangle {
                    objectName: "settingsReadOnlyNote"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    visible: page.readOnly
                    implicitHeight: note.implicitHeight + 20
                    radius: AppRadius.cardR
                    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                    Text {
                        id: note
                        anchors.fill: parent
                        anchors.margins: 10
                        text: qsTr("settings.read_only_notice")
                        wrapMode: Text.Wrap
                        font.pixelSize: Math.round(12 * AppTheme.textScale)
                        color: AppColors.foreground
                    }
                }
                ColumnLayout {
                    id: inner
                    Layout.fillWidth: true
                    spacing: 0
                    enabled: !page.readOnly
                }
                ColumnLayout {
                    id: foot
                    Layout.fillWidth: true
                    spacing: 0
                }
            }
        }
    }
}
