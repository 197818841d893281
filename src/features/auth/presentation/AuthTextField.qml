import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A labelled single-line input of the sign-in cards: label above, an icon at the
// start, an optional control at the end.
ColumnLayout {
    id: field
    property string label: ""
    property alias text: input.text
    property alias placeholderText: input.placeholderText
    property alias echoMode: input.echoMode
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property string iconName: ""
    // On the sign-in pages' dark surface (the dark token set); false on a card of the
    // theme in force.
    property bool dark: true
    readonly property color accent: dark ? AppTheme.darkTokens.gold : AppColors.gold
    default property alias trailing: trailingHolder.data
    signal accepted()

    spacing: 6
    Layout.fillWidth: true

    Label {
        textFormat: Text.PlainText
        text: field.label
        visible: text.length > 0
        color: field.dark ? Qt.alpha(AppTheme.darkTokens.foreground, 0.8) : AppColors.foreground
        font.pixelSize: AppTheme.bodySize
        font.weight: Font.Medium
    }
    TextField {
        id: input
        Layout.fillWidth: true
        leftPadding: field.iconName.length > 0 ? 40 : 12
        rightPadding: trailingHolder.children.length > 0 ? 44 : 12
        color: field.dark ? AppTheme.darkTokens.foreground : AppColors.foreground
        placeholderTextColor: field.dark ? AppTheme.darkTokens.mutedForeground : AppColors.mutedForeground
        selectByMouse: true
        font.pixelSize: AppTheme.bodyLargeSize
        background: Rectangle {
            implicitHeight: 48
            radius: AppTheme.inputRadius
            color: field.dark ? Qt.alpha(AppTheme.darkTokens.foreground, 0.06) : AppColors.card
            border.width: input.activeFocus ? 1.5 : 1
            border.color: input.activeFocus ? field.accent : (field.dark ? Qt.alpha(AppTheme.darkTokens.foreground, 0.16) : AppColors.border)
        }
        onAccepted: field.accepted()
        // The style's cursor (its colour, its blinking), drawn as a picture rather than a
        // Rectangle: on the login page it would be the first frame's only plain rectangle
        // beside the brand rules, and each kind of shape costs that frame a GPU program.
        cursorDelegate: SolidFill {
            id: cursor
            color: input.Material.accentColor
            width: 2
            visible: input.activeFocus && !input.readOnly && input.selectionStart === input.selectionEnd

            Connections {
                target: input
                function onCursorPositionChanged() {
                    // A moving cursor stays visible.
                    cursor.opacity = 1
                    blink.restart()
                }
            }
            Timer {
                id: blink
                running: input.activeFocus && !input.readOnly && interval != 0
                repeat: true
                interval: Qt.styleHints.cursorFlashTime / 2
                onTriggered: cursor.opacity = !cursor.opacity ? 1 : 0
                // Shown at once when the field takes the focus.
                onRunningChanged: cursor.opacity = 1
            }
        }
        MaterialIcon {
            visible: field.iconName.length > 0
            name: field.iconName
            size: 19
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            color: field.dark ? field.accent : AppColors.mutedForeground
        }
        Item {
            id: trailingHolder
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
