import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Asks whether to reverse one delivery note, on which day and why. It posts nothing:
// "yes" closes it with {date, reason (trimmed, possibly empty)}, anything else without
// an answer.
AppDialog {
    id: root
    property string deliveryNumber: ""
    property date reversalDate: Fmt.today()

    function dayText(d) { return Fmt.date(d) }

    preferredWidth: 440
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.confirm_reverse_delivery")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: I18n.fill(qsTr("auto.reverse_delivery_warning"), { number: root.deliveryNumber })
            font.pixelSize: AppTheme.captionSize
            color: AppColors.mutedForeground
        }
        OrderDateField {
            Layout.leftMargin: 20
            label: qsTr("auto.reversal_date")
            value: root.reversalDate
            text: root.dayText(root.reversalDate)
            onPicked: (d) => root.reversalDate = d
        }
        ColumnLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 4
            Text {
                text: qsTr("auto.reason_optional")
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
            TextField {
                maximumLength: TextLimits.note
                font.pixelSize: AppTheme.fieldSize
                id: reason
                objectName: "reasonField"
                Layout.fillWidth: true
                placeholderText: qsTr("auto.reason_hint_example")
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 12
            Button { flat: true; text: qsTr("auto.cancel"); onClicked: root.closeWith(undefined) }
            Button {
                objectName: "yesReverse"
                highlighted: true
                Material.accent: AppColors.destructive
                text: qsTr("auto.yes_reverse")
                onClicked: root.closeWith({ date: root.reversalDate, reason: reason.text.trim() })
            }
        }
    }
}
