import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The command palette: type part of a screen's name, move with the arrows (they wrap
// round), open with Enter or a click.
Popup {
    id: palette
    signal picked(string id)

    modal: true
    focus: true
    padding: 0
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    height: Math.min(480, (parent ? parent.height : 500) - 32)
    x: ((parent ? parent.width : width) - width) / 2
    y: ((parent ? parent.height : height) - height) * 0.2
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: {
        items.query = ""
        field.text = ""
        items.loadFromMenu()
        items.active = true
        field.forceActiveFocus()
    }
    onClosed: items.active = false

    CommandPaletteModel {
        id: items
        onChosen: function (id) {
            palette.close()
            palette.picked(id)
        }
    }

    background: Rectangle {
        color: AppColors.card
        radius: AppTheme.dialogRadius
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 0
        TextField {
            id: field
            Layout.fillWidth: true
            Layout.margins: 12
            placeholderText: qsTr("auto.search")
            leftPadding: 36
            font.pixelSize: AppTheme.labelSize
            color: AppColors.foreground
            placeholderTextColor: AppColors.mutedForeground
            onTextChanged: items.query = text
            background: Rectangle {
                implicitHeight: 40
                radius: AppRadius.controlR
                color: AppColors.card
                border.color: field.activeFocus ? AppColors.primary : AppColors.border
                border.width: field.activeFocus ? AppTheme.inputFocusedBorder : 1
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    name: "search"
                    size: 18
                    color: AppColors.mutedForeground
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        ListView {
            id: list
            objectName: "paletteList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            // The rows follow every keystroke: none is built ahead to be cancelled when
            // they shrink past it.
            cacheBuffer: 0
            visible: items.count > 0
            model: items
            currentIndex: items.highlighted
            onCurrentIndexChanged: positionViewAtIndex(currentIndex, ListView.Contain)
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string entryId
                required property string labelBn
                required property string labelEn
                required property string iconName
                required property string groupBn
                required property string groupEn
                required property bool hasGroup
                readonly property bool current: index === items.highlighted
                width: list.width
                height: 42
                onClicked: items.choose(index)
                background: Rectangle { color: row.current ? Qt.alpha(AppColors.primary, 0.08) : "transparent" }
                contentItem: RowLayout {
                    spacing: 12
                    MaterialIcon {
                        name: row.iconName
                        size: 18
                        color: row.current ? AppColors.primary : AppColors.mutedForeground
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: !row.hasGroup
                        text: I18n.bengali ? row.labelBn : row.labelEn
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.labelSize
                        font.weight: row.current ? Font.DemiBold : Font.Medium
                    }
                    Label {
                        textFormat: Text.PlainText
                        visible: row.hasGroup
                        Layout.fillWidth: true
                        text: I18n.bengali ? row.groupBn : row.groupEn
                        elide: Text.ElideRight
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.smallSize
                    }
                }
            }
        }
        Label {
            visible: items.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: qsTr("auto.no_results_try_other_search")
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.labelSize
        }
    }
}
