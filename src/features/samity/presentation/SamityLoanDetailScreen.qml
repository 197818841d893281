import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One loan: the borrower and figures, its terms, the server's schedule and the
// collections taken. A pending loan is approved or rejected and an approved one
// disbursed here, online and after a confirmation; the server's new row and schedule
// come home with the sync that follows.
Page {
    id: page
    objectName: "samityLoanDetail"
    property int loanId: 0
    property bool embedded: false
    // The stack new pages go on: the page's own, or the loan list's when embedded.
    property var stack: page.StackView.view
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityLoanDetailController { id: ctl; loanId: page.loanId; onNotice: (text, kind) => snack.show(text, kind) }
    readonly property var l: ctl.loan
    // The action waiting for its confirmation, and the disbursement's date.
    property string pendingAction: ""
    property date disburseDate: Fmt.today()

    function push(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.stack)
            page.stack.push(spec.url, spec.properties)
    }
    function openCollect() { push("CollectLoanScreen", "কিস্তি আদায়", "Collect instalment", { loanId: page.loanId }) }
    function toneColor(t) {
        return t === "primary" ? AppColors.primary : t === "success" ? AppColors.success
             : t === "destructive" ? AppColors.destructive : t === "warning" ? AppColors.warning : AppColors.mutedForeground
    }
    // Not known to the server yet: said, and nothing asked. Otherwise the question.
    function ask(action) {
        if (ctl.busy || !ctl.readyToAct())
            return
        page.pendingAction = action
        confirm.title = action === "approve" ? qsTr("ui_samity.loan_detail.confirm_approve")
                      : action === "reject" ? qsTr("ui_samity.loan_detail.confirm_reject")
                      : qsTr("ui_samity.loan_detail.confirm_disburse")
        confirm.open()
    }
    function startDisburse() {
        if (ctl.busy)
            return
        picker.selectedDate = Fmt.today()
        picker.minimumDate = new Date(2000, 0, 1)
        picker.maximumDate = Fmt.tomorrow()
        picker.open()
    }
    function confirmed() {
        if (page.pendingAction === "approve")
            ctl.approve()
        else if (page.pendingAction === "reject")
            ctl.reject()
        else if (page.pendingAction === "disburse")
            ctl.disburse(page.disburseDate)
        page.pendingAction = ""
    }

    header: ToolBar {
        background: Rectangle { color: AppColors.canvas }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                objectName: "loanDetailBack"
                visible: !page.embedded
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("ui_samity.loan_detail.title")
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            SamityRefreshButton {
                visible: (page.l.remoteId || "") !== ""
                action: "loan"
                remoteId: page.l.remoteId || ""
                tooltip: qsTr("ui_samity.loan_detail.fetch")
                emptyMessage: qsTr("ui_samity.loan_detail.unchanged")
                snackHost: snack
            }
            ToolButton {
                objectName: "loanCollect"
                visible: page.l.disbursed === true && Access.revision >= 0 && Access.can("samity.loan.collect")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.collect_installment")
                contentItem: MaterialIcon { name: "payments"; size: 22; color: AppColors.foreground }
                onClicked: page.openCollect()
            }
        }
    }

    SkeletonList { anchors.fill: parent; anchors.margins: 16; rowCount: 8; visible: ctl.state === "loading" }
    ErrorRetry {
        anchors.centerIn: parent
        visible: ctl.state === "error"
        title: qsTr("ui_samity.common.loan_load_error")
        detail: ctl.loadError
        onRetry: ctl.retry()
    }
    EmptyState { anchors.centerIn: parent; visible: ctl.state === "gone"; icon: "request_quote"; message: qsTr("ui_samity.common.loan_gone") }

    Flickable {
        anchors.fill: parent
        visible: ctl.state === "loan"
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            width: page.embedded ? Math.min(parent.width - 32, 760) : parent.width - 32
            x: (parent.width - width) / 2
            y: 16
            spacing: 12

            GradientSummaryCard {
                objectName: "loanHeader"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 4
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: page.l.member || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: "white" }
                    Text { textFormat: Text.PlainText; text: page.l.numberLine || ""; font.pixelSize: AppTheme.smallSize; color: "white"; opacity: 0.85 }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        spacing: 12
                        StatTile { label: qsTr("ui_samity.apply_loan.principal"); value: page.l.principal || "" }
                        StatTile {
                            objectName: "loanSecondFigure"
                            label: page.l.disbursed === true ? qsTr("ui_samity.common.collected") : qsTr("auto.total_payable")
                            value: page.l.second || ""
                            tone: page.l.disbursed === true ? AppColors.success : AppColors.foreground
                        }
                        StatTile { label: qsTr("ui_samity.common.due"); value: page.l.due || ""; tone: AppColors.destructive }
                    }
                }
            }

            AppCard {
                objectName: "loanTerms"
                Layout.fillWidth: true
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    LayoutRepeater {
                        model: ctl.terms
                        RowLayout {
                            required property var modelData
                            Layout.fillWidth: true
                            spacing: 8
                            Text { textFormat: Text.PlainText; Layout.preferredWidth: 110; text: parent.modelData.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize; wrapMode: Text.WordWrap }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.modelData.value; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; wrapMode: Text.WordWrap }
                        }
                    }
                }
            }

            AppCard {
                objectName: "loanActions"
                Layout.fillWidth: true
                visible: (page.l.canDecide === true || page.l.canDisburse === true)
                         && Access.revision >= 0 && Access.can("samity.loan.approve")
                ColumnLayout {
                    width: parent.width
                    spacing: 10
                    RowLayout {
                        spacing: 6
                        MaterialIcon { name: "cloud"; size: 16; color: AppColors.mutedForeground }
                        Text { text: qsTr("ui_samity.loan_detail.needs_internet"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        BusyIndicator { visible: ctl.busy; running: visible; implicitWidth: 18; implicitHeight: 18 }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: page.l.canDecide === true
                        spacing: 12
                        IconTextButton {
                            objectName: "loanApprove"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            highlighted: true
                            iconName: "check"
                            text: qsTr("auto.approve")
                            onClicked: page.ask("approve")
                        }
                        IconTextButton {
                            objectName: "loanReject"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            outlined: true
                            tone: AppColors.destructive
                            iconName: "close"
                            text: qsTr("auto.reject")
                            onClicked: page.ask("reject")
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "loanDisbursementHeld"
                        Layout.fillWidth: true
                        visible: page.l.canDisburse === true && !!page.l.heldDisbursement && !ctl.busy
                        wrapMode: Text.WordWrap
                        text: page.l.heldDisbursement || ""
                        color: AppColors.warning
                        font.pixelSize: AppTheme.smallSize
                    }
                    IconTextButton {
                        objectName: "loanDisburse"
                        Layout.fillWidth: true
                        visible: page.l.canDisburse === true
                        highlighted: true
                        iconName: "account_balance_wallet"
                        text: qsTr("ui_samity.loan_detail.disburse")
                        onClicked: page.startDisburse()
                    }
                }
            }

            SectionHeader { Layout.fillWidth: true; title: I18n.fill(qsTr("auto.installment_schedule_count"), { count: Fmt.count(ctl.installments.length) }) }
            Text {
                textFormat: Text.PlainText
                objectName: "loanScheduleNote"
                visible: ctl.installments.length === 0
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: page.l.disbursed === true ? qsTr("ui_samity.loan_detail.schedule_not_synced") : qsTr("ui_samity.loan_detail.schedule_at_disbursal")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.smallSize
            }
            LayoutRepeater {
                model: ctl.installments
                RowLayout {
                    id: inst
                    required property var modelData
                    readonly property color tone: page.toneColor(modelData.tone)
                    Layout.fillWidth: true
                    spacing: 10
                    Text { textFormat: Text.PlainText; Layout.preferredWidth: 28; text: inst.modelData.no; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    Column {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; text: inst.modelData.date; color: inst.modelData.overdue ? AppColors.destructive : AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { visible: inst.modelData.grace === true; text: qsTr("ui_samity.apply_loan.grace"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }
                    Column {
                        Text { textFormat: Text.PlainText; anchors.right: parent.right; text: inst.modelData.amount; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; anchors.right: parent.right; visible: text.length > 0; text: inst.modelData.paidText; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                    }
                    StatusBadge { label: inst.modelData.statusLabel; tone: inst.tone }
                }
            }

            SectionHeader { Layout.fillWidth: true; Layout.topMargin: 8; title: I18n.fill(qsTr("auto.collections_count"), { count: Fmt.count(ctl.collections.length) }) }
            Text {
                visible: ctl.collections.length === 0
                text: qsTr("ui_samity.loan_detail.no_collections")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.smallSize
            }
            LayoutRepeater {
                model: ctl.collections
                RowLayout {
                    id: coll
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    MaterialIcon { name: "payments"; size: 20; color: AppColors.success }
                    Column {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; text: coll.modelData.date; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; visible: text.length > 0; text: coll.modelData.penaltyText; color: AppColors.warning; font.pixelSize: AppTheme.smallSize }
                        Text { textFormat: Text.PlainText; objectName: "collectionRefusal"; visible: text.length > 0; text: coll.modelData.refusal || ""; width: parent.width; wrapMode: Text.Wrap; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
                    }
                    Text { textFormat: Text.PlainText; text: coll.modelData.amount; font.bold: true; color: AppColors.success; font.pixelSize: AppTheme.bodySize }
                    MaterialIcon {
                        name: coll.modelData.refusal ? "error" : (coll.modelData.synced ? "cloud_done" : "cloud_queue")
                        size: 16
                        color: coll.modelData.refusal ? AppColors.destructive : (coll.modelData.synced ? AppColors.success : AppColors.mutedForeground)
                    }
                }
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "loanConfirm"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 420
        Text {
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: page.l.confirmText || ""
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: qsTr("auto.no")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "loanConfirmYes"
                flat: true
                text: qsTr("ui_samity.common.yes")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.confirmed()
        onRejected: page.pendingAction = ""
    }
    DatePickerDialog {
        id: picker
        helpText: qsTr("ui_samity.loan_detail.disburse_date")
        onPicked: (value) => { page.disburseDate = value; page.ask("disburse") }
    }
    SnackBarHost { id: snack }
}
