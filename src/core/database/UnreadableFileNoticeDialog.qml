import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Says that the local data file could not be opened and was set aside. It stays until
// acknowledged, and waits while the window is covered (the app lock): shown under the
// cover, it would pass unseen.
AppDialog {
    id: dialog
    property bool covered: false
    readonly property bool wanted: UnreadableFileNotice.pending && !covered

    dismissible: false
    onWantedChanged: wanted ? open() : close()
    Component.onCompleted: if (wanted) open()
    onFinished: (value) => { if (value === true) UnreadableFileNotice.acknowledge() }

    contentItem: ColumnLayout {
        spacing: 0
        implicitWidth: 520
        Label {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 12
            text: qsTr("database.unreadable_title")
            color: AppColors.foreground
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: UnreadableFileNotice.body
            color: AppColors.foreground
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 16
            // Flat, as every dialog's plain answer: a highlighted button's raised fill is
            // not drawn by every renderer, and its white text then stood on white.
            Button { objectName: "acknowledgeUnreadable"; flat: true; text: qsTr("auto.close"); onClicked: dialog.closeWith(true) }
        }
    }
}
