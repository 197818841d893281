import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The app bar of an electronics page: a back button when the page lies on another,
// the title and, when `refresh` is set, the shared refresh action.
Rectangle {
    id: bar
    property string title: ""
    property var refresh: null
    property Item page: null
    implicitHeight: 64
    color: AppColors.background
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8
        ToolButton {
            visible: bar.page !== null && bar.page.StackView.view !== null && bar.page.StackView.index > 0
            contentItem: MaterialIcon { name: "arrow_back"; size: 20; color: AppColors.foreground }
            onClicked: bar.page.StackView.view.pop()
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: bar.title
            elide: Text.ElideRight
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            color: AppColors.foreground
        }
        RefreshAction {
            visible: bar.refresh !== null
            refresh: bar.refresh
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
}
