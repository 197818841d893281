import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The printed look of a finished document: a white card 360 wide with the shop's
// header, the party row, the lines and the totals. `card` holds the controller's ready
// texts; the view only lays them out.
Rectangle {
    id: root
    property var card: ({})
    readonly property var lines: card.lines || []
    readonly property var sums: card.sums || []
    readonly property var totals: card.totals || []
    readonly property color textColour: "#111111"
    readonly property color greyText: "#666666"
    width: 360
    implicitHeight: body.implicitHeight + 32
    color: "white"
    radius: 4

    component Cell: Label {
        textFormat: Text.PlainText
        property real flex: 1
        Layout.fillWidth: true
        Layout.preferredWidth: flex * 100
        color: root.textColour
        font.pixelSize: AppTheme.captionSize
        elide: Text.ElideRight
    }
    component SummaryRow: RowLayout {
        property string label: ""
        property string value: ""
        property bool bold: false
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: parent.label; color: root.textColour; font.pixelSize: AppTheme.smallSize; font.bold: parent.bold; Layout.fillWidth: true }
        Label { textFormat: Text.PlainText; text: parent.value; color: root.textColour; font.pixelSize: AppTheme.smallSize; font.bold: parent.bold }
    }
    component Divider: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: "#DDDDDD" }

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.card.businessName || ""
            color: root.textColour
            font.pixelSize: AppTheme.headlineSmallSize
            font.bold: true
        }
        Label {
            textFormat: Text.PlainText
            visible: text.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.card.businessAddress || ""
            color: root.greyText
            font.pixelSize: AppTheme.captionSize
        }
        Label {
            textFormat: Text.PlainText
            visible: text.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.card.phoneLine || ""
            color: root.greyText
            font.pixelSize: AppTheme.captionSize
        }
        Label {
            textFormat: Text.PlainText
            visible: text.length > 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.card.binLine || ""
            color: root.greyText
            font.pixelSize: AppTheme.captionSize
        }
        Rectangle { Layout.fillWidth: true; Layout.topMargin: 6; implicitHeight: 2; color: AppColors.primary }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.card.title || ""
            color: root.textColour
            font.pixelSize: AppTheme.labelSize
            font.bold: true
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.card.partyLine || ""
                color: root.textColour
                font.pixelSize: AppTheme.smallSize
                font.bold: true
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                spacing: 0
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: root.card.docNo || ""; color: root.textColour; font.pixelSize: AppTheme.captionSize }
                Label { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: root.card.dateText || ""; color: root.textColour; font.pixelSize: AppTheme.captionSize }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 6
            implicitHeight: head.implicitHeight + 8
            color: "#EEEEEE"
            RowLayout {
                id: head
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                Cell { flex: 5; text: qsTr("auto.product"); font.bold: true }
                Cell { flex: 2; text: qsTr("auto.amount"); font.bold: true; horizontalAlignment: Text.AlignHCenter }
                Cell { flex: 3; text: qsTr("auto.rate"); font.bold: true; horizontalAlignment: Text.AlignRight }
                Cell { flex: 3; text: qsTr("auto.total_1"); font.bold: true; horizontalAlignment: Text.AlignRight }
            }
        }
        LayoutRepeater {
            model: root.lines
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 4
                Layout.rightMargin: 4
                Cell { flex: 5; text: parent.modelData.name; wrapMode: Text.Wrap; elide: Text.ElideNone }
                Cell { flex: 2; text: parent.modelData.qty; horizontalAlignment: Text.AlignHCenter }
                Cell { flex: 3; text: parent.modelData.rate; horizontalAlignment: Text.AlignRight }
                Cell { flex: 3; text: parent.modelData.total; horizontalAlignment: Text.AlignRight }
            }
        }
        Divider { Layout.topMargin: 4 }
        LayoutRepeater {
            model: root.sums
            delegate: SummaryRow {
                required property var modelData
                label: modelData.label
                value: modelData.value
                bold: modelData.bold
            }
        }
        Divider {}
        LayoutRepeater {
            model: root.totals
            delegate: SummaryRow {
                required property var modelData
                label: modelData.label
                value: modelData.value
                bold: modelData.bold
            }
        }
        Divider { Layout.topMargin: 4 }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.card.footer || ""
            color: root.greyText
            font.pixelSize: AppTheme.captionSize
        }
    }
}
