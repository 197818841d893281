import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new employee, saved on this device at once (with its employee number) and queued
// for the server; it shows in the lists straight away.
Page {
    id: page
    objectName: "addEmployeeScreen"
    background: Rectangle { color: AppColors.canvas }

    AddEmployeeController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                visible: !!page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; leftPadding: 12; text: qsTr("auto.new_worker"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: holder.height + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            id: holder
            width: parent.width
            height: fields.implicitHeight + save.implicitHeight + 48
            maxWidth: 760
            ColumnLayout {
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 16
                EmployeeFormFields { id: fields; controller: ctl; Layout.fillWidth: true }
                Button {
                    id: save
                    objectName: "addStaffButton"
                    Layout.fillWidth: true
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? "" : qsTr("auto.add_staff")
                    BusyIndicator { anchors.centerIn: parent; width: 22; height: 22; running: ctl.busy; visible: ctl.busy }
                    onClicked: ctl.save(fields.values())
                }
            }
        }
    }
}
