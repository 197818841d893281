import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The title row of the samity report screens: back (when pushed), the title, the
// date button and the reload button; further buttons go in as children.
ToolBar {
    id: root
    property Item page: null
    property string title: ""
    property string dateText: ""
    property bool loading: false
    default property alias extra: tail.data
    signal pickDate()
    signal reload()
    Material.background: AppColors.card
    height: 56
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        spacing: 8
        ToolButton {
            visible: !!root.page && !!root.page.StackView.view && root.page.StackView.view.depth > 1
            contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
            onClicked: root.page.StackView.view.pop()
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: root.title
            elide: Text.ElideRight
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            color: AppColors.foreground
        }
        IconTextButton {
            objectName: "samityDateButton"
            outlined: true
            iconName: "calendar_today"
            text: root.dateText
            onClicked: root.pickDate()
        }
        ToolButton {
            objectName: "samityReloadButton"
            enabled: !root.loading
            ToolTip.visible: hovered
            ToolTip.text: qsTr("ui_samity.common.reload")
            contentItem: MaterialIcon { name: "refresh"; size: 22; color: parent.enabled ? AppColors.foreground : AppColors.mutedForeground }
            onClicked: root.reload()
        }
        Row { id: tail; spacing: 4 }
    }
}
