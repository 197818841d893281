import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The chooser of one customer or supplier: a search over name, phone, address and area,
// the list with phone · area and the opening balance, and a button that adds a party
// without leaving the form (the new party is listed, not chosen).
Item {
    id: root
    property string partyType: "customer"
    // Whether "add" can open the contact form (the chooser has a page stack for it).
    property bool canAdd: true
    readonly property bool customers: partyType === "customer"
    signal picked(var party)
    signal addRequested()
    implicitWidth: 560
    implicitHeight: 520

    function reset() { search.text = ""; ctl.search(""); search.forceActiveFocus() }

    PartyPickerController { id: ctl; partyType: root.partyType }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        TextField {
            maximumLength: TextLimits.search
            font.pixelSize: AppTheme.fieldSize
            id: search
            objectName: "pickerSearch"
            Layout.fillWidth: true
            focus: true
            placeholderText: root.customers ? qsTr("auto.search_customer") : qsTr("auto.search_supplier")
            onTextEdited: ctl.search(text)
            rightPadding: text.length > 0 ? 32 : 12
            ToolButton {
                visible: search.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.clear")
                contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                onClicked: { search.text = ""; ctl.search("") }
            }
        }
        SkeletonList { visible: ctl.loading; rowCount: 6; Layout.fillWidth: true }
        ErrorRetry {
            visible: !ctl.loading && ctl.loadError.length > 0
            Layout.fillWidth: true
            title: qsTr("auto.failed_to_load_list")
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        EmptyState {
            readonly property bool searching: search.text.trim().length > 0
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
            Layout.fillWidth: true
            icon: searching ? "search_off" : (root.customers ? "people" : "store")
            message: searching ? I18n.fill(qsTr("auto.no_match_for_query"), { query: search.text })
                               : (root.customers ? qsTr("auto.no_customers_yet") : qsTr("auto.no_suppliers_yet"))
            hasAction: root.canAdd
            actionLabel: root.customers ? qsTr("auto.new_customer") : qsTr("auto.new_supplier")
            onAction: root.addRequested()
        }
        ListView {
            id: list
            objectName: "pickerList"
            visible: ctl.rows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: ctl.rows
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: ItemDelegate {
                id: rowItem
                required property var modelData
                required property int index
                width: list.width
                height: 56
                onClicked: root.picked(ctl.rowAt(index))
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        readonly property color tone: root.customers ? AppColors.primary : AppColors.warning
                        width: 34; height: 34; radius: 17
                        color: Qt.alpha(tone, 0.15)
                        MaterialIcon { anchors.centerIn: parent; name: root.customers ? "person" : "local_shipping"; size: 18; color: parent.tone }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; text: rowItem.modelData.name; font.weight: Font.DemiBold; elide: Text.ElideRight; color: AppColors.foreground }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: rowItem.modelData.subtitle.length > 0 ? rowItem.modelData.subtitle : qsTr("auto.no_phone")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.bodySize
                        visible: rowItem.modelData.badge
                        text: Fmt.moneyAbs(rowItem.modelData.balance)
                        font.bold: true
                        color: rowItem.modelData.negative ? AppColors.destructive : AppColors.success
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
            }
        }
        Button {
            objectName: "pickerAddButton"
            visible: root.canAdd
            Layout.fillWidth: true
            text: root.customers ? qsTr("auto.add_new_customer") : qsTr("auto.add_new_supplier")
            onClicked: root.addRequested()
        }
    }
}
