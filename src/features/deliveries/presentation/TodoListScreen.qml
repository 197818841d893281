import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The to-do board: pending and completed columns, newest first by creation. A tap on a
// to-do toggles it and the bin deletes it, each by its id; a failure is shown. The title
// and the counts stay as they are in both languages.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    TodoBoardController {
        id: ctl
        objectName: "todoBoardController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    component TodoColumn: Rectangle {
        id: column
        property string title: ""
        property var todos: []
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.alignment: Qt.AlignTop
        implicitHeight: columnBody.implicitHeight + 24
        radius: AppTheme.cardRadius
        color: AppColors.card
        border.color: AppColors.border
        ColumnLayout {
            id: columnBody
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: column.title + " (" + Fmt.count(column.todos.length) + ")"
                font.pixelSize: AppTheme.bodySize
                font.bold: true
                color: AppColors.mutedForeground
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            Text {
                Layout.alignment: Qt.AlignHCenter
                visible: column.todos.length === 0
                text: "—"
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
            LayoutRepeater {
                model: column.todos
                delegate: Item {
                    id: todo
                    required property var modelData
                    Layout.fillWidth: true
                    implicitHeight: todoRow.implicitHeight + 12
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: ctl.toggle(todo.modelData.id, !todo.modelData.completed)
                    }
                    RowLayout {
                        id: todoRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        MaterialIcon {
                            Layout.alignment: Qt.AlignTop
                            name: todo.modelData.completed ? "check_circle" : "radio_button_unchecked"
                            size: 22
                            color: todo.modelData.completed ? AppColors.success : AppColors.mutedForeground
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: todo.modelData.title
                                wrapMode: Text.WordWrap
                                font.pixelSize: AppTheme.bodySize
                                font.weight: Font.DemiBold
                                font.strikeout: todo.modelData.completed
                                color: todo.modelData.completed ? AppColors.mutedForeground : AppColors.foreground
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                visible: todo.modelData.description.length > 0
                                text: todo.modelData.description
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.captionSize
                                font.strikeout: todo.modelData.completed
                                color: AppColors.mutedForeground
                            }
                            RowLayout {
                                visible: todo.modelData.assignee.length > 0
                                Layout.fillWidth: true
                                spacing: 4
                                MaterialIcon { name: "person"; size: 14; color: AppColors.primary }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: I18n.fill(qsTr("ui_todo.assigned_to"), { assignedName: todo.modelData.assignee })
                                    font.pixelSize: AppTheme.captionSize
                                    color: AppColors.primary
                                }
                            }
                        }
                        ToolButton {
                            objectName: "deleteTodo"
                            icon.name: ""
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_todo.delete")
                            contentItem: MaterialIcon { name: "delete"; size: 20; color: AppColors.destructive }
                            onClicked: ctl.remove(todo.modelData.id)
                        }
                    }
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: content
                width: parent.width
                y: 20
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("ui_todo.heading")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newTodo"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_to_do")
                        onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("CreateTodoScreen.qml"))
                    }
                }
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.todosLoading
                    running: visible
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "boardError"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: ctl.todosError.length > 0
                    wrapMode: Text.WordWrap
                    text: I18n.fill(qsTr("ui_todo.error"), { e: ctl.todosError })
                    color: AppColors.destructive
                    font.pixelSize: AppTheme.bodySize
                }
                ColumnLayout {
                    objectName: "emptyBoard"
                    Layout.fillWidth: true
                    Layout.topMargin: 60
                    visible: !ctl.todosLoading && ctl.todosError.length === 0 && ctl.total === 0
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "checklist"; size: 64; color: AppColors.mutedForeground }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: qsTr("auto.no_tasks_added")
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 16
                    visible: !ctl.todosLoading && ctl.todosError.length === 0 && ctl.total > 0
                    TodoColumn { objectName: "pendingColumn"; title: qsTr("auto.pending"); todos: ctl.pending }
                    TodoColumn { objectName: "completedColumn"; title: qsTr("auto.completed_tasks"); todos: ctl.completed }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
