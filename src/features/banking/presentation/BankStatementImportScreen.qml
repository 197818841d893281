import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A bank statement imported into one account: the file picked, the rows the server read
// shown with duplicates unticked, the chosen rows imported after a question. The page
// closes after an import with the imported count (`imported`).
Page {
    id: page
    // The account: its local row as the banking lists hand it over ("id" is the local
    // id), or the local id alone.
    property var account: ({})
    property int accountId: 0
    signal imported(int count)
    background: Rectangle { color: AppColors.canvas }

    StatementImportController {
        id: ctl
        accountId: page.account && page.account.id !== undefined ? page.account.id : page.accountId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: (result) => {
            page.imported(result)
            if (page.StackView.view && page.StackView.view.depth > 1)
                page.StackView.view.pop()
        }
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppColors.background
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 24
            text: qsTr("bank_import.title")
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            color: AppColors.foreground
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    }

    BusyIndicator { anchors.centerIn: parent; visible: ctl.state === "loading"; running: visible }

    // A notice in place of the page: the account is not on the server, or no right.
    EmptyState {
        objectName: "bank_import_notice"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: ctl.state === "not_synced" || ctl.state === "no_permission"
        icon: ctl.state === "not_synced" ? "cloud_off" : "lock"
        message: ctl.state === "not_synced" ? qsTr("bank_import.account_not_synced") : qsTr("bank_import.no_permission")
    }

    component ErrorBox: Rectangle {
        id: box
        property string text: ""
        Layout.fillWidth: true
        visible: text.length > 0
        implicitHeight: errRow.implicitHeight + 20
        radius: AppRadius.cardR
        color: Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.1)
        RowLayout {
            id: errRow
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            MaterialIcon { name: "error"; size: 20; color: AppColors.destructive }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: box.text
                wrapMode: Text.WordWrap
                font.pixelSize: AppTheme.bodySize
                color: AppColors.destructive
            }
        }
    }

    // One list for the whole page, so that only the rows on screen exist: the cards above
    // the rows are its header, the import button its footer.
    ListView {
        id: scroller
        anchors.fill: parent
        visible: ["pick", "reading", "preview", "importing"].indexOf(ctl.state) >= 0
        clip: true
        spacing: 12
        ScrollBar.vertical: DesktopScrollBar {}
        readonly property real bodyWidth: Math.min(1100, width - 48)
        model: ctl.state === "preview" || ctl.state === "importing" ? ctl.rowModel : null

        header: Item {
            width: scroller.width
            implicitHeight: body.implicitHeight + 24 + 12
            ColumnLayout {
                id: body
                width: scroller.bodyWidth
                x: (scroller.width - width) / 2
                y: 24
                spacing: 12

                // Waiting for a file, or reading one.
                AppCard {
                    objectName: "bank_import_pick"
                    visible: ctl.state === "pick" || ctl.state === "reading"
                    Layout.fillWidth: true
                    padding: 24
                    implicitHeight: pickCol.implicitHeight + 48
                    ColumnLayout {
                        id: pickCol
                        width: parent.width
                        spacing: 10
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "upload_file"; size: 48; color: AppColors.primary }
                        Text {
                            Layout.alignment: Qt.AlignHCenter
                            text: qsTr("bank_import.pick_heading")
                            font.pixelSize: AppTheme.titleSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Text {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            text: qsTr("bank_import.pick_help")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                        Button {
                            objectName: "bank_import_pick_button"
                            Layout.fillWidth: true
                            implicitHeight: 44
                            background: Rectangle { radius: AppRadius.cardR; color: parent.enabled ? AppColors.primary : AppColors.mutedForeground }
                            enabled: !ctl.busy
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("bank_import.pick_tooltip")
                            contentItem: RowLayout {
                                spacing: 8
                                Item { Layout.fillWidth: true }
                                BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 20; implicitHeight: 20 }
                                MaterialIcon { visible: !ctl.busy; name: "folder_open"; size: 20; color: AppTheme.onPrimary }
                                Text {
                                    textFormat: Text.PlainText
                                    text: ctl.busy ? qsTr("bank_import.reading") : qsTr("bank_import.pick_file")
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppTheme.onPrimary
                                }
                                Item { Layout.fillWidth: true }
                            }
                            onClicked: ctl.pick()
                        }
                    }
                }
                ErrorBox {
                    objectName: "bank_import_pick_error"
                    text: ctl.state === "pick" || ctl.state === "reading" ? ctl.errorText : ""
                }

                // The preview: header card, error, rows, the import button.
                AppCard {
                    objectName: "bank_import_header"
                    visible: ctl.state === "preview" || ctl.state === "importing"
                    Layout.fillWidth: true
                    padding: 16
                    implicitHeight: headCol.implicitHeight + 32
                    ColumnLayout {
                        id: headCol
                        width: parent.width
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: ctl.fileName.length > 0 ? ctl.fileName : qsTr("bank_import.title")
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: AppTheme.titleSize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            ToolButton {
                                objectName: "bank_import_pick_again"
                                visible: !ctl.busy
                                contentItem: MaterialIcon { name: "refresh"; size: 20; color: AppColors.foreground }
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("bank_import.pick_again")
                                onClicked: ctl.pick()
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "bank_import_summary"
                            text: I18n.fill(qsTr("bank_import.summary_line"),
                                            { total: Fmt.count(ctl.total), duplicates: Fmt.count(ctl.duplicates), selected: Fmt.count(ctl.chosenCount) })
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                        RowLayout {
                            spacing: 24
                            Text { textFormat: Text.PlainText; text: "+" + Fmt.money(ctl.chosenCredit); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.success }
                            Text { textFormat: Text.PlainText; text: "-" + Fmt.money(ctl.chosenDebit); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.destructive }
                        }
                        Text {
                            visible: ctl.duplicates > 0
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: qsTr("bank_import.duplicates_hint")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.warning
                        }
                    }
                }
                ErrorBox {
                    objectName: "bank_import_preview_error"
                    text: ctl.state === "preview" || ctl.state === "importing" ? ctl.errorText : ""
                }
                Text {
                    visible: (ctl.state === "preview" || ctl.state === "importing") && ctl.total === 0
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("bank_import.no_rows")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
            }
        }

        delegate: Item {
            id: row
            required property int index
            required property string description
            required property string details
            required property bool isDuplicate
            required property string reason
            required property bool moneyIn
            required property string amountText
            required property bool chosen
            width: scroller.width
            implicitHeight: tile.implicitHeight
            Rectangle {
                id: tile
                objectName: "bank_import_row_" + row.index
                width: scroller.bodyWidth
                x: (scroller.width - width) / 2
                implicitHeight: tileRow.implicitHeight + 20
                radius: AppRadius.cardR
                color: AppColors.background
                border.width: 1
                border.color: row.isDuplicate
                    ? Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.5) : AppColors.border
                RowLayout {
                    id: tileRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    CheckBox {
                        checked: row.chosen
                        enabled: !ctl.busy
                        onToggled: ctl.setChosen(row.index, checked)
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.description
                            maximumLineCount: 2
                            wrapMode: Text.WordWrap
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.foreground
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: row.details
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                        }
                        Text {
                            visible: row.isDuplicate
                            text: qsTr("bank_import.duplicate")
                            font.pixelSize: AppTheme.smallSize
                            font.bold: true
                            color: AppColors.warning
                            HoverHandler { id: dupHover }
                            ToolTip.visible: dupHover.hovered
                            ToolTip.text: qsTr("bank_import.duplicate_tooltip")
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: row.reason.length > 0
                            Layout.fillWidth: true
                            wrapMode: Text.WordWrap
                            text: row.reason
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: row.amountText
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        color: row.moneyIn ? AppColors.success : AppColors.destructive
                    }
                }
            }
        }

        footer: Item {
            width: scroller.width
            implicitHeight: confirmButton.visible ? confirmButton.implicitHeight + 12 + 24 : 24
            Button {
                id: confirmButton
                objectName: "bank_import_confirm"
                visible: ctl.state === "preview" || ctl.state === "importing"
                width: scroller.bodyWidth
                x: (scroller.width - width) / 2
                y: 12
                implicitHeight: 44
                background: Rectangle { radius: AppRadius.cardR; color: parent.enabled ? AppColors.primary : AppColors.mutedForeground }
                enabled: !ctl.busy && ctl.chosenCount > 0
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 20; implicitHeight: 20 }
                    Text {
                        textFormat: Text.PlainText
                        visible: !ctl.busy
                        text: I18n.fill(qsTr("bank_import.import_n"), { count: Fmt.count(ctl.chosenCount) })
                        font.pixelSize: AppTheme.bodySize
                        color: AppTheme.onPrimary
                    }
                    Item { Layout.fillWidth: true }
                }
                onClicked: confirm.ask(qsTr("bank_import.confirm_title"),
                                       I18n.fill(qsTr("bank_import.confirm_body"), { count: Fmt.count(ctl.chosenCount) }),
                                       qsTr("bank_import.import"), () => ctl.importChosen())
            }
        }
    }

    BankImportConfirmDialog { id: confirm }
    SnackBarHost { id: snack }
}
