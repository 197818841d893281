import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// An amount input line of the document forms: the label (semi-bold) taking the free
// width and a right-aligned field (130 wide unless told) starting at "0", with an
// optional hint; every edit reports the text, and a tap selects it all so typing
// replaces the amount.
RowLayout {
    id: root
    property string label: ""
    property int fieldWidth: 130
    property string hint: ""
    property alias text: field.text
    signal edited(string text)
    spacing: 8
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.label
        font.weight: Font.DemiBold
        font.pixelSize: AppTheme.bodySize
        color: AppColors.foreground
    }
    TextField {
        maximumLength: TextLimits.number
        id: field
        objectName: "amountField"
        Layout.preferredWidth: root.fieldWidth
        text: Fmt.localiseDigits("0")
        placeholderText: root.hint
        font.pixelSize: AppTheme.fieldSize
        horizontalAlignment: Text.AlignRight
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: true
        padding: 10
        background: Rectangle {
            radius: AppRadius.controlR
            color: AppColors.background
            border.color: field.activeFocus ? AppColors.primary : AppColors.border
            border.width: field.activeFocus ? 1.5 : 1
        }
        onTextEdited: root.edited(text)
        onTextChanged: Fmt.showTypedDigits(field)
        onPressed: selectAll()
        onActiveFocusChanged: if (activeFocus) selectAll()
    }
}
