import QtQuick
import QtQuick.Layouts
import Brovan

// The warning of a sale that takes its customer past the credit limit. Give it the
// chosen customer (a party row) and the sale's amount; it is empty (no height) unless
// the customer's due plus the amount exceeds the limit, and follows the dues while shown.
Item {
    id: root
    property var customer: null
    property real amount: 0
    readonly property bool shown: check.shown
    implicitWidth: 480
    implicitHeight: check.shown ? box.implicitHeight : 0
    visible: check.shown

    CreditLimitBannerController {
        id: check
        customer: root.customer || ({})
        amount: root.amount
    }

    Rectangle {
        id: box
        width: parent.width
        implicitHeight: row.implicitHeight + 20
        radius: AppRadius.controlR
        color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
        border.color: AppColors.warning
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            MaterialIcon { name: "warning"; size: 20; color: AppColors.warning }
            Text {
                objectName: "creditLimitText"
                Layout.fillWidth: true
                text: check.text
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
            }
        }
    }
}
