import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The company's support tickets with the support team's replies, and the form that
// opens a new one.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.help_support")
    subtitle: qsTr("auto.support_open_ticket_hint")
    loading: ctl.loading

    SupportTicketsController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSubmitted: { subject.text = ""; details.text = "" }
    }
    readonly property var types: [
        { value: "technical", label: "auto.ticket_type_technical" },
        { value: "billing", label: "auto.ticket_type_billing" },
        { value: "feature", label: "auto.ticket_type_feature" },
        { value: "general", label: "auto.ticket_type_general" }
    ]
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    function statusColour(name) {
        return name === "warning" ? AppColors.warning : name === "success" ? AppColors.success
            : name === "muted" ? AppColors.mutedForeground : name
    }

    headerExtra: Button {
        highlighted: true
        Material.accent: AppTheme.filledFill
        text: ctl.formShown ? "✕  " + qsTr("auto.cancel") : "+  " + qsTr("auto.new_ticket")
        onClicked: ctl.formShown = !ctl.formShown
    }

    AppCard {
        visible: ctl.formShown
        Layout.fillWidth: true
        padding: 16
        implicitHeight: form.implicitHeight + 32
        ColumnLayout {
            id: form
            width: parent.width
            spacing: 6
            Text { text: qsTr("auto.new_support_ticket"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
            Text { text: qsTr("auto.subject_star"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextField { font.pixelSize: AppTheme.fieldSize; id: subject; Layout.fillWidth: true; placeholderText: qsTr("auto.issue_brief_description"); maximumLength: TextLimits.name }
            Text { text: qsTr("auto.ticket_type"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            ComboBox { font.pixelSize: AppTheme.fieldSize;
                Layout.fillWidth: true
                model: page.types.map(t => qsTr(t.label))
                currentIndex: Math.max(0, page.types.findIndex(t => t.value === ctl.type))
                onActivated: index => ctl.type = index >= 0 ? page.types[index].value : "general"
            }
            Text { text: qsTr("auto.details_star"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            TextArea { font.pixelSize: AppTheme.fieldSize;
                id: details
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                wrapMode: TextArea.Wrap
                placeholderText: qsTr("auto.describe_issue_in_detail")
                onTextChanged: if (length > TextLimits.note) remove(TextLimits.note, length)
            }
            Button {
                highlighted: true
                Material.accent: AppTheme.filledFill
                enabled: !ctl.busy
                text: ctl.busy ? "…" : qsTr("auto.submit_ticket")
                onClicked: ctl.submit(subject.text, details.text)
            }
        }
    }
    ErrorRetry {
        visible: ctl.loadFailed
        Layout.fillWidth: true
        title: qsTr("auto.could_not_load_tickets")
        onRetry: ctl.reload()
    }
    AppCard {
        visible: !ctl.loadFailed && ctl.tickets.length === 0
        Layout.fillWidth: true
        padding: 16
        implicitHeight: none.implicitHeight + 32
        Text { id: none; text: qsTr("auto.no_tickets_yet"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
    }
    Repeater {
        model: ctl.loadFailed ? [] : ctl.tickets
        delegate: AppCard {
            id: ticket
            required property var modelData
            Layout.fillWidth: true
            padding: 16
            implicitHeight: tbody.implicitHeight + 32
            ColumnLayout {
                id: tbody
                width: parent.width
                spacing: 6
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Text { textFormat: Text.PlainText; text: ticket.modelData.subject; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    Rectangle {
                        radius: 4
                        width: st.implicitWidth + 12
                        height: st.implicitHeight + 4
                        color: page.tint(page.statusColour(ticket.modelData.statusColour), 0.14)
                        Text { textFormat: Text.PlainText; id: st; anchors.centerIn: parent; text: ticket.modelData.statusLabel; color: page.statusColour(ticket.modelData.statusColour); font.pixelSize: AppTheme.smallSize }
                    }
                    Text { textFormat: Text.PlainText; text: ticket.modelData.typeLabel; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                }
                Text { textFormat: Text.PlainText; text: ticket.modelData.message; color: AppColors.mutedForeground; maximumLineCount: 2; elide: Text.ElideRight; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: AppTheme.bodySize }
                Text { textFormat: Text.PlainText; text: ticket.modelData.created; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                Rectangle {
                    visible: ticket.modelData.hasReply
                    Layout.fillWidth: true
                    color: AppColors.secondary
                    radius: 4
                    implicitHeight: reply.implicitHeight + 16
                    Rectangle { width: 3; height: parent.height; color: AppColors.primary }
                    ColumnLayout {
                        id: reply
                        x: 12; y: 8
                        width: parent.width - 20
                        spacing: 2
                        Text { text: qsTr("auto.support_team_reply"); color: AppColors.primary; font.bold: true; font.pixelSize: AppTheme.smallSize }
                        Text { textFormat: Text.PlainText; text: ticket.modelData.reply; color: AppColors.foreground; wrapMode: Text.WordWrap; Layout.fillWidth: true; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; visible: text.length > 0; text: ticket.modelData.replyDate; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }
                }
            }
        }
    }
}
