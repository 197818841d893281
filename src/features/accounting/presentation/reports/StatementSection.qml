import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One block of a statement: a tinted band with the title and total, then one line per
// account (name, amount to the paisa).
Rectangle {
    id: sec
    property string title: ""
    property var rows: []
    property real total: 0
    property color tone: AppColors.primary
    property string emptyName: ""   // a single zero line when there are no rows
    property string emptyText: ""   // or this text
    property bool negativeRed: false
    Layout.fillWidth: true
    Layout.alignment: Qt.AlignTop
    implicitHeight: col.implicitHeight
    radius: 12
    color: AppColors.background
    border.color: AppColors.border
    clip: true
    ColumnLayout {
        id: col
        width: parent.width
        spacing: 0
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 44
            color: Qt.rgba(sec.tone.r, sec.tone.g, sec.tone.b, 0.12)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                Rectangle { width: 4; height: 18; radius: 2; color: sec.tone }
                Label { textFormat: Text.PlainText; text: sec.title; font.bold: true; color: sec.tone; Layout.fillWidth: true; elide: Text.ElideRight }
                Label { textFormat: Text.PlainText; text: Fmt.money(sec.total); font.bold: true; color: AppColors.foreground }
            }
        }
        Column {
            Layout.fillWidth: true
            Repeater {
                model: sec.rows.length > 0 ? sec.rows : (sec.emptyName.length > 0 ? [{ name: sec.emptyName, amount: 0 }] : [])
                Item {
                    required property var modelData
                    width: col.width
                    height: 32
                    Label {
                        textFormat: Text.PlainText
                        x: 14; width: parent.width - 28 - amountLabel.implicitWidth - 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.modelData.name; elide: Text.ElideRight; color: AppColors.foreground
                    }
                    Label {
                        textFormat: Text.PlainText
                        id: amountLabel
                        anchors.right: parent.right; anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: Fmt.money(parent.modelData.amount)
                        font.weight: Font.DemiBold
                        color: sec.negativeRed && parent.modelData.amount < 0 ? AppColors.destructive : AppColors.foreground
                    }
                }
            }
        }
        Label {
            textFormat: Text.PlainText
            visible: sec.rows.length === 0 && sec.emptyText.length > 0
            text: sec.emptyText
            color: AppColors.mutedForeground
            Layout.margins: 14
        }
        Item { implicitHeight: 6 }
    }
}
