import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One expense: amount, date, payee, paying account and note, and its attachments. It
// follows the list, so the attachments open once the push has given the expense its
// server id; a row gone from the list shows as it was opened, and so does the row once
// the file it was opened in is put away (without attachments: its id names another
// expense there).
AppDialog {
    id: root
    property var controller: null
    property var expenseId: 0
    property var openedRow: ({})
    readonly property var shown: controller && controller.count >= 0 ? controller.detail(expenseId, openedRow) : openedRow

    component Line: RowLayout {
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        spacing: 8
        Text { textFormat: Text.PlainText; Layout.preferredWidth: 110; text: parent.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: parent.value
            wrapMode: Text.WordWrap
            color: AppColors.foreground
            font.pixelSize: AppTheme.bodySize
        }
    }

    contentItem: Flickable {
        implicitWidth: Math.min(560, root.maxContentWidth)
        implicitHeight: body.implicitHeight + 32
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            Text {
                textFormat: Text.PlainText
                objectName: "detailTitle"
                text: root.shown.title || ""
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            Line { label: qsTr("attachments.expense_amount"); value: root.shown.amountText || "" }
            Line { label: qsTr("attachments.expense_date"); value: root.shown.dateText || "" }
            Line { visible: !!root.shown.payee; label: qsTr("attachments.expense_payee"); value: root.shown.payee || "" }
            Line { visible: !!root.shown.paidFrom; label: qsTr("attachments.expense_paid_from"); value: root.shown.paidFrom || "" }
            Line { visible: !!root.shown.note; label: qsTr("attachments.expense_note"); value: root.shown.note || "" }
            AttachmentsSection {
                objectName: "expenseAttachments"
                Layout.fillWidth: true
                entityType: "expense"
                entityId: root.shown.remoteId || ""
                permissionKeys: ["accounting.expense.manage"]
            }
            Button {
                Layout.alignment: Qt.AlignRight
                text: qsTr("auto.close")
                flat: true
                onClicked: root.close()
            }
        }
    }
}
