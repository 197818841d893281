import QtQuick
import Brovan

// A preview of a store image from its address, only when the address is one the
// catalogue may load; a failure shows the broken-image mark.
Rectangle {
    id: root
    property string url: ""
    property string emptyText: ""
    property bool crop: false
    property string loadable: ""
    radius: 6
    color: AppColors.secondary
    border.color: AppColors.border
    Image {
        id: image
        anchors.fill: parent
        anchors.margins: 4
        visible: root.loadable.length > 0 && status === Image.Ready
        source: root.loadable
        fillMode: root.crop ? Image.PreserveAspectCrop : Image.PreserveAspectFit
        asynchronous: true
        clip: true
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !image.visible
        text: root.url.length === 0 ? root.emptyText : "🖼̸"
        color: AppColors.mutedForeground
        font.pixelSize: root.url.length === 0 ? AppTheme.smallSize : AppTheme.titleLargeSize
    }
}
