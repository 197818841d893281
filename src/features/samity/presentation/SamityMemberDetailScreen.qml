import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A member's profile: savings and outstanding due, the personal details, the accounts
// and loans, and the ten newest savings transactions, all from this device; the
// passbook PDF from the server.
Page {
    id: page
    objectName: "samityMemberDetail"
    property int memberId: 0
    property bool embedded: false
    // The stack new pages go on: the page's own, or the member list's when embedded.
    property var stack: page.StackView.view
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityMemberDetailController { id: ctl; memberId: page.memberId }
    readonly property var m: ctl.member
    readonly property bool known: !!ctl.member.name

    function push(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.stack)
            page.stack.push(spec.url, spec.properties)
    }
    function toneColor(t) {
        return t === "primary" ? AppColors.primary : t === "success" ? AppColors.success
             : t === "destructive" ? AppColors.destructive : AppColors.warning
    }

    header: ToolBar {
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                objectName: "memberDetailBack"
                visible: !page.embedded
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("ui_samity.member_detail.title")
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            BusyIndicator { visible: ctl.sharing; running: visible; implicitWidth: 22; implicitHeight: 22 }
            ToolButton {
                objectName: "memberPassbook"
                visible: page.known && page.m.hasRemote === true && !ctl.sharing
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_samity.member_detail.passbook_pdf")
                contentItem: MaterialIcon { name: "picture_as_pdf"; size: 22; color: AppColors.foreground }
                onClicked: ctl.sharePassbook()
            }
            SamityRefreshButton {
                objectName: "memberRefresh"
                visible: page.known && page.m.hasRemote === true
                action: "member"
                remoteId: page.m.remoteId || ""
                tooltip: qsTr("ui_samity.refresh.tooltip")
                emptyMessage: qsTr("ui_samity.member_detail.unchanged")
                snackHost: Snacks
            }
            ToolButton {
                objectName: "memberEdit"
                visible: page.known && ctl.canEdit
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.edit")
                contentItem: MaterialIcon { name: "edit"; size: 22; color: AppColors.foreground }
                onClicked: page.push("AddMemberScreen", "সদস্য সম্পাদনা", "Edit member", { memberId: page.memberId })
            }
        }
    }

    SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 8; visible: ctl.loading }
    ErrorRetry {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.error.length > 0
        title: qsTr("ui_samity.member_detail.load_error")
        detail: ctl.error
        onRetry: ctl.retry()
    }
    EmptyState {
        objectName: "memberGone"
        anchors.centerIn: parent
        visible: ctl.gone
        icon: "person_off"
        message: qsTr("ui_samity.member_detail.gone")
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: page.known
        contentHeight: body.implicitHeight + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: body
            width: page.embedded ? Math.min(flick.width - 32, 760) : flick.width - 32
            x: (flick.width - width) / 2
            y: 16
            spacing: 10

            GradientSummaryCard {
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.m.name || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: "white"; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.m.summaryLine || ""; font.pixelSize: AppTheme.smallSize; color: "white"; opacity: 0.85; elide: Text.ElideRight }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 12
                        StatTile { Layout.fillWidth: true; label: qsTr("ui_samity.hub.total_savings"); value: page.m.savings || ""; tone: AppColors.success }
                        StatTile { Layout.fillWidth: true; label: qsTr("ui_samity.hub.loan_outstanding"); value: page.m.loanDue || ""; tone: AppColors.destructive }
                    }
                }
            }

            AppCard {
                objectName: "memberInfo"
                Layout.fillWidth: true
                Column {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: ctl.infoRows
                        Row {
                            required property var modelData
                            width: parent.width
                            spacing: 12
                            Text { textFormat: Text.PlainText; width: 140; text: modelData.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize; wrapMode: Text.WordWrap }
                            Text { textFormat: Text.PlainText; width: parent.width - 152; text: modelData.value; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; wrapMode: Text.WordWrap }
                        }
                    }
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                title: I18n.fill(qsTr("auto.savings_accounts_count"), { count: Fmt.count(page.m.accountCount || 0) })
                PermissionGate {
                    permission: "samity.savings.manage"
                    IconTextButton {
                        objectName: "memberNewAccount"
                        flat: true
                        iconName: "add"
                        text: qsTr("ui_samity.common.new")
                        onClicked: page.push("OpenSavingsAccountScreen", "নতুন সঞ্চয় হিসাব", "New savings account", { memberId: page.memberId })
                    }
                }
            }
            Text { visible: ctl.accounts.length === 0; text: qsTr("ui_samity.member_detail.no_accounts"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            LayoutRepeater {
                model: ctl.accounts
                AppCard {
                    id: accountCard
                    required property var modelData
                    readonly property var accountId: modelData.id
                    Layout.fillWidth: true
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            width: 36; height: 36; radius: 18
                            color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
                            MaterialIcon { anchors.centerIn: parent; name: "savings"; size: 18; color: AppColors.success }
                        }
                        Column {
                            Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; width: parent.width; text: accountCard.modelData.title; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold }
                            Text { textFormat: Text.PlainText; width: parent.width; text: accountCard.modelData.subtitle; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        }
                        Text { textFormat: Text.PlainText; text: accountCard.modelData.balance; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                    }
                    TapHandler { onTapped: page.push("SavingsLedgerScreen", "সঞ্চয় খতিয়ান", "Savings ledger", { accountId: accountCard.accountId }) }
                }
            }

            SectionHeader {
                Layout.fillWidth: true
                title: I18n.fill(qsTr("auto.loans_count"), { count: Fmt.count(page.m.loanCount || 0) })
                PermissionGate {
                    permission: "samity.loan.manage"
                    IconTextButton {
                        objectName: "memberApplyLoan"
                        flat: true
                        iconName: "add"
                        text: qsTr("ui_samity.member_detail.apply")
                        onClicked: page.push("ApplyLoanScreen", "ঋণ আবেদন", "Apply for loan", { memberId: page.memberId })
                    }
                }
            }
            Text { visible: ctl.loans.length === 0; text: qsTr("ui_samity.member_detail.no_loans"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            LayoutRepeater {
                model: ctl.loans
                AppCard {
                    id: loanCard
                    required property var modelData
                    readonly property var loanId: modelData.id
                    readonly property color tone: page.toneColor(modelData.tone)
                    Layout.fillWidth: true
                    RowLayout {
                        width: parent.width
                        spacing: 10
                        Rectangle {
                            width: 36; height: 36; radius: 18
                            color: Qt.rgba(loanCard.tone.r, loanCard.tone.g, loanCard.tone.b, 0.12)
                            MaterialIcon { anchors.centerIn: parent; name: "request_quote"; size: 18; color: loanCard.tone }
                        }
                        Column {
                            Layout.fillWidth: true
                            Text { textFormat: Text.PlainText; width: parent.width; text: loanCard.modelData.title; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold }
                            Text { textFormat: Text.PlainText; width: parent.width; text: loanCard.modelData.subtitle; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        }
                        Column {
                            spacing: 2
                            Text { textFormat: Text.PlainText; anchors.right: parent.right; visible: text.length > 0; text: loanCard.modelData.dueText; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            StatusBadge { anchors.right: parent.right; label: loanCard.modelData.statusLabel; tone: loanCard.tone }
                        }
                    }
                    TapHandler { onTapped: page.push("SamityLoanDetailScreen", "ঋণের বিবরণ", "Loan detail", { loanId: loanCard.loanId, embedded: false }) }
                }
            }

            SectionHeader { Layout.fillWidth: true; title: qsTr("ui_samity.member_detail.recent_txns") }
            Text { visible: ctl.recent.length === 0; text: qsTr("ui_samity.member_detail.no_txns"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            LayoutRepeater {
                model: ctl.recent
                RowLayout {
                    id: txn
                    required property var modelData
                    readonly property color tone: modelData.deposit ? AppColors.success : AppColors.destructive
                    Layout.fillWidth: true
                    spacing: 10
                    MaterialIcon { name: txn.modelData.deposit ? "south_west" : "north_east"; size: 20; color: txn.tone }
                    Column {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; text: txn.modelData.label; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; text: txn.modelData.date; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }
                    Text { textFormat: Text.PlainText; text: txn.modelData.amount; font.bold: true; color: txn.tone; font.pixelSize: AppTheme.bodySize }
                }
            }
        }
    }

}
