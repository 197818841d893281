import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Collecting an instalment of an electronics sale ("sale") or a payment on an EMI
// contract ("emi"): the amount (the whole-taka default), the method and the button.
// A collection whose answer was lost is sent again as it went, with the same request id.
DesktopSheet {
    id: sheet
    // The ask is the dialog's: a layout overwrites an implicit width set on it.
    preferredWidth: 400
    property alias mode: ctl.mode
    property alias targetId: ctl.targetId
    property alias scheduleId: ctl.scheduleId
    property alias from: ctl.from
    property alias refreshFilter: ctl.refreshFilter
    property string title: ""
    property real defaultAmount: 0
    signal notice(string text, string kind)
    Component.onCompleted: ctl.setDefaultAmount(defaultAmount)
    onDefaultAmountChanged: ctl.setDefaultAmount(defaultAmount)

    EleCollectController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 10
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: sheet.title; wrapMode: Text.WordWrap; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        // The amount keeps its label once it holds the default, which hides the placeholder.
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: ctl.mode === "emi" ? qsTr("auto.amount_bdt") : qsTr("auto.amount_taka"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
        TextField {
            objectName: "collectAmount"
            Layout.fillWidth: true
            maximumLength: TextLimits.number
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            font.pixelSize: AppTheme.fieldSize
            placeholderText: ctl.mode === "emi" ? qsTr("auto.amount_bdt") : qsTr("auto.amount_taka")
            text: Fmt.localiseDigits(ctl.amount)
            enabled: !ctl.inDoubt
            onTextEdited: ctl.amount = text
        }
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: ctl.amountError.length > 0; text: ctl.amountError; wrapMode: Text.WordWrap; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        Text { Layout.fillWidth: true; text: qsTr("auto.payment_method"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
        ElidedComboBox {
            id: methodBox
            Layout.fillWidth: true
            model: ctl.methods
            textRole: "label"
            valueRole: "value"
            enabled: !ctl.inDoubt
            Component.onCompleted: currentIndex = indexOfValue(ctl.method)
            onActivated: ctl.method = currentValue
            // Locked while a collection is in doubt: it shows the method that went.
            Connections {
                target: ctl
                function onFormChanged() {
                    if (ctl.inDoubt)
                        methodBox.currentIndex = methodBox.indexOfValue(ctl.method)
                }
            }
        }
        Text {
            Layout.fillWidth: true
            visible: ctl.inDoubt
            text: qsTr("ui_electronics.collect_in_doubt")
            wrapMode: Text.WordWrap
            color: AppColors.warning
            font.pixelSize: AppTheme.smallSize
        }
        Text {
            Layout.fillWidth: true
            visible: !ctl.allowed
            text: qsTr("ui_electronics.no_collect_permission")
            wrapMode: Text.WordWrap
            color: AppColors.destructive
            font.pixelSize: AppTheme.smallSize
        }
        Button {
            objectName: "collectButton"
            Layout.fillWidth: true
            highlighted: true
            enabled: !ctl.busy && ctl.allowed
            text: ctl.mode === "emi" ? (ctl.busy ? qsTr("auto.collecting_ellipsis") : qsTr("auto.collect_payment"))
                                     : (ctl.busy ? qsTr("auto.collecting_progress") : qsTr("auto.collect_action"))
            onClicked: ctl.collect()
        }
    }
}
