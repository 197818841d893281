import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The sale's customer field. While a customer is chosen and nobody searches it is a
// card (name, place and phone, the due, a clear button); otherwise the shared
// type-ahead picker, whose first row is the walk-in sale, reached by a click only.
Item {
    id: root
    property var form: null
    readonly property bool searching: picker.field.activeFocus || picker.open
    // The card steps aside for the field until the field is left without a choice.
    property bool editing: false
    implicitHeight: 44

    function focusSearch() {
        root.editing = true
        Qt.callLater(picker.focusField)
    }
    function dueColor(due) { return due > 0 ? AppColors.destructive : AppColors.success }

    Rectangle {
        id: card
        objectName: "customerCard"
        visible: root.form && root.form.hasCustomer && !root.searching && !root.editing
        anchors.fill: parent
        radius: 10
        color: AppColors.card
        border.color: AppColors.border
        MouseArea { anchors.fill: parent; onClicked: root.focusSearch() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            Column {
                Layout.fillWidth: true
                Text { textFormat: Text.PlainText; width: parent.width; text: root.form ? root.form.customerName : ""; font.bold: true; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                Text {
                    textFormat: Text.PlainText
                    visible: text.length > 0
                    width: parent.width
                    text: root.form ? root.form.customerSubtitle : ""
                    color: AppColors.mutedForeground
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.captionSize
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: text.length > 0
                text: root.form ? root.form.customerDueText : ""
                color: root.form ? root.dueColor(root.form.customerDue) : AppColors.foreground
                font.pixelSize: AppTheme.bodySize
                font.bold: true
            }
            ToolButton {
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_sales.clear_customer")
                contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                onClicked: root.form.clearCustomer()
            }
        }
    }

    TypeAheadField {
        id: picker
        objectName: "customerSearch"
        visible: !card.visible
        anchors.left: parent.left
        anchors.right: parent.right
        hint: qsTr("auto.search_customer_name_area_phone")
        model: root.form ? root.form.customerMatches : null
        Connections {
            target: picker.field
            function onActiveFocusChanged() { if (!picker.field.activeFocus && !picker.open) root.editing = false }
        }
        onTextChanged: if (root.form) root.form.customerMatches.query = text
        onChosen: (index) => { root.editing = false; root.form.chooseCustomer(index) }
        onEscaped: root.editing = false
        header: Component {
            Rectangle {
                objectName: "walkInRow"
                width: parent ? parent.width : 0
                height: 36
                color: "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 10
                    text: qsTr("auto.walkin_cash_customer")
                    // Muted, in a shade that reads on the list's card.
                    color: AppTheme.readable(AppColors.mutedForeground, AppColors.card)
                    font.pixelSize: AppTheme.smallSize
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: { picker.choose(-1); root.form.clearCustomer() }
                }
            }
        }
        emptyDelegate: Component {
            Text {
                padding: 10
                text: qsTr("auto.no_matching_customer")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
        }
        delegate: Rectangle {
            required property int index
            required property string name
            required property string subtitle
            required property bool wholesale
            required property double due
            required property string dueText
            width: ListView.view ? ListView.view.width : 0
            height: 46
            radius: 6
            color: index === picker.highlight ? AppColors.tintPrimary : "transparent"
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                Column {
                    Layout.fillWidth: true
                    Row {
                        spacing: 4
                        Text { textFormat: Text.PlainText; text: name; font.bold: true; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; visible: wholesale; text: "(" + qsTr("auto.wholesale") + ")"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    }
                    Text { textFormat: Text.PlainText; width: parent.width; text: subtitle.length > 0 ? subtitle : qsTr("auto.no_address"); color: AppColors.mutedForeground; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize }
                }
                Text { textFormat: Text.PlainText; visible: dueText.length > 0; text: dueText; color: root.dueColor(due); font.pixelSize: AppTheme.bodySize }
            }
            MouseArea { anchors.fill: parent; onClicked: picker.choose(index) }
        }
    }
}
