import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A category chosen by its path: collapsed it shows the chosen breadcrumb; a tap opens
// a search field with a floating list under it ("no category" first, then every
// category whose breadcrumbs or names hold each typed word). A choice, Escape or a
// tap outside closes it; the typed text stays for the next opening.
ColumnLayout {
    id: root
    // [{id, label, search}] with the labels in Bengali and `search` in lower case.
    property var categories: []
    property string selectedId: ""
    signal chosen(string id)
    spacing: 4
    Layout.fillWidth: true

    readonly property string selectedLabel: {
        for (let i = 0; i < categories.length; ++i)
            if (categories[i].id === selectedId)
                return categories[i].label
        return ""
    }
    function matches(text) {
        const q = text.trim().toLowerCase()
        if (q.length === 0)
            return categories
        const tokens = q.split(/\s+/)
        return categories.filter(c => tokens.every(t => c.search.indexOf(t) >= 0))
    }
    function choose(id) {
        root.chosen(id)
        search.text = ""
        popup.close()
    }

    Text {
        text: qsTr("auto.category")
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
    }
    Rectangle {
        id: face
        objectName: "categoryFace"
        Layout.fillWidth: true
        implicitHeight: 38
        radius: AppTheme.inputRadius
        color: AppColors.secondary
        border.color: popup.opened ? AppColors.primary : AppColors.border
        Text {
            textFormat: Text.PlainText
            font.pixelSize: AppTheme.bodySize
            anchors.left: parent.left
            anchors.right: chevron.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            visible: !popup.opened
            text: root.selectedLabel.length > 0 ? root.selectedLabel : qsTr("auto.no_category")
            color: root.selectedLabel.length > 0 ? AppColors.foreground : AppColors.mutedForeground
            elide: Text.ElideRight
        }
        TextField {
            maximumLength: TextLimits.name
            font.pixelSize: AppTheme.fieldSize
            id: search
            anchors.fill: parent
            visible: popup.opened
            leftPadding: 12
            placeholderText: qsTr("auto.search")
            background: null
            onTextEdited: list.model = root.matches(text)
            // The field keeps the keys while the list is open: Escape closes it from here.
            Keys.onEscapePressed: (event) => {
                popup.close()
                event.accepted = true
            }
        }
        MaterialIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: popup.opened ? "expand_less" : "expand_more"
            color: AppColors.mutedForeground
        }
        MouseArea {
            anchors.fill: parent
            enabled: !popup.opened
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                list.model = root.matches(search.text)
                popup.open()
                search.forceActiveFocus()
            }
        }
    }
    Popup {
        id: popup
        objectName: "categoryList"
        parent: face
        y: 44
        width: face.width > 0 ? face.width : 400
        height: Math.min(320, list.contentHeight + 2)
        padding: 1
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            radius: AppRadius.controlR
            color: AppColors.background
            border.color: AppColors.border
        }
        ListView {
            id: list
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: DesktopScrollBar {}
            header: ItemDelegate {
                width: list.width
                height: 36
                contentItem: Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.no_category"); color: AppColors.mutedForeground; verticalAlignment: Text.AlignVCenter }
                onClicked: root.choose("")
            }
            delegate: ItemDelegate {
                required property var modelData
                width: list.width
                height: 36
                highlighted: modelData.id === root.selectedId
                contentItem: Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    text: modelData.label
                    elide: Text.ElideRight
                    color: AppColors.foreground
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: root.choose(modelData.id)
            }
        }
    }
}
