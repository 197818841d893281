import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The banking hub: the active bank accounts with their total on the left, the selected
// account's movements on the right. The selection is held by id, so it survives every
// refresh of the list; an account that leaves the list leaves nothing selected.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    BankingHubController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openAddSheet() {
        accountSheet.reset()
        accountSheet.open()
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0

            Rectangle {
                objectName: "accountPane"
                Layout.preferredWidth: 340
                Layout.fillHeight: true
                color: AppColors.background
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.rightMargin: 1
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        Text { Layout.fillWidth: true; text: qsTr("auto.banking"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                        ToolButton {
                            objectName: "newAccount"
                            visible: ctl.canCreate
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.new_account_1")
                            contentItem: MaterialIcon { name: "add_circle"; size: 22; color: AppColors.primary }
                            onClicked: page.openAddSheet()
                        }
                    }
                    SkeletonList {
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        visible: ctl.loading
                        rowCount: 8
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.loading && ctl.loadError.length > 0
                        text: ctl.loadError
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: AppColors.destructive
                        font.pixelSize: AppTheme.bodySize
                    }
                    ColumnLayout {
                        objectName: "noAccounts"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                        spacing: 8
                        Item { Layout.fillHeight: true }
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "account_balance"; size: 48; color: AppColors.mutedForeground }
                        Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.no_bank_account"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                        Item { Layout.fillHeight: true }
                    }
                    ListView {
                        id: accounts
                        objectName: "accountList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                        clip: true
                        spacing: 4
                        model: ctl.count
                        ScrollBar.vertical: DesktopScrollBar {}
                        header: Rectangle {
                            objectName: "totalCard"
                            width: accounts.width - 24
                            x: 12
                            height: 76
                            radius: 12
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: AppColors.inkNavy }
                                GradientStop { position: 1; color: AppColors.primary }
                            }
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 2
                                Text { text: qsTr("auto.total_bank_balance"); font.pixelSize: AppTheme.captionSize; color: Qt.rgba(1, 1, 1, 0.7) }
                                Text { textFormat: Text.PlainText; objectName: "totalText"; text: Fmt.money(ctl.total); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: "white" }
                            }
                        }
                        delegate: Rectangle {
                            id: tile
                            objectName: "accountTile"
                            required property int index
                            readonly property var a: ctl.count >= 0 ? ctl.row(index) : ({})
                            readonly property bool chosen: a.id === ctl.selectedId
                            width: accounts.width - 24
                            x: 12
                            height: 60
                            radius: 10
                            color: chosen ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 10
                                anchors.rightMargin: 10
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 36
                                    implicitHeight: 36
                                    radius: 8
                                    color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.1)
                                    MaterialIcon { anchors.centerIn: parent; name: "account_balance"; size: 18; color: AppColors.primary }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.a.name || ""; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.a.subtitle || ""; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                                }
                                Text { textFormat: Text.PlainText; text: Fmt.money(tile.a.balance || 0); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.primary }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.selectedId = tile.a.id }
                        }
                    }
                }
            }

            Item {
                objectName: "detailPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool hasSelection: ctl.selected.id !== undefined
                Text {
                    objectName: "selectHint"
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length === 0 && !parent.hasSelection
                    text: qsTr("auto.select_an_item_to_view_details")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
                Loader {
                    id: detailLoader
                    anchors.fill: parent
                    active: !ctl.loading && parent.hasSelection
                    sourceComponent: BankTransactionsScreen {
                        account: ctl.selected
                        onOpenPage: (file, properties) => {
                            if (page.StackView.view)
                                page.StackView.view.push(Qt.resolvedUrl(file), properties)
                        }
                    }
                }
            }
        }
    }

    AddBankAccountSheet {
        id: accountSheet
        controller: ctl
    }

    SnackBarHost { id: snack }
}
