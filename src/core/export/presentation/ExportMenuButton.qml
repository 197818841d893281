import QtQuick
import QtQuick.Controls
import Brovan

// The server's spreadsheet and PDF exports of one report: a download button whose menu
// offers the formats its export description (`spec`) lists. Nothing shows without one or without targets;
// a progress ring stands in its place while an export runs.
Item {
    id: root
    property var spec: undefined
    readonly property bool busy: controller.busy

    implicitWidth: !controller.hasExcel && !controller.hasPdf ? 0 : (busy ? 20 + 28 : button.implicitWidth)
    implicitHeight: !controller.hasExcel && !controller.hasPdf ? 0 : button.implicitHeight
    visible: controller.hasExcel || controller.hasPdf

    ExportMenuController {
        id: controller
        spec: root.spec
    }

    BusyIndicator {
        objectName: "exportBusy"
        visible: root.busy
        running: root.busy
        anchors.centerIn: parent
        width: 20
        height: 20
        ToolTip.visible: hoverBusy.hovered
        ToolTip.text: qsTr("export.preparing")
        HoverHandler { id: hoverBusy }
    }

    ToolButton {
        id: button
        objectName: "export-menu"
        visible: !root.busy
        contentItem: MaterialIcon { name: "download"; size: 20; color: AppColors.foreground }
        ToolTip.visible: hovered
        ToolTip.delay: 300
        ToolTip.text: qsTr("export.menu_tooltip")
        onClicked: menu.popup(button, 0, button.height)
    }

    Menu {
        font.pixelSize: AppTheme.fieldSize
        id: menu
        MenuItem {
            objectName: "exportExcel"
            visible: controller.hasExcel
            height: visible ? 48 : 0
            text: qsTr("export.excel")
            icon.source: ""
            ToolTip.visible: hovered
            ToolTip.delay: 300
            ToolTip.text: qsTr("export.excel_tooltip")
            contentItem: Row {
                spacing: 12
                MaterialIcon { name: "table_chart"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                Label { text: qsTr("export.excel"); anchors.verticalCenter: parent.verticalCenter }
            }
            onTriggered: controller.choose(ExportMenuController.Excel)
        }
        MenuItem {
            objectName: "exportPdf"
            visible: controller.hasPdf
            height: visible ? 48 : 0
            text: qsTr("export.pdf")
            ToolTip.visible: hovered
            ToolTip.delay: 300
            ToolTip.text: qsTr("export.pdf_tooltip")
            contentItem: Row {
                spacing: 12
                MaterialIcon { name: "picture_as_pdf"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                Label { text: qsTr("export.pdf"); anchors.verticalCenter: parent.verticalCenter }
            }
            onTriggered: controller.choose(ExportMenuController.Pdf)
        }
    }
}
