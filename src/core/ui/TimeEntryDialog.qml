import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A time of day on the 24-hour clock (Qt's Material style has no time picker): an hour
// and a minute spin box. `picked(hour, minute)` reports the choice; closing it any
// other way picks nothing.
AppDialog {
    id: root
    property int hour: 19
    property int minute: 0
    signal picked(int hour, int minute)

    // Two figures in the page's digits; either kind of digit is taken when typed.
    component TimeBox: SpinBox {
        font.pixelSize: AppTheme.fieldSize
        from: 0
        editable: true
        validator: RegularExpressionValidator { regularExpression: /[0-9০-৯]{1,2}/ }
        textFromValue: (v) => Fmt.localiseDigits(String(v).padStart(2, "0"))
        valueFromText: (t) => parseInt(t.replace(/[\u09E6-\u09EF]/g, (d) => String(d.charCodeAt(0) - 0x09E6)), 10)
        Component.onCompleted: contentItem.maximumLength = 2
    }

    onAboutToShow: { hourBox.value = hour; minuteBox.value = minute }
    contentItem: ColumnLayout {
        spacing: 12
        Text { Layout.margins: 16; text: qsTr("restaurant_admin.time"); font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
        RowLayout {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8
            ColumnLayout {
                Text { text: qsTr("restaurant_admin.hour"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                TimeBox { id: hourBox; objectName: "timeHour"; to: 23 }
            }
            Text { Layout.alignment: Qt.AlignBottom; text: ":"; font.pixelSize: AppTheme.appBarTitleSize; color: AppColors.foreground }
            ColumnLayout {
                Text { text: qsTr("restaurant_admin.minute"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                TimeBox { id: minuteBox; objectName: "timeMinute"; to: 59 }
            }
        }
        RowLayout {
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            Button { text: qsTr("restaurant_admin.cancel"); flat: true; onClicked: root.close() }
            Button {
                objectName: "timeOk"
                text: qsTr("restaurant_admin.ok")
                highlighted: true
                onClicked: { root.hour = hourBox.value; root.minute = minuteBox.value; root.close(); root.picked(root.hour, root.minute) }
            }
        }
    }
}
