import QtQuick
import QtQuick.Controls
import Brovan

// The party field of the document forms: shows the chosen party (or the placeholder)
// and opens the chooser when tapped. A choice calls `changed(party)`; closing without one
// changes nothing. The field never clears itself: with `clearable` its clear button asks
// the form through `cleared()`.
Item {
    id: root
    property string label: ""
    property var value: null
    property string partyType: "customer"
    property string placeholder: ""
    property bool clearable: false
    // The page stack the chooser's "add" opens the contact form on: this one, or else the
    // stack the field's page sits on.
    property var stack: null
    readonly property var effectiveStack: stack ? stack : enclosingStack()
    signal changed(var party)
    signal cleared()

    function enclosingStack() {
        for (let p = root.parent; p; p = p.parent) {
            if (p instanceof StackView)
                return p
        }
        return null
    }
    implicitWidth: 280
    implicitHeight: 52

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 8
        radius: 6
        color: "transparent"
        border.color: tap.containsMouse ? AppColors.primary : AppColors.border
        Text {
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.bodySize
            anchors.left: parent.left
            anchors.right: trailing.left
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.value ? root.value.name : (root.placeholder.length > 0 ? root.placeholder : qsTr("auto.select"))
            // The prompt is what the field says to do: muted, in a shade that reads on the canvas.
            color: root.value ? AppColors.foreground : AppTheme.readable(AppColors.mutedForeground, AppColors.canvas)
            font.weight: root.value ? Font.DemiBold : Font.Normal
        }
        Item {
            id: trailing
            width: 32
            height: parent.height
            anchors.right: parent.right
            ToolButton {
                visible: !!root.value && root.clearable
                anchors.centerIn: parent
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.remove")
                contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                onClicked: root.cleared()
                z: 2
            }
            MaterialIcon { visible: !(root.value && root.clearable); anchors.centerIn: parent; name: "search"; size: 18; color: AppColors.mutedForeground }
        }
        MouseArea { id: tap; anchors.fill: parent; hoverEnabled: true; onClicked: chooser.open() }
    }
    Rectangle {
        x: 8
        height: labelText.implicitHeight
        width: labelText.implicitWidth + 8
        color: AppColors.background
        Text { textFormat: Text.PlainText; id: labelText; x: 4; text: root.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
    }
    PartyPickerDialog {
        id: chooser
        objectName: "partyChooser"
        partyType: root.partyType
        stack: root.effectiveStack
        onPicked: (party) => root.changed(party)
    }
}
