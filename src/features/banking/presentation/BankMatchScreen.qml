import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Match and reconcile for one bank account: the server's reconciliation figures, then
// the bank transactions it offers for matching with their invoice candidates. Applying
// one (with the reconcile right) records a payment on the server; one at a time.
Page {
    id: page
    // The account: its local row as the banking lists hand it over ("id" is the local
    // id), or the local id alone.
    property var account: ({})
    property int accountId: 0
    background: Rectangle { color: AppColors.canvas }

    MatchReconcileController {
        id: ctl
        accountId: page.account && page.account.id !== undefined ? page.account.id : page.accountId
        onNotice: (text, kind) => snack.show(text, kind)
    }

    header: Rectangle {
        implicitHeight: 56
        color: AppColors.background
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 12
            Text {
                Layout.fillWidth: true
                text: qsTr("bank_import.match_title")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            ToolButton {
                objectName: "bank_match_refresh"
                visible: ctl.synced
                contentItem: MaterialIcon { name: "refresh"; size: 20; color: AppColors.foreground }
                ToolTip.visible: hovered
                ToolTip.text: qsTr("bank_import.refresh")
                onClicked: ctl.refresh()
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    }

    BusyIndicator { anchors.centerIn: parent; visible: !ctl.loaded; running: visible }
    Text {
        objectName: "bank_match_not_synced"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: ctl.loaded && !ctl.synced
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("bank_import.account_not_synced")
        font.pixelSize: AppTheme.bodySize
        color: AppColors.mutedForeground
    }

    component Stat: ColumnLayout {
        id: stat
        property string label: ""
        property string value: ""
        property color tone: AppColors.foreground
        property string tip: ""
        // The figures of a row share its width equally.
        property int share: 2
        Layout.preferredWidth: (sumCol.width - (share - 1) * 12) / share
        spacing: 2
        HoverHandler { id: statHover }
        ToolTip.visible: statHover.hovered && tip.length > 0
        ToolTip.text: tip
        Text { textFormat: Text.PlainText; text: stat.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        Text { textFormat: Text.PlainText; text: stat.value; font.pixelSize: AppTheme.titleSize; font.bold: true; color: stat.tone }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.loaded && ctl.synced
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}

        ColumnLayout {
            id: body
            width: Math.min(1100, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12

            AppCard {
                objectName: "bank_match_summary"
                Layout.fillWidth: true
                padding: 16
                implicitHeight: sumCol.implicitHeight + 32
                ColumnLayout {
                    id: sumCol
                    width: parent.width
                    spacing: 10
                    Text { text: qsTr("bank_import.summary_title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Stat { label: qsTr("bank_import.matched"); value: ctl.matchedText; tone: AppColors.success; tip: qsTr("bank_import.matched_tooltip") }
                        Stat { label: qsTr("bank_import.unmatched"); value: ctl.unmatchedText; tone: AppColors.warning; tip: qsTr("bank_import.unmatched_tooltip") }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                    ProgressBar { Layout.fillWidth: true; visible: ctl.summaryState === "waiting"; indeterminate: true }
                    Text {
                        textFormat: Text.PlainText
                        visible: ctl.summaryState === "error"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: ctl.summaryError
                        font.pixelSize: AppTheme.smallSize
                        color: AppColors.destructive
                    }
                    GridLayout {
                        visible: ctl.summaryState === "figures"
                        Layout.fillWidth: true
                        columns: 2
                        rowSpacing: 10
                        columnSpacing: 12
                        Stat { label: qsTr("bank_import.book_balance"); value: ctl.summary.bookBalance || ""; tip: qsTr("bank_import.book_balance_tooltip") }
                        Stat { label: qsTr("bank_import.adjusted_balance"); value: ctl.summary.adjustedBalance || ""; tone: AppColors.primary; tip: qsTr("bank_import.adjusted_balance_tooltip") }
                        Stat { label: qsTr("bank_import.unreconciled_credits"); value: ctl.summary.credits || ""; tone: AppColors.success; tip: qsTr("bank_import.unreconciled_credits_tooltip") }
                        Stat { label: qsTr("bank_import.unreconciled_debits"); value: ctl.summary.debits || ""; tone: AppColors.destructive; tip: qsTr("bank_import.unreconciled_debits_tooltip") }
                        Stat {
                            objectName: "bank_match_difference"
                            Layout.columnSpan: 2
                            share: 1
                            label: qsTr("bank_import.difference")
                            value: ctl.summary.difference || ""
                            tone: ctl.summary.settled ? AppColors.success : AppColors.warning
                            tip: qsTr("bank_import.difference_tooltip")
                        }
                    }
                }
            }

            Text {
                visible: !ctl.canReconcile
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("bank_import.no_reconcile_permission")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }

            BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.suggestionsState === "waiting"; running: visible }
            ColumnLayout {
                visible: ctl.suggestionsState === "error"
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "error"; size: 32; color: AppColors.destructive }
                Text {
                    textFormat: Text.PlainText
                    objectName: "bank_match_error"
                    Layout.alignment: Qt.AlignHCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: ctl.suggestionsError
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.foreground
                }
                Button { Layout.alignment: Qt.AlignHCenter; flat: true; text: qsTr("bank_import.retry"); onClicked: ctl.refresh() }
            }
            Text {
                visible: ctl.suggestionsState === "empty"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("bank_import.nothing_to_match")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }

            LayoutRepeater {
                model: ctl.suggestionsState === "list" ? ctl.transactions : []
                delegate: AppCard {
                    id: card
                    required property var modelData
                    readonly property bool applying: ctl.applyingId === modelData.id
                    objectName: "bank_match_txn_" + modelData.id
                    Layout.fillWidth: true
                    padding: 14
                    implicitHeight: cardCol.implicitHeight + 28
                    ColumnLayout {
                        id: cardCol
                        width: parent.width
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            MaterialIcon {
                                name: card.modelData.moneyIn ? "south_west" : "north_east"
                                size: 22
                                color: card.modelData.moneyIn ? AppColors.success : AppColors.destructive
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: card.modelData.description
                                    maximumLineCount: 2
                                    wrapMode: Text.WordWrap
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    color: AppColors.foreground
                                }
                                Text { textFormat: Text.PlainText; text: card.modelData.dateText; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: card.modelData.amountText
                                font.pixelSize: AppTheme.titleSize
                                font.bold: true
                                color: card.modelData.moneyIn ? AppColors.success : AppColors.destructive
                            }
                        }
                        Text {
                            visible: card.modelData.candidates.length === 0
                            text: qsTr("bank_import.no_candidates")
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.warning
                        }
                        LayoutRepeater {
                            model: card.modelData.candidates
                            delegate: RowLayout {
                                id: cand
                                required property var modelData
                                Layout.fillWidth: true
                                spacing: 8
                                MaterialIcon { name: "receipt_long"; size: 20; color: AppColors.primary }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: cand.modelData.line; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text {
                                        textFormat: Text.PlainText
                                        visible: cand.modelData.note.length > 0
                                        Layout.fillWidth: true
                                        text: cand.modelData.note
                                        elide: Text.ElideRight
                                        font.pixelSize: AppTheme.smallSize
                                        color: AppColors.mutedForeground
                                    }
                                }
                                BusyIndicator {
                                    visible: ctl.canReconcile && card.applying
                                    running: visible
                                    implicitWidth: 24
                                    implicitHeight: 24
                                }
                                Button {
                                    objectName: "bank_match_apply_" + card.modelData.id + "_" + cand.modelData.invoiceId
                                    visible: ctl.canReconcile && !card.applying
                                    enabled: ctl.applyingId.length === 0
                                    flat: true
                                    text: qsTr("bank_import.apply")
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("bank_import.apply_tooltip")
                                    onClicked: {
                                        const txnId = card.modelData.id
                                        const invoiceId = cand.modelData.invoiceId
                                        confirm.ask(qsTr("bank_import.apply_title"), ctl.applyBody(txnId, invoiceId),
                                                    qsTr("bank_import.apply"), () => ctl.apply(txnId, invoiceId))
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    BankImportConfirmDialog { id: confirm }
    SnackBarHost { id: snack }
}
