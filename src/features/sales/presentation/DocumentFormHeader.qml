import QtQuick
import QtQuick.Layouts
import Brovan

// The header line of a document form: a back link (the list it came from) | the title.
RowLayout {
    id: root
    property string backText: ""
    property string titleText: ""
    signal back()
    spacing: 10
    MouseArea {
        objectName: "documentBack"
        implicitWidth: backRow.implicitWidth
        implicitHeight: backRow.implicitHeight
        cursorShape: Qt.PointingHandCursor
        onClicked: root.back()
        RowLayout {
            id: backRow
            spacing: 4
            MaterialIcon { name: "arrow_back"; size: 18; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; text: root.backText; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
        }
    }
    Text { text: "|"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.titleText
        font.pixelSize: AppTheme.titleLargeSize
        font.bold: true
        color: AppColors.foreground
        elide: Text.ElideRight
    }
}
