import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Why an item is voided: five fixed reasons, the last one written out. Only a reason
// of 1 to 200 characters (trimmed) leaves the sheet; it does not close on a click
// outside.
DesktopSheet {
    id: sheet
    objectName: "voidReasonSheet"
    dismissible: false
    preferredWidth: 460
    property string itemName: ""
    property var reasonKeys: []
    property int picked: -1
    property bool showError: false
    readonly property bool otherPicked: picked === reasonKeys.length - 1
    signal confirmed(string reason)

    function reset() {
        picked = -1
        showError = false
        otherField.text = ""
    }
    function reason() {
        if (picked < 0)
            return ""
        const candidate = otherPicked ? otherField.text : qsTr(reasonKeys[picked])
        const t = candidate.trim()
        return t.length >= 1 && t.length <= 200 ? t : ""
    }
    function errorText() {
        if (!showError || !otherPicked)
            return ""
        const t = otherField.text.trim()
        if (t.length === 0)
            return qsTr("restaurant.void.error_empty")
        if (t.length > 200)
            return I18n.fill(qsTr("restaurant.void.error_too_long"), { max: Fmt.localiseDigits("200") })
        return ""
    }
    function submit() {
        const r = reason()
        if (r.length > 0) {
            sheet.confirmed(r)
            sheet.close()
        } else {
            showError = true
        }
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        implicitWidth: 440
        spacing: 10
        Text { text: qsTr("restaurant.void.title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: I18n.fill(qsTr("restaurant.void.subtitle"), { item: sheet.itemName }); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
        Text { text: qsTr("restaurant.void.pick_label"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: sheet.reasonKeys
                Button {
                    required property int index
                    required property var modelData
                    objectName: "voidReason" + index
                    // Chosen is drawn as highlighted alone: Material fills a checked
                    // highlighted button in a pale accent that white text cannot be read on.
                    highlighted: sheet.picked === index
                    // A screen reader still hears the choice as a checked option.
                    Accessible.checkable: true
                    Accessible.checked: highlighted
                    flat: !highlighted
                    text: qsTr(modelData)
                    font.pixelSize: AppTheme.labelSize
                    onClicked: {
                        sheet.picked = index
                        sheet.showError = false
                    }
                }
            }
        }
        TextField {
            id: otherField
            objectName: "voidOther"
            Layout.fillWidth: true
            visible: sheet.otherPicked
            maximumLength: 200
            font.pixelSize: AppTheme.fieldSize
            placeholderText: qsTr("restaurant.void.other_hint")
            onVisibleChanged: if (visible) forceActiveFocus()
            onAccepted: sheet.submit()
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: sheet.otherPicked
            horizontalAlignment: Text.AlignRight
            text: Fmt.localiseDigits(otherField.text.length + "/200")
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        Text {
            textFormat: Text.PlainText
            objectName: "voidError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: sheet.errorText()
            font.pixelSize: AppTheme.captionSize
            color: AppColors.destructive
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button { Layout.fillWidth: true; flat: true; text: qsTr("restaurant.void.cancel"); onClicked: sheet.close() }
            Button {
                objectName: "voidConfirm"
                Layout.fillWidth: true
                highlighted: true
                Material.accent: AppColors.destructive
                text: qsTr("restaurant.void.confirm")
                onClicked: sheet.submit()
            }
        }
    }
}
