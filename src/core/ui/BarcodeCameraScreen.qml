import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Reading a barcode, serial number or SKU. This desktop build has no camera
// scanner, so the page is a manual entry: Enter or the button returns the code with
// the blanks at both ends removed (`codeEntered`); an empty code keeps the page open.
// Leaving it any other way returns nothing (`cancelled`).
Page {
    id: root
    signal codeEntered(string code)
    signal cancelled()
    title: qsTr("auto.enter_barcode")
    function confirm() {
        const code = field.text.trim()
        if (code.length > 0)
            codeEntered(code)
    }
    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton { contentItem: MaterialIcon { name: "arrow_back"; size: 20 }
                onClicked: root.cancelled() }
            Label { textFormat: Text.PlainText; text: root.title; font.bold: true; Layout.fillWidth: true }
        }
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        Text {
            font.pixelSize: AppTheme.bodySize
            Layout.fillWidth: true
            text: qsTr("auto.no_camera_scanner_manual_entry")
            color: AppColors.mutedForeground
            wrapMode: Text.WordWrap
        }
        TextField {
            maximumLength: TextLimits.code
            font.pixelSize: AppTheme.fieldSize
            id: field
            objectName: "codeField"
            Layout.fillWidth: true
            placeholderText: "Barcode / SKU"
            focus: true
            onAccepted: root.confirm()
            Component.onCompleted: forceActiveFocus()
        }
        Button {
            objectName: "confirmButton"
            Layout.alignment: Qt.AlignRight
            highlighted: true
            text: qsTr("auto.confirm")
            onClicked: root.confirm()
        }
    }
}
