import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new to-do: a title is required; it may be given to an active employee. The form
// closes once the to-do is stored and stays open with a failure. Nothing is synced.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    TodoFormController {
        id: ctl
        objectName: "todoFormController"
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        // Equal shares in a grid: a label's own width must not widen its column.
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        elide: Text.ElideRight
        font.pixelSize: AppTheme.bodySize
        font.bold: true
        color: AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 88
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            // The form sits on a card, like the other forms of the app.
            Rectangle {
                x: 16
                y: 16
                width: parent.width - 32
                height: body.implicitHeight + 40
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
            }
            ColumnLayout {
                id: body
                width: parent.width - 72
                x: 36
                y: 36
                spacing: 6

                Text {
                    text: qsTr("auto.new_to_do")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("ui_todo.title_label") }
                TextField {
                    objectName: "titleField"
                    Layout.fillWidth: true
                    font.pixelSize: AppTheme.fieldSize
                    maximumLength: TextLimits.name
                    placeholderText: qsTr("auto.what_needs_to_be_done")
                    selectByMouse: true
                    text: ctl.title
                    onTextEdited: ctl.title = text
                }
                FieldLabel { Layout.topMargin: 8; text: qsTr("ui_todo.desc_label") }
                TextArea {
                    objectName: "descriptionField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 88
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("auto.enter_details")
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    text: ctl.description
                    onTextChanged: if (text !== ctl.description) ctl.description = text
                }
                GridLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    columns: 2
                    columnSpacing: 12
                    rowSpacing: 6
                    FieldLabel { text: qsTr("ui_todo.priority") }
                    FieldLabel { text: qsTr("ui_todo.assignee_label") }
                    ComboBox {
                        objectName: "priorityBox"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        model: ctl.priorities()
                        textRole: "label"
                        valueRole: "value"
                        font.pixelSize: AppTheme.fieldSize
                        Component.onCompleted: currentIndex = indexOfValue(ctl.priority)
                        onActivated: ctl.priority = currentValue
                    }
                    Item {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: assigneeBox.implicitHeight
                        ProgressBar {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: ctl.loading
                            indeterminate: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.fill: parent
                            verticalAlignment: Text.AlignVCenter
                            visible: ctl.loadError.length > 0
                            wrapMode: Text.WordWrap
                            text: I18n.fill(qsTr("ui_todo.error"), { e: ctl.loadError })
                            color: AppColors.destructive
                            font.pixelSize: AppTheme.captionSize
                        }
                        ElidedComboBox {
                            id: assigneeBox
                            objectName: "assigneeBox"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            visible: !ctl.loading && ctl.loadError.length === 0
                            model: [{ value: 0, label: qsTr("auto.none_self") }].concat(ctl.choices)
                            textRole: "label"
                            valueRole: "value"
                            displayText: currentIndex < 0 ? qsTr("auto.assign_someone_optional") : currentText
                            font.pixelSize: AppTheme.fieldSize
                            currentIndex: -1
                            onActivated: ctl.assignee = currentValue
                            // The form drops an employee chosen in a file that has since gone.
                            Connections {
                                target: ctl
                                function onInputChanged() {
                                    if (ctl.assignee === 0 && assigneeBox.currentIndex > 0)
                                        assigneeBox.currentIndex = -1
                                }
                            }
                        }
                    }
                }
                Button {
                    objectName: "saveButton"
                    Layout.alignment: Qt.AlignRight
                    Layout.topMargin: 12
                    Layout.preferredHeight: 48
                    highlighted: true
                    enabled: !ctl.busy
                    onClicked: ctl.save()
                    contentItem: Text {
                        text: qsTr("auto.save")
                        color: "white"
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
