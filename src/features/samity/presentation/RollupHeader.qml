import QtQuick
import QtQuick.Layouts
import Brovan

// A branch's or centre's figures on the gradient card: the title, a subtitle line, and
// members, active members, savings and loans outstanding ({members, active, savings,
// loanDue}, ready texts).
GradientSummaryCard {
    id: root
    property string title: ""
    property string subtitle: ""
    property var rollup: ({})
    implicitHeight: body.implicitHeight + 32

    ColumnLayout {
        id: body
        width: parent.width
        spacing: 4
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.title; color: "white"; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; elide: Text.ElideRight }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: root.subtitle; color: "white"; opacity: 0.8; font.pixelSize: AppTheme.smallSize; elide: Text.ElideRight }
        GridLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            columns: 2
            columnSpacing: 24
            rowSpacing: 10
            LayoutRepeater {
                model: [
                    { label: qsTr("ui_samity.hub.members"), value: root.rollup.members || "" },
                    { label: qsTr("auto.active"), value: root.rollup.active || "" },
                    { label: qsTr("ui_samity.hub.total_savings"), value: root.rollup.savings || "" },
                    { label: qsTr("ui_samity.hub.loan_outstanding"), value: root.rollup.loanDue || "" }
                ]
                Column {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 2
                    Text { textFormat: Text.PlainText; text: modelData.label; color: "white"; opacity: 0.8; font.pixelSize: AppTheme.smallSize }
                    Text { textFormat: Text.PlainText; text: modelData.value; color: "white"; font.pixelSize: AppTheme.titleSize; font.bold: true }
                }
            }
        }
    }
}
