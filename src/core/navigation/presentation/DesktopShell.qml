import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The signed-in user's main frame: the sidebar menu on the left, the content area with
// its own page stack on the right, the update banner above it; the shortcuts, the
// command palette and the logout flow.
Page {
    id: shell
    focus: true

    Material.theme: AppTheme.materialTheme
    Material.accent: AppTheme.filledFill
    Material.primary: AppColors.chrome
    Material.background: AppColors.canvas
    Material.foreground: AppColors.foreground

    background: Rectangle { color: AppColors.canvas }

    DesktopShellController {
        id: ctl
        onContentReplaced: function (spec) {
            content.clear(StackView.Immediate)
            content.push(spec.url, spec.properties, StackView.Immediate)
        }
        onLogoutConfirmationRequested: function (countText) {
            confirm.countText = countText
            confirm.open()
        }
    }

    ShellShortcuts {
        onOpenPalette: shell.openPalette()
        onOpenSearch: shell.openSearch()
        onToggleSidebar: ctl.toggleSidebar()
    }

    // Scrolls the sidebar's menu so the item (a group just opened) shows whole, its top
    // first when it is taller than the menu.
    function revealInMenu(item) {
        if (!item)
            return
        // The group's column places its new children at its next polish: its height
        // is still the closed one until it lays them out, then the menu takes it in.
        if (item.forceLayout)
            item.forceLayout()
        menuList.forceLayout() // the opened group's new height into the content height
        const top = item.mapToItem(menuList.contentItem, 0, 0).y
        let y = menuList.contentY
        if (top + item.height > y + menuList.height)
            y = top + item.height - menuList.height
        if (top < y)
            y = top
        const last = menuList.originY + menuList.contentHeight - menuList.height
        menuList.contentY = Math.max(menuList.originY, Math.min(y, last))
    }
    function openPalette() {
        if (!palette.opened)
            palette.open()
    }
    function openSearch() {
        const spec = ctl.searchSpec()
        content.push(spec.url, spec.properties, StackView.Immediate)
    }
    // The sync queue's page, from the sidebar's panel.
    function openSyncQueue() {
        const spec = AppMenu.resolveType("SyncStatusScreen", "", "", {})
        if (spec && spec.url)
            content.push(spec.url, spec.properties || {})
    }
    function labelOf(e) { return (I18n.bengali ? e.labelBn : e.labelEn) || "" }

    Component.onCompleted: {
        const spec = ctl.dashboardSpec()
        content.push(spec.url, spec.properties, StackView.Immediate)
        ctl.start()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The sidebar.
        Rectangle {
            id: sidebar
            Layout.fillHeight: true
            Layout.preferredWidth: ctl.collapsed ? 68 : 264
            Behavior on Layout.preferredWidth { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
            color: AppColors.chrome
            clip: true

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: ctl.collapsed ? 8 : 12
                spacing: 4

                // Brand header with the collapse / expand button.
                Item {
                    Layout.fillWidth: true
                    Layout.preferredHeight: ctl.collapsed ? 84 : 128
                    // Expanded: the stacked logo, centred, with the collapse button over its
                    // top-right corner; collapsed, the icon alone with the button below it.
                    Image {
                        id: stackedLogo
                        visible: !ctl.collapsed
                        anchors.centerIn: parent
                        width: 120; height: 120
                        source: AppColors.isDark ? "qrc:/assets/branding/logo-stacked-dark.png"
                                                 : "qrc:/assets/branding/logo-stacked.png"
                        sourceSize: Qt.size(240, 240)
                        smooth: true
                        mipmap: true
                    }
                    Image {
                        visible: ctl.collapsed
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 4
                        source: "qrc:/assets/branding/app-icon-64.png"
                        sourceSize: Qt.size(64, 64)
                        width: 36; height: 36
                        smooth: true
                    }
                    ToolButton {
                        objectName: "sidebarToggle"
                        // Over the logo's top-right corner when expanded.
                        x: ctl.collapsed ? (parent.width - width) / 2 : stackedLogo.x + stackedLogo.width - width / 2 - 4
                        y: ctl.collapsed ? parent.height - height : stackedLogo.y - 4
                        width: 32; height: 32
                        ToolTip.visible: hovered
                        ToolTip.text: "Ctrl+B"
                        contentItem: MaterialIcon {
                            name: ctl.collapsed ? "chevron_right" : "chevron_left"
                            color: AppColors.mutedForeground
                        }
                        onClicked: ctl.toggleSidebar()
                    }
                }

                ShellSidebarItem {
                    Layout.fillWidth: true
                    collapsed: ctl.collapsed
                    iconName: "search"
                    label: qsTr("auto.search") + " (Ctrl+K)"
                    onClicked: shell.openPalette()
                }
                ShellSidebarItem {
                    Layout.fillWidth: true
                    collapsed: ctl.collapsed
                    iconName: "manage_search"
                    label: qsTr("global_search.find_records")
                    shortcutHint: "Ctrl+Shift+F"
                    onClicked: shell.openSearch()
                }

                // The menu list; its bottom edge fades out.
                ListView {
                    id: menuList
                    objectName: "sidebarMenu"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 2
                    model: ctl.sidebarEntries
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Loader {
                        required property var modelData
                        // Expanded rows leave room for the scroll bar; collapsed cells take
                        // the full width so their icons line up with the fixed items above.
                        width: menuList.width - (ctl.collapsed ? 0 : 10)
                        sourceComponent: modelData.isGroup ? groupRow : leafRow
                        Component {
                            id: leafRow
                            ShellSidebarItem {
                                collapsed: ctl.collapsed
                                iconName: modelData.icon
                                label: shell.labelOf(modelData)
                                selected: modelData.id === ctl.selectedId
                                onClicked: ctl.select(modelData.id)
                            }
                        }
                        Component {
                            id: groupRow
                            ShellSidebarGroup {
                                id: groupItem
                                entry: modelData
                                // Once its children are laid out.
                                onOpened: Qt.callLater(shell.revealInMenu, groupItem)
                                collapsed: ctl.collapsed
                                selectedId: ctl.selectedId
                                onPicked: function (id) { ctl.select(id) }
                            }
                        }
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: parent.height * 0.06
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Qt.alpha(AppColors.chrome, 0) }
                            GradientStop { position: 1.0; color: AppColors.chrome }
                        }
                    }
                }

                // What sync holds back, and the way to its panel.
                SyncStatusIndicator {
                    Layout.fillWidth: true
                    collapsed: ctl.collapsed
                    onOpenQueue: shell.openSyncQueue()
                }

                // The signed-in user.
                Rectangle { visible: !ctl.collapsed; Layout.fillWidth: true; height: 1; color: AppColors.border }
                RowLayout {
                    visible: !ctl.collapsed
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: 10
                    Rectangle {
                        width: 34; height: 34; radius: 10
                        color: Qt.alpha(AppColors.primary, 0.12)
                        Label {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: ctl.userInitial
                            color: AppTheme.readable(AppColors.primary, Qt.tint(AppColors.card, parent.color))
                            font.bold: true
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: ctl.userLine
                            elide: Text.ElideRight
                            color: AppColors.foreground
                            font.weight: Font.DemiBold
                            font.pixelSize: AppTheme.bodySize
                        }
                        Label {
                            textFormat: Text.PlainText
                            // The role's name in the interface language (the Bengali one
                            // when the server gave no English name).
                            readonly property string role: !I18n.bengali && ctl.roleNameEn !== "" ? ctl.roleNameEn : ctl.roleNameBn
                            visible: role !== ""
                            Layout.fillWidth: true
                            text: role
                            elide: Text.ElideRight
                            color: AppColors.mutedForeground
                            font.pixelSize: AppTheme.smallSize
                        }
                    }
                }

                // Footer: settings, logout, version.
                Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                ShellSidebarItem {
                    visible: ctl.footerEntry.id !== undefined
                    Layout.fillWidth: true
                    collapsed: ctl.collapsed
                    iconName: ctl.footerEntry.icon || "settings"
                    label: shell.labelOf(ctl.footerEntry)
                    selected: ctl.footerEntry.id === ctl.selectedId
                    onClicked: ctl.select(ctl.footerEntry.id)
                }
                ShellSidebarItem {
                    Layout.fillWidth: true
                    collapsed: ctl.collapsed
                    iconName: "logout"
                    label: qsTr("auto.logout")
                    onClicked: ctl.logout()
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    Layout.preferredHeight: 18
                    horizontalAlignment: Text.AlignHCenter
                    text: !ctl.collapsed && ctl.appVersion !== "" ? "v" + ctl.appVersion : ""
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.captionSize
                }
            }
        }

        Rectangle { Layout.fillHeight: true; width: 1; color: AppColors.border }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // The update banner.
            Rectangle {
                visible: ctl.hasUpdate
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                color: Qt.alpha(AppColors.primary, 0.10)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 8
                    spacing: 10
                    MaterialIcon { name: "system_update"; color: AppColors.primary }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: "নতুন ভার্সন v" + ctl.updateVersion + " পাওয়া যাচ্ছে।"
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    ToolButton {
                        visible: ctl.updateSha256 !== ""
                        ToolTip.visible: hovered
                        ToolTip.text: "ইনস্টলারের SHA-256:\n" + ctl.updateSha256
                                      + "\n\nডাউনলোডের পর PowerShell-এ মিলিয়ে নিন:\nGet-FileHash <ফাইল> -Algorithm SHA256"
                        contentItem: MaterialIcon { name: "verified_user"; size: 18; color: AppColors.primary }
                        onClicked: ctl.copyUpdateDigest()
                    }
                    Button {
                        flat: true
                        text: "ডাউনলোড করুন"
                        Material.foreground: AppColors.primary
                        onClicked: ctl.openUpdateDownload()
                    }
                    ToolButton {
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("auto.close")
                        contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.mutedForeground }
                        onClicked: ctl.dismissUpdate()
                    }
                }
            }

            // A page opened over another (a report from the reports' hub, a form from its
            // list) always has its way back: its own arrow, or this one where it has none.
            Rectangle {
                id: backBar
                objectName: "shellBackBar"
                property bool needed: false
                function recheck() {
                    needed = content.depth > 1 && !!content.currentItem && !ctl.showsWayBack(content.currentItem)
                }
                visible: needed
                Layout.fillWidth: true
                implicitHeight: 44
                color: AppColors.canvas
                IconTextButton {
                    objectName: "shellBack"
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    iconName: "arrow_back"
                    text: qsTr("auto.go_back")
                    tone: AppColors.mutedForeground
                    onClicked: content.pop()
                }
                // Once the page is laid out, and again when what it loads has come. A page
                // alone in the stack needs none: nothing to look at again.
                Connections {
                    target: content
                    function onCurrentItemChanged() {
                        backBar.needed = false
                        if (content.depth > 1) {
                            Qt.callLater(backBar.recheck)
                            recheckLater.restart()
                        } else {
                            recheckLater.stop()
                        }
                    }
                }
                Timer { id: recheckLater; interval: 600; onTriggered: backBar.recheck() }
            }

            StackView {
                id: content
                // The sidebar's current entry built anew as the only page: after a
                // company switch no page made for the last session may stay below.
                function showRootAnew() { ctl.select(ctl.selectedId) }
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                // Desktop pages appear without sliding or fading.
                pushEnter: null
                pushExit: null
                popEnter: null
                popExit: null
                replaceEnter: null
                replaceExit: null
            }
        }
    }

    ShellCommandPalette {
        id: palette
        parent: Overlay.overlay
        onPicked: function (id) { ctl.select(id) }
    }

    TitledDialog {
        id: confirm
        property string countText: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("auto.unsynced_work_q")
        width: 440
        Material.background: AppColors.card
        onRejected: ctl.confirmLogout(false)
        Label {
            textFormat: Text.PlainText
            width: 392
            wrapMode: Text.Wrap
            // The count (a figure in the page's digits) picks the form.
            text: I18n.t("auto.logout_sets_aside", { count: confirm.countText })
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: qsTr("auto.stay_logged_in")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: qsTr("auto.logout_anyway")
                highlighted: true
                Material.accent: AppColors.destructive
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: ctl.confirmLogout(true)
    }
}
