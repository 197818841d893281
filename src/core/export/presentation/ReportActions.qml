import QtQuick
import QtQuick.Controls
import Brovan

// Print, PDF and CSV of what a report screen shows: `builder` returns
// {title, subtitle, columns, rows, summary} and is called afresh for every click.
// All three buttons are disabled while one of them runs.
Row {
    id: root
    property var builder: null
    readonly property bool busy: controller.busy
    spacing: 2

    ReportActionsController {
        id: controller
        builder: root.builder
    }

    Repeater {
        model: [
            { key: "print", icon: "print", tip: qsTr("auto.print") },
            { key: "pdf", icon: "picture_as_pdf", tip: "PDF" },
            { key: "csv", icon: "table_chart", tip: "CSV" }
        ]
        ToolButton {
            required property var modelData
            objectName: "report-" + modelData.key
            enabled: !controller.busy
            contentItem: MaterialIcon {
                name: modelData.icon
                size: 20
                color: parent.enabled ? AppColors.foreground : AppColors.mutedForeground
            }
            ToolTip.visible: hovered
            ToolTip.delay: 300
            ToolTip.text: modelData.tip
            onClicked: {
                if (modelData.key === "print")
                    controller.print()
                else if (modelData.key === "pdf")
                    controller.savePdf()
                else
                    controller.saveCsv()
            }
        }
    }
}
