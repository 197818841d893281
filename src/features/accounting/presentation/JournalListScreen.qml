import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's journal entries (online only): the list on the left; on the right the
// chosen entry with its lines and totals, the new-entry form, or a hint. Voiding and
// writing entries need "accounting.journal.post".
Page {
    id: page
    objectName: "journalListScreen"
    background: Rectangle { color: AppColors.canvas }

    JournalController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    readonly property alias controller: ctl

    function openVoid() {
        voidDialog.entryId = ctl.detail.id || ""
        voidDialog.open()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // ---- the list -------------------------------------------------------------
        Rectangle {
            Layout.preferredWidth: 380
            Layout.fillHeight: true
            color: AppColors.background
            border.color: AppColors.border
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("ui_finance.journal_entries")
                        font.pixelSize: AppTheme.subtitleSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    ToolButton {
                        objectName: "newEntry"
                        visible: ctl.canPost
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("auto.new_entry")
                        contentItem: MaterialIcon { name: "add"; size: 22; color: AppColors.primary }
                        onClicked: ctl.startCreate()
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    SkeletonList {
                        anchors.fill: parent
                        visible: ctl.loading
                        rowCount: 8
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "journalError"
                        anchors.centerIn: parent
                        width: parent.width - 32
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        visible: !ctl.loading && ctl.loadError.length > 0
                        text: ctl.loadError
                        color: AppColors.destructive
                        font.pixelSize: AppTheme.bodySize
                    }
                    Text {
                        objectName: "noJournalEntries"
                        anchors.centerIn: parent
                        visible: ctl.empty
                        text: qsTr("auto.no_journal_entry")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                    ListView {
                        id: list
                        objectName: "journalList"
                        anchors.fill: parent
                        visible: !ctl.loading && ctl.loadError.length === 0
                        clip: true
                        model: ctl.rows
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: ItemDelegate {
                            id: row
                            required property var modelData
                            width: list.width
                            implicitHeight: 60
                            background: Rectangle {
                                color: row.modelData.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
                                     : row.hovered ? AppColors.canvas : "transparent"
                            }
                            onClicked: ctl.select(row.modelData.id)
                            contentItem: RowLayout {
                                spacing: 12
                                MaterialIcon {
                                    name: "menu_book"
                                    size: 20
                                    color: row.modelData.voided ? AppColors.mutedForeground : AppColors.primary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        text: row.modelData.number
                                        font.bold: true
                                        font.strikeout: row.modelData.voided
                                        font.pixelSize: AppTheme.bodySize
                                        color: AppColors.foreground
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        text: row.modelData.description
                                        font.pixelSize: AppTheme.captionSize
                                        color: AppColors.mutedForeground
                                    }
                                }
                                StatusBadge {
                                    code: row.modelData.voided ? "voided" : row.modelData.draft ? "draft" : "posted"
                                    tone: row.modelData.voided ? AppColors.mutedForeground
                                        : row.modelData.draft ? AppColors.warning : AppColors.success
                                }
                            }
                        }
                    }
                }
            }
        }

        // ---- the right pane ---------------------------------------------------------
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "journalHint"
                anchors.centerIn: parent
                visible: !ctl.creating && !ctl.detail.id
                text: qsTr("auto.select_an_item_to_view_details")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }

            Loader {
                anchors.fill: parent
                active: ctl.creating
                // The form fetches the list again itself after a post.
                sourceComponent: JournalEntryForm {
                    onNotice: (text, kind) => snack.show(text, kind)
                }
            }

            Flickable {
                objectName: "journalDetail"
                anchors.fill: parent
                visible: !ctl.creating && !!ctl.detail.id
                contentHeight: detailColumn.implicitHeight + 48
                clip: true
                ScrollBar.vertical: DesktopScrollBar {}
                ColumnLayout {
                    id: detailColumn
                    x: 24
                    y: 24
                    width: Math.min(parent.width - 48, 900)
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: ctl.detail.number || ""
                            font.pixelSize: AppTheme.headlineSmallSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Button {
                            objectName: "voidEntry"
                            visible: !!ctl.detail.canVoid
                            flat: true
                            text: qsTr("auto.void")
                            Material.foreground: AppColors.destructive
                            background: Rectangle {
                                radius: 6
                                color: "transparent"
                                border.color: AppColors.destructive
                            }
                            onClicked: page.openVoid()
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: ctl.detail.dateText || ""
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: ctl.detail.description || ""
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                    }
                    Text {
                        objectName: "autoPostedNote"
                        visible: !!ctl.detail.autoPosted
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: qsTr("auto.auto_posted_from_source_document")
                        color: AppColors.warning
                        font.pixelSize: AppTheme.bodySize
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        implicitHeight: linesTable.implicitHeight + 2
                        radius: AppRadius.surfaceR
                        color: AppColors.background
                        border.color: AppColors.border
                        ColumnLayout {
                            id: linesTable
                            x: 1
                            y: 1
                            width: parent.width - 2
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 40
                                color: AppTheme.tableHeadingFill
                                RowLayout {
                                    anchors.fill: parent
                                    anchors.leftMargin: 16
                                    anchors.rightMargin: 16
                                    Text { Layout.fillWidth: true; text: qsTr("ui_finance.account"); font.bold: true; color: AppTheme.tableHeadingText; font.pixelSize: AppTheme.bodySize }
                                    Text { Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: qsTr("ui_finance.debit"); font.bold: true; color: AppTheme.tableHeadingText; font.pixelSize: AppTheme.bodySize }
                                    Text { Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: qsTr("ui_finance.credit"); font.bold: true; color: AppTheme.tableHeadingText; font.pixelSize: AppTheme.bodySize }
                                }
                            }
                            LayoutRepeater {
                                model: ctl.detail.lines || []
                                delegate: Rectangle {
                                    id: lineRow
                                    required property var modelData
                                    Layout.fillWidth: true
                                    implicitHeight: 48
                                    color: "transparent"
                                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                                    RowLayout {
                                        anchors.fill: parent
                                        anchors.leftMargin: 16
                                        anchors.rightMargin: 16
                                        ColumnLayout {
                                            Layout.fillWidth: true
                                            spacing: 0
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: lineRow.modelData.name; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                            Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(lineRow.modelData.code || ""); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                                        }
                                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: lineRow.modelData.debitText; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: lineRow.modelData.creditText; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                    }
                                }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                Layout.preferredHeight: 44
                                Text { Layout.fillWidth: true; text: qsTr("auto.total_1"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                Text { textFormat: Text.PlainText; objectName: "detailTotalDebit"; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: ctl.detail.totalDebitText || ""; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                Text { textFormat: Text.PlainText; objectName: "detailTotalCredit"; Layout.preferredWidth: 140; horizontalAlignment: Text.AlignRight; text: ctl.detail.totalCreditText || ""; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: voidDialog
        objectName: "voidDialog"
        property string entryId: ""
        contentItem: ColumnLayout {
            implicitWidth: 440
            spacing: 12
            Text {
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("auto.void_entry")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            Text {
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("auto.void_journal_entry_confirm")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { objectName: "cancelVoid"; text: qsTr("auto.canceled"); flat: true; onClicked: voidDialog.close() }
                Button {
                    objectName: "confirmVoid"
                    text: qsTr("auto.void")
                    highlighted: true
                    Material.accent: AppColors.destructive
                    onClicked: {
                        voidDialog.close()
                        ctl.voidEntry(voidDialog.entryId)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
