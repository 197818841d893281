import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The login's companies; a tap on another one moves the sign-in there, after the
// password again. Unsent changes block it before the password is asked.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    CompanySwitchController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onBlocked: text => { blockedDialog.text = text; blockedDialog.open() }
        onPasswordAsked: (key, title) => {
            passwordDialog.key = key
            passwordDialog.title = title
            passwordField.text = ""
            passwordDialog.open()
        }
        onSwitched: text => {
            const view = page.StackView.view
            // Every page below, the root too, was built for the last company: the
            // shell's stack gets a fresh root, so none of them can save into the next.
            if (view && typeof view.showRootAnew === "function")
                view.showRootAnew()
            else if (view)
                view.pop(null)
            Snacks.show(text, "success")
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: body
            width: Math.min(760, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12
            IconTextButton {
                text: qsTr("auto.all_settings")
                iconName: "arrow_back"
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text {
                text: qsTr("auto.switch_company")
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: AppColors.foreground
            }
            Rectangle {
                visible: ctl.several
                Layout.fillWidth: true
                implicitHeight: warning.implicitHeight + 24
                radius: 8
                color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                border.color: AppColors.warning
                Text {
                    id: warning
                    anchors.fill: parent
                    anchors.margins: 12
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.foreground
                    text: qsTr("auto.switch_company_warning")
                }
            }
            AppCard {
                visible: ctl.several
                Layout.fillWidth: true
                padding: 0
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    LayoutRepeater {
                        model: ctl.companies
                        delegate: ItemDelegate {
                            id: row
                            required property var modelData
                            readonly property int companyKey: modelData.key
                            Layout.fillWidth: true
                            enabled: !ctl.busy && !modelData.current
                            onClicked: ctl.choose(row.companyKey)
                            contentItem: RowLayout {
                                spacing: 12
                                Rectangle {
                                    width: 36; height: 36; radius: 18
                                    color: row.modelData.current ? Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.15)
                                                                 : Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15)
                                    Text {
                                        textFormat: Text.PlainText
                                        anchors.centerIn: parent
                                        text: row.modelData.initial
                                        font.bold: true
                                        font.pixelSize: AppTheme.bodyLargeSize
                                        color: row.modelData.current ? AppColors.success : AppColors.primary
                                    }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; text: row.modelData.name; font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight; Layout.fillWidth: true }
                                    Text { textFormat: Text.PlainText; text: row.modelData.slug; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight; Layout.fillWidth: true }
                                }
                                Text {
                                    visible: row.modelData.current
                                    text: qsTr("auto.current")
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    color: AppColors.success
                                }
                                MaterialIcon {
                                    visible: !row.modelData.current
                                    name: "swap_horiz"
                                    size: 22
                                    color: AppColors.mutedForeground
                                }
                            }
                        }
                    }
                }
            }
            AppCard {
                visible: !ctl.several
                Layout.fillWidth: true
                padding: 16
                Text {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                    text: qsTr("auto.single_company_notice")
                }
            }
            BusyIndicator { visible: ctl.busy; running: ctl.busy; Layout.alignment: Qt.AlignHCenter }
        }
    }

    TitledDialog {
        id: blockedDialog
        property string text: ""
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, page.width - 48)
        title: qsTr("auto.sync_first")
        standardButtons: Dialog.NoButton
        Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.WordWrap; text: blockedDialog.text; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.ok"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
    }

    TitledDialog {
        id: passwordDialog
        property int key: -1
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, page.width - 48)
        onOpened: passwordField.forceActiveFocus()
        // The password lives in the field only while the dialog is open.
        onClosed: passwordField.text = ""
        onAccepted: ctl.confirm(passwordDialog.key, passwordField.text)
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("auto.switch_company_password_notice"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            TextField {
                id: passwordField
                maximumLength: TextLimits.name
                Layout.fillWidth: true
                placeholderText: qsTr("auto.password")
                echoMode: TextInput.Password
                passwordCharacter: "•"
                font.pixelSize: AppTheme.fieldSize
                onAccepted: passwordDialog.accept()
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("auto.switch"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
    }

    SnackBarHost { id: snack }
}
