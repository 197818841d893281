import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The signed-in user's own check-in and check-out for today, sent to the server at
// once. Takes no space when the server links the user to no employee.
Rectangle {
    id: card
    objectName: "myAttendanceCard"
    signal notice(string text, string kind)

    MyAttendanceCardController {
        id: me
        onNotice: (text, kind) => card.notice(text, kind)
    }

    visible: me.linked
    implicitHeight: visible ? 64 : 0
    radius: AppTheme.cardRadius
    color: AppColors.card
    border.color: AppColors.border

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: me.name; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                objectName: "dayText"
                text: me.dayText
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        BusyIndicator { visible: me.busy; running: me.busy; implicitWidth: 20; implicitHeight: 20 }
        IconTextButton {
            objectName: "checkIn"
            visible: !me.busy && me.checkInTime.length === 0
            highlighted: true
            iconName: "login"
            text: qsTr("ui_hr.my_attendance.check_in")
            onClicked: me.checkIn()
        }
        IconTextButton {
            objectName: "checkOut"
            visible: !me.busy && me.checkInTime.length > 0
            outlined: true
            iconName: "logout"
            text: qsTr("ui_hr.my_attendance.check_out")
            onClicked: me.checkOut()
        }
    }
}
