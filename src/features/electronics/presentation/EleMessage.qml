import QtQuick
import QtQuick.Controls
import Brovan

// What stands in for an empty or failed list: the message, muted and centred, and a
// retry button when one is asked for.
Column {
    id: box
    property string message: ""
    property bool showRetry: false
    signal retry()
    spacing: 10
    Text {
        textFormat: Text.PlainText
        width: box.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: box.message
        font.pixelSize: AppTheme.bodySize
        color: AppColors.mutedForeground
    }
    Button {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: box.showRetry
        flat: true
        text: qsTr("ui_electronics.retry")
        onClicked: box.retry()
    }
}
