import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The sale's product search box: the shared type-ahead picker over the form's product
// matches, with the F9 badge. A scanner typing a code and Enter picks the product
// whose code it is.
TypeAheadField {
    id: root
    property var form: null
    hint: qsTr("auto.search_or_scan_product_hint")
    badge: "F9"
    listOffset: 56
    model: form ? form.productMatches : null
    exactIndex: form ? form.productMatches.exactIndex : -1
    onTextChanged: if (form) form.productMatches.query = text
    onChosen: (index) => { if (form) form.pickProduct(index) }
    emptyDelegate: Component {
        Text {
            padding: 12
            text: qsTr("auto.no_matching_product")
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.bodySize
        }
    }
    delegate: Rectangle {
        required property int index
        required property string name
        required property string subtitle
        required property string priceText
        width: ListView.view ? ListView.view.width : 0
        height: 48
        radius: 6
        color: index === root.highlight ? AppColors.tintPrimary : "transparent"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            Column {
                Layout.fillWidth: true
                Text { textFormat: Text.PlainText; width: parent.width; text: name; font.bold: true; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                Text { textFormat: Text.PlainText; width: parent.width; text: subtitle; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize; elide: Text.ElideRight }
            }
            Text { textFormat: Text.PlainText; text: priceText; font.pixelSize: AppTheme.bodySize }
        }
        MouseArea { anchors.fill: parent; onClicked: root.choose(index) }
    }
}
