import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The affiliate programme: what the affiliates earned, who they are, the newest
// commissions and the withdrawal requests waiting for a decision (paid or rejected,
// with a note), each decided on the request whose id its row holds.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    AffiliateController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        // The request being decided is a row of the file that is gone: its id names
        // another affiliate's request, or none, in the one open now.
        onDatabaseChanged: { decision.request = ({}); decision.close() }
    }
    function commissionColor(s) { return s === "earned" ? AppColors.success : s === "cancelled" ? AppColors.destructive : AppColors.warning }
    function commissionLabel(s) {
        return s === "earned" ? qsTr("ui_ecommerce.affiliate.commission_status.earned")
             : s === "cancelled" ? qsTr("ui_ecommerce.affiliate.commission_status.cancelled")
             : qsTr("ui_ecommerce.affiliate.commission_status.pending")
    }
    // Cells show the affiliates' names and methods as written.
    component Cell: Text {
        textFormat: Text.PlainText
        color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; elide: Text.ElideRight
    }
    component HeadCell: Text {
        textFormat: Text.PlainText
        color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize; font.bold: true
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            x: 24; y: 24
            width: Math.min(1400, parent.width - 48)
            spacing: 14
            RowLayout {
                Layout.fillWidth: true
                Text { Layout.fillWidth: true; text: qsTr("auto.affiliate"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                Button {
                    objectName: "programSettings"
                    visible: ctl.hasStore && ctl.canManage
                    text: qsTr("ui_ecommerce.affiliate.program_settings")
                    onClicked: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("AffiliateSettingsScreen.qml"))
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AppCard {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 100
                    ColumnLayout {
                        spacing: 2
                        Text { text: qsTr("ui_ecommerce.affiliate.total_earned"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                        Text { textFormat: Text.PlainText; objectName: "totalEarned"; text: Fmt.money(ctl.totalEarned); font.bold: true; font.pixelSize: AppTheme.headlineSmallSize; color: AppColors.foreground }
                        Text {
                            textFormat: Text.PlainText
                            color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize
                            text: ctl.hasStore ? I18n.fill(qsTr("auto.commission_rate_min_withdrawal"), {rate: Fmt.qty(ctl.rate), minWithdrawal: Fmt.money(ctl.minWithdrawal)})
                                               : qsTr("ui_ecommerce.affiliate.store_not_synced")
                        }
                    }
                }
                StatTile { Layout.fillWidth: true; Layout.preferredWidth: 100; label: qsTr("ui_ecommerce.hub.affiliates"); value: Fmt.count(ctl.affiliates.length); tone: AppColors.primary }
                StatTile { Layout.fillWidth: true; Layout.preferredWidth: 100; label: qsTr("ui_ecommerce.affiliate.pending_commission"); value: Fmt.money(ctl.totalPending); tone: AppColors.warning }
                StatTile { Layout.fillWidth: true; Layout.preferredWidth: 100; label: qsTr("ui_ecommerce.affiliate.withdraw_requests"); value: Fmt.count(ctl.requests.length); tone: AppColors.destructive }
            }

            RowLayout {
                Layout.fillWidth: true
                visible: ctl.requests.length > 0
                SectionHeader { Layout.fillWidth: true; title: qsTr("ui_ecommerce.affiliate.withdraw_requests") }
                StatusBadge { label: I18n.fill(qsTr("auto.count_pending"), {count: Fmt.count(ctl.requests.length)}); tone: AppColors.destructive }
            }
            Rectangle {
                objectName: "requestsTable"
                Layout.fillWidth: true
                visible: ctl.requests.length > 0
                implicitHeight: 33 + 52 * ctl.requests.length
                border.color: AppColors.border
                color: AppColors.background
                ColumnLayout {
                    anchors.fill: parent; anchors.margins: 1; spacing: 0
                    RowLayout {
                        Layout.fillWidth: true; Layout.preferredHeight: 33; Layout.leftMargin: 10; Layout.rightMargin: 10
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: qsTr("auto.affiliate") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: qsTr("ui_ecommerce.affiliate.amount") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: qsTr("auto.method") }
                        HeadCell { Layout.preferredWidth: 220; horizontalAlignment: Text.AlignHCenter; text: qsTr("auto.action") }
                    }
                    LayoutRepeater {
                        model: ctl.requests
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true; Layout.preferredHeight: 52; Layout.leftMargin: 10; Layout.rightMargin: 10
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: modelData.affiliate }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: Fmt.money(modelData.amount) }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: modelData.method }
                            RowLayout {
                                Layout.preferredWidth: 220
                                visible: ctl.canManage
                                Button { flat: true; text: qsTr("ui_ecommerce.common.reject"); Material.foreground: AppColors.destructive; onClicked: decision.openFor(modelData, "rejected") }
                                Button { highlighted: true; text: qsTr("ui_ecommerce.common.mark_paid"); onClicked: decision.openFor(modelData, "paid") }
                            }
                            Item { Layout.preferredWidth: 220; visible: !ctl.canManage }
                        }
                    }
                }
            }

            EmptyState {
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                visible: ctl.affiliates.length === 0 && ctl.commissions.length === 0
                icon: "groups"
                message: ctl.hasStore && !ctl.programEnabled ? qsTr("ui_ecommerce.affiliate.program_off") : qsTr("ui_ecommerce.affiliate.none_joined")
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                visible: ctl.affiliates.length > 0 || ctl.commissions.length > 0
                ColumnLayout {
                    Layout.fillWidth: true; Layout.preferredWidth: 300; Layout.alignment: Qt.AlignTop
                    visible: ctl.affiliates.length > 0
                    SectionHeader { Layout.fillWidth: true; title: qsTr("ui_ecommerce.affiliate.list") }
                    RowLayout {
                        Layout.fillWidth: true
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: qsTr("auto.affiliate") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: qsTr("auto.referrals") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: qsTr("ui_ecommerce.affiliate.commission_status.earned") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: qsTr("ui_ecommerce.affiliate.commission_status.pending") }
                    }
                    LayoutRepeater {
                        model: ctl.affiliates
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true; Layout.preferredHeight: 37
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: modelData.name; font.weight: Font.DemiBold }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: Fmt.count(modelData.referrals) }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: Fmt.money(modelData.earned) }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: Fmt.money(modelData.pending); color: modelData.pending > 0 ? AppColors.warning : AppColors.foreground }
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true; Layout.preferredWidth: 200; Layout.alignment: Qt.AlignTop
                    visible: ctl.commissions.length > 0
                    SectionHeader { Layout.fillWidth: true; title: qsTr("ui_ecommerce.affiliate.recent_commissions") }
                    RowLayout {
                        Layout.fillWidth: true
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: qsTr("auto.affiliate") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: qsTr("auto.commission") }
                        HeadCell { Layout.fillWidth: true; Layout.preferredWidth: 200; text: qsTr("auto.status") }
                    }
                    LayoutRepeater {
                        model: ctl.commissions
                        delegate: RowLayout {
                            required property var modelData
                            Layout.fillWidth: true; Layout.preferredHeight: 37
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 300; text: modelData.affiliate }
                            Cell { Layout.fillWidth: true; Layout.preferredWidth: 200; horizontalAlignment: Text.AlignRight; text: Fmt.money(modelData.amount) }
                            Item { Layout.fillWidth: true; Layout.preferredWidth: 200; implicitHeight: 24
                                StatusBadge { anchors.verticalCenter: parent.verticalCenter; label: page.commissionLabel(modelData.status); tone: page.commissionColor(modelData.status) } }
                        }
                    }
                }
            }
            Item { implicitHeight: 24 }
        }
    }

    TitledDialog {
        id: decision
        objectName: "decisionDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, page.width - 48)
        property var request: ({})
        property string kind: "paid"
        title: kind === "paid" ? qsTr("ui_ecommerce.affiliate.confirm_pay") : qsTr("ui_ecommerce.affiliate.reject_request")
        function openFor(r, k) { request = r; kind = k; note.text = ""; open() }
        contentItem: ColumnLayout {
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true; wrapMode: Text.Wrap; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize
                text: decision.kind === "paid" ? I18n.fill(qsTr("ui_ecommerce.affiliate.pay_confirm_body"), {name: decision.request.affiliate || "", amount: Fmt.money(decision.request.amount || 0)})
                                               : I18n.fill(qsTr("ui_ecommerce.affiliate.reject_confirm_body"), {amount: Fmt.money(decision.request.amount || 0)})
            }
            TextField { maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; id: note; objectName: "decisionNote"; Layout.fillWidth: true; placeholderText: qsTr("ui_ecommerce.affiliate.note_hint") }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_ecommerce.common.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: decision.kind === "paid" ? qsTr("ui_ecommerce.common.mark_paid") : qsTr("ui_ecommerce.common.reject"); highlighted: true; Material.accent: decision.kind === "paid" ? AppTheme.readable(AppColors.success, "white") : AppColors.destructive; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.decide(request.id, kind, note.text)
    }

    SnackBarHost { id: snack }
}
