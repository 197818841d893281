import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The purchase's supplier field. While a supplier is chosen and the field is not being
// searched it is a summary (name, place and phone, the due it is bought on); a click gives
// the field the focus, which opens the list of suppliers. It has no clear button: a
// supplier is replaced, never removed. Enter on an empty search chooses nothing.
Item {
    id: root
    property var form: null // NewPurchaseController
    readonly property bool searching: picker.field.activeFocus || picker.open
    // The summary steps aside for the field until the field is left.
    property bool editing: false
    implicitHeight: 44

    function focusSearch() {
        root.editing = true
        Qt.callLater(picker.focusField)
    }
    function balanceColor(b) { return b > 0 ? AppColors.destructive : AppColors.success }

    Rectangle {
        id: summary
        objectName: "supplierSummary"
        visible: root.form && root.form.hasSupplier && !root.searching && !root.editing
        anchors.fill: parent
        radius: 10
        color: AppColors.card
        border.color: AppColors.border
        MouseArea { anchors.fill: parent; onClicked: root.focusSearch() }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            Column {
                Layout.fillWidth: true
                Text { textFormat: Text.PlainText; width: parent.width; text: root.form ? root.form.supplierName : ""; font.weight: Font.DemiBold; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                Text {
                    textFormat: Text.PlainText
                    objectName: "supplierSubtitle"
                    visible: text.length > 0
                    width: parent.width
                    text: root.form ? root.form.supplierSubtitle : ""
                    color: AppColors.mutedForeground
                    elide: Text.ElideRight
                    font.pixelSize: AppTheme.captionSize
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "supplierBalanceText"
                visible: text.length > 0
                text: root.form ? root.form.supplierBalanceText : ""
                color: root.form ? root.balanceColor(root.form.supplierBalance) : AppColors.foreground
                font.pixelSize: AppTheme.bodySize
                font.bold: true
            }
            MaterialIcon { name: "expand_more"; size: 20; color: AppColors.mutedForeground }
        }
    }

    TypeAheadField {
        id: picker
        objectName: "supplierSearch"
        visible: !summary.visible
        anchors.left: parent.left
        anchors.right: parent.right
        hint: qsTr("auto.search_supplier_name_area_phone")
        model: root.form ? root.form.supplierMatches : null
        Connections {
            target: picker.field
            function onActiveFocusChanged() { if (!picker.field.activeFocus && !picker.open) root.editing = false }
        }
        onTextChanged: if (root.form) root.form.supplierMatches.query = text
        onChosen: (index) => { root.editing = false; root.form.chooseSupplier(index) }
        onEscaped: root.editing = false
        emptyDelegate: Component {
            Text {
                padding: 10
                text: qsTr("auto.no_matching_supplier")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
        }
        delegate: Rectangle {
            required property int index
            required property string name
            required property string subtitle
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
                    Text { textFormat: Text.PlainText; width: parent.width; text: name; font.weight: Font.DemiBold; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; width: parent.width; text: subtitle.length > 0 ? subtitle : qsTr("auto.no_address"); color: AppColors.mutedForeground; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize }
                }
                Text { textFormat: Text.PlainText; visible: dueText.length > 0; text: dueText; color: root.balanceColor(due); font.pixelSize: AppTheme.bodySize }
            }
            MouseArea { anchors.fill: parent; onClicked: picker.choose(index) }
        }
    }
}
