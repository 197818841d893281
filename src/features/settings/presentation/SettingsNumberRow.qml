import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One whole-number setting: the label, an optional second line and the value to the
// nearest whole number. A tap opens a dialog titled with the label whose field starts
// with that number; Save hands the typed decimal (read by the shared number reader) to
// `edited`; a text that is no number, or Cancel, hands nothing. No bounds are set.
Rectangle {
    id: row
    property string label: ""
    property real value: 0
    property string subtitle: ""
    signal edited(real value)

    Layout.fillWidth: true
    implicitHeight: Math.max(texts.implicitHeight, 24) + 20
    radius: AppRadius.controlR
    color: area.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.04) : "transparent"

    function open() {
        field.text = Fmt.localiseDigits(SettingsValues.wholeText(row.value))
        dialog.open()
        field.forceActiveFocus()
    }
    function accept() {
        const n = SettingsValues.typedNumber(field.text)
        dialog.close()
        if (n !== undefined)
            row.edited(n)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: row.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: row.open()
    }
    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: shown.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.label
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(13 * AppTheme.textScale)
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: row.subtitle.length > 0
            text: row.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
    }
    Text {
        textFormat: Text.PlainText
        id: shown
        objectName: "numberValue"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: Fmt.localiseDigits(SettingsValues.wholeText(row.value))
        font.pixelSize: Math.round(14 * AppTheme.textScale)
        font.bold: true
        color: AppColors.foreground
    }

    TitledDialog {
        id: dialog
        objectName: "numberDialog"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 360
        title: row.label
        SettingsTextField {
            id: field
            objectName: "numberField"
            width: parent.width
            maximumLength: TextLimits.number
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onAccepted: row.accept()
            onTextChanged: Fmt.showTypedDigits(field)
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: qsTr("auto.cancel")
                onClicked: dialog.close()
            }
            Button {
                objectName: "numberSave"
                flat: true
                text: qsTr("auto.save")
                onClicked: row.accept()
            }
        }
    }
}
