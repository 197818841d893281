import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The cooperative's reference data: branches, centres, savings and loan schemes, one
// section at a time from the side list, each with its table and its create form. Rows
// are listed and created here, never edited; a branch or centre row opens its detail.
Page {
    id: page
    objectName: "samityReferenceData"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityReferenceController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.closeForms()
    }

    readonly property var sections: [
        { id: "branch", title: qsTr("ui_samity.common.branch"), icon: "account_balance", add: qsTr("ui_samity.reference.new_branch"),
          empty: qsTr("ui_samity.reference.no_branches"), error: qsTr("ui_samity.reference.branch_load_error") },
        { id: "center", title: qsTr("ui_samity.common.center"), icon: "groups", add: qsTr("ui_samity.reference.new_center"),
          empty: qsTr("ui_samity.reference.no_centers"), error: qsTr("ui_samity.reference.center_load_error") },
        { id: "savingsScheme", title: qsTr("ui_samity.open_savings.scheme"), icon: "savings", add: qsTr("ui_samity.reference.new_savings_scheme"),
          empty: qsTr("ui_samity.reference.no_savings_schemes"), error: qsTr("ui_samity.common.scheme_load_error") },
        { id: "loanScheme", title: qsTr("ui_samity.reference.loan_scheme"), icon: "request_quote", add: qsTr("ui_samity.reference.new_loan_scheme"),
          empty: qsTr("ui_samity.reference.no_loan_schemes"), error: qsTr("ui_samity.common.scheme_load_error") }
    ]
    readonly property var current: sections.find(s => s.id === ctl.section) || sections[0]
    readonly property var rows: ctl.rows
    // Each column: heading, share or width, alignment, the row's field; the last holds the sync mark.
    readonly property var columnSets: ({
        branch: [{ label: qsTr("ui_samity.common.name"), flex: 3, field: "name", bold: true }, { label: qsTr("auto.code"), flex: 2, field: "code" },
                 { label: qsTr("ui_samity.reference.phone"), flex: 2, field: "phone" }, { label: qsTr("ui_samity.add_member.address"), flex: 3, field: "address" },
                 { label: "", width: 44, sync: true }],
        center: [{ label: qsTr("ui_samity.reference.center_name"), flex: 3, field: "name", bold: true }, { label: qsTr("auto.code"), flex: 2, field: "code" },
                 { label: qsTr("ui_samity.common.branch"), flex: 3, field: "branch" }, { label: qsTr("ui_samity.reference.meeting_day"), flex: 2, field: "meetingDay" },
                 { label: "", width: 44, sync: true }],
        savingsScheme: [{ label: qsTr("ui_samity.common.scheme_name"), flex: 3, field: "name", bold: true }, { label: qsTr("ui_samity.reference.type"), flex: 2, field: "type" },
                 { label: qsTr("ui_samity.common.interest_rate_pct"), flex: 2, field: "rate", align: "right" }, { label: qsTr("ui_samity.reference.term_months"), flex: 2, field: "term" },
                 { label: qsTr("ui_samity.reference.min_balance"), flex: 2, field: "minBalance", align: "right" }, { label: "", width: 44, sync: true }],
        loanScheme: [{ label: qsTr("ui_samity.common.scheme_name"), flex: 3, field: "name", bold: true }, { label: qsTr("ui_samity.apply_loan.interest_method"), flex: 2, field: "method" },
                 { label: qsTr("ui_samity.common.interest_rate_pct"), flex: 2, field: "rate", align: "right" }, { label: qsTr("auto.installment_type"), flex: 2, field: "installmentType" },
                 { label: qsTr("auto.default_installment_count"), flex: 2, field: "defaultTerm", align: "right" }, { label: "", width: 44, sync: true }]
    })

    function push(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function openRow(index) {
        const row = page.rows[index]
        if (!row)
            return
        if (ctl.section === "branch")
            push("BranchDetailScreen", "শাখা", "Branch", { branch: row.record })
        else if (ctl.section === "center")
            push("CenterDetailScreen", "কেন্দ্র", "Centre", { center: row.record })
    }
    // Opens the selected section's form, fresh.
    function openAdd() {
        if (!ctl.beginCreate())
            return
        const form = ctl.section === "branch" ? branchForm : ctl.section === "center" ? centerForm
                   : ctl.section === "savingsScheme" ? savingsForm : loanForm
        form.open()
    }
    function closeForms() {
        for (const f of [branchForm, centerForm, savingsForm, loanForm])
            f.close()
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0
            // The sections.
            Rectangle {
                Layout.preferredWidth: 220
                Layout.fillHeight: true
                color: AppColors.card
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
                Column {
                    anchors.fill: parent
                    anchors.topMargin: 16
                    spacing: 4
                    Text {
                        x: 16
                        width: parent.width - 32
                        text: qsTr("ui_samity.hub.reference")
                        font.pixelSize: AppTheme.titleSize
                        font.bold: true
                        color: AppColors.foreground
                        elide: Text.ElideRight
                        bottomPadding: 8
                    }
                    Repeater {
                        model: page.sections
                        ItemDelegate {
                            id: navItem
                            required property var modelData
                            readonly property bool chosen: ctl.section === modelData.id
                            objectName: "refNav_" + modelData.id
                            x: 8
                            width: parent.width - 16
                            height: 44
                            onClicked: ctl.section = modelData.id
                            background: Rectangle {
                                radius: 8
                                color: navItem.chosen ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                                     : navItem.hovered ? AppColors.secondary : "transparent"
                            }
                            contentItem: RowLayout {
                                spacing: 10
                                MaterialIcon { name: navItem.modelData.icon; size: 20; color: navItem.chosen ? AppColors.primary : AppColors.mutedForeground }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: navItem.modelData.title
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: navItem.chosen
                                    color: navItem.chosen ? AppColors.primary : AppColors.foreground
                                }
                            }
                        }
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        objectName: "refSectionTitle"
                        text: page.current.title
                        font.pixelSize: AppTheme.appBarTitleSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Item { Layout.fillWidth: true }
                    SamityRefreshButton { emptyMessage: qsTr("ui_samity.reference.unchanged"); snackHost: snack }
                    PermissionGate {
                        permission: ctl.addPermission
                        Button {
                            objectName: "refAdd"
                            highlighted: true
                            leftPadding: 36
                            text: page.current.add
                            MaterialIcon { name: "add"; size: 18; color: "white"; x: 12; anchors.verticalCenter: parent.verticalCenter }
                            onClicked: page.openAdd()
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    SkeletonList { anchors.fill: parent; rowCount: 6; visible: ctl.loading }
                    ErrorRetry {
                        anchors.centerIn: parent
                        width: Math.min(parent.width, 480)
                        visible: !ctl.loading && ctl.loadError.length > 0
                        title: page.current.error
                        detail: ctl.loadError
                        onRetry: ctl.retry()
                    }
                    EmptyState {
                        objectName: "refEmpty"
                        anchors.centerIn: parent
                        visible: !ctl.loading && ctl.loadError.length === 0 && page.rows.length === 0
                        icon: page.current.icon
                        message: page.current.empty
                    }
                    LedgerTable {
                        id: table
                        objectName: "refTable"
                        anchors.fill: parent
                        visible: !ctl.loading && ctl.loadError.length === 0 && page.rows.length > 0
                        radius: AppTheme.cardRadius
                        columns: page.columnSets[ctl.section]
                        rowCount: page.rows.length
                        rowData: (i) => page.rows[i]
                        rowTapEnabled: ctl.section === "branch" || ctl.section === "center"
                        onRowTapped: (i) => page.openRow(i)
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var rowData: parent ? parent.rowData || ({}) : ({})
                                readonly property var column: parent ? table.columns[parent.columnIndex] || ({}) : ({})
                                implicitHeight: 28
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: !cell.column.sync
                                    text: cell.column.field ? (cell.rowData[cell.column.field] || "") : ""
                                    horizontalAlignment: cell.column.align === "right" ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.pixelSize: AppTheme.tableDataTextSize
                                    font.bold: !!cell.column.bold
                                    color: AppColors.foreground
                                }
                                MaterialIcon {
                                    objectName: "syncDot"
                                    anchors.centerIn: parent
                                    visible: !!cell.column.sync
                                    name: cell.rowData.synced ? "cloud_done" : "cloud_queue"
                                    size: 18
                                    color: cell.rowData.synced ? AppColors.success : AppColors.mutedForeground
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component SaveButton: Button {
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        highlighted: true
        enabled: !ctl.busy
        text: qsTr("auto.save")
        contentItem: Item {
            implicitHeight: 24
            Row {
                spacing: 8
                anchors.centerIn: parent
                // While saving, a small progress circle in place of the tick.
                BusyIndicator { visible: ctl.busy; running: visible; width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter }
                MaterialIcon { visible: !ctl.busy; name: "check"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text { text: qsTr("auto.save"); color: "white"; font.pixelSize: AppTheme.bodySize; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    DesktopSheet {
        id: branchForm
        objectName: "branchForm"
        preferredWidth: 480
        onAboutToShow: { branchName.text = ""; branchNameBn.text = ""; branchPhone.text = ""; branchAddress.text = "" }
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            spacing: 0
            SectionHeader { Layout.fillWidth: true; Layout.bottomMargin: 12; title: qsTr("ui_samity.reference.new_branch") }
            SamityTextField { id: branchName; label: qsTr("ui_samity.reference.name_en"); required: true; errorText: ctl.fieldErrors.name || "" }
            SamityTextField { id: branchNameBn; label: qsTr("auto.name_bengali") }
            SamityTextField { id: branchPhone; label: qsTr("ui_samity.reference.phone"); inputMethodHints: Qt.ImhDialableCharactersOnly; maximumLength: TextLimits.phone }
            SamityTextField { id: branchAddress; label: qsTr("ui_samity.add_member.address"); maxLines: 2 }
            SaveButton {
                objectName: "branchSave"
                onClicked: ctl.createBranch({ name: branchName.text, nameBn: branchNameBn.text, phone: branchPhone.text, address: branchAddress.text })
            }
        }
    }

    DesktopSheet {
        id: centerForm
        objectName: "centerForm"
        preferredWidth: 480
        property string branch: ""
        property int meetingDay: -1
        onAboutToShow: {
            centerName.text = ""
            branch = ctl.branchOptions.length > 0 ? ctl.branchOptions[0].value : ""
            meetingDay = -1
        }
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            spacing: 0
            SectionHeader { Layout.fillWidth: true; Layout.bottomMargin: 12; title: qsTr("ui_samity.reference.new_center") }
            SamityTextField { id: centerName; label: qsTr("ui_samity.reference.center_name"); required: true; errorText: ctl.fieldErrors.name || "" }
            SamityDropdown {
                objectName: "centerBranch"
                label: qsTr("ui_samity.common.branch")
                items: ctl.branchOptions
                value: centerForm.branch
                onChosen: (v) => centerForm.branch = v
            }
            SamityDropdown {
                objectName: "centerMeetingDay"
                label: qsTr("ui_samity.reference.meeting_day")
                items: ctl.meetingDayOptions
                value: centerForm.meetingDay
                onChosen: (v) => centerForm.meetingDay = v
            }
            SaveButton {
                objectName: "centerSave"
                onClicked: ctl.createCenter({ name: centerName.text, branch: centerForm.branch, meetingDay: centerForm.meetingDay })
            }
        }
    }

    DesktopSheet {
        id: savingsForm
        objectName: "savingsSchemeForm"
        preferredWidth: 480
        property string schemeType: "regular"
        property string interval: "yearly"
        onAboutToShow: {
            savingsName.text = ""; savingsRate.text = "0"; savingsMin.text = "0"; savingsTerm.text = ""
            schemeType = "regular"; interval = "yearly"
        }
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            spacing: 0
            SectionHeader { Layout.fillWidth: true; Layout.bottomMargin: 12; title: qsTr("ui_samity.reference.new_savings_scheme") }
            SamityTextField { id: savingsName; label: qsTr("ui_samity.common.scheme_name"); required: true; errorText: ctl.fieldErrors.name || "" }
            SamityDropdown {
                label: qsTr("ui_samity.reference.type")
                items: ["regular", "dps", "fdr", "share"].map(c => ({ value: c, label: qsTr("ui_samity.enum.savings_type." + c) }))
                value: savingsForm.schemeType
                onChosen: (v) => savingsForm.schemeType = v
            }
            SamityTextField {
                id: savingsRate
                objectName: "savingsRate"
                label: qsTr("ui_samity.common.interest_rate_pct")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.interestRate || ""
            }
            SamityDropdown {
                label: qsTr("ui_samity.reference.interest_interval")
                items: ["monthly", "quarterly", "yearly", "maturity"].map(c => ({ value: c, label: qsTr("ui_samity.enum.interest_interval." + c) }))
                value: savingsForm.interval
                onChosen: (v) => savingsForm.interval = v
            }
            SamityAmountField { id: savingsMin; label: qsTr("ui_samity.reference.min_balance"); errorText: ctl.fieldErrors.minBalance || "" }
            SamityTextField {
                id: savingsTerm
                objectName: "savingsTerm"
                label: qsTr("ui_samity.reference.term_months")
                helpText: qsTr("ui_samity.reference.term_months_help")
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.termMonths || ""
            }
            SaveButton {
                objectName: "savingsSchemeSave"
                onClicked: ctl.createSavingsScheme({ name: savingsName.text, schemeType: savingsForm.schemeType, interestRate: savingsRate.text,
                                                     interestInterval: savingsForm.interval, minBalance: savingsMin.text, termMonths: savingsTerm.text })
            }
        }
    }

    DesktopSheet {
        id: loanForm
        objectName: "loanSchemeForm"
        preferredWidth: 480
        property string method: "flat"
        property string installmentType: "monthly"
        onAboutToShow: {
            loanName.text = ""; loanRate.text = "2"; loanTerm.text = "12"; loanCharge.text = "0"; loanGrace.text = "0"
            method = "flat"; installmentType = "monthly"
        }
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            spacing: 0
            SectionHeader { Layout.fillWidth: true; Layout.bottomMargin: 12; title: qsTr("ui_samity.reference.new_loan_scheme") }
            SamityTextField { id: loanName; label: qsTr("ui_samity.common.scheme_name"); required: true; errorText: ctl.fieldErrors.name || "" }
            SamityDropdown {
                label: qsTr("ui_samity.apply_loan.interest_method")
                items: ["flat", "reducing"].map(c => ({ value: c, label: qsTr("ui_samity.enum.loan_method." + c) }))
                value: loanForm.method
                onChosen: (v) => loanForm.method = v
            }
            SamityTextField {
                id: loanRate
                objectName: "loanRate"
                label: qsTr("ui_samity.common.interest_rate_pct")
                // A flat rate is per month, a reducing one per year.
                helpText: loanForm.method === "flat" ? qsTr("ui_samity.reference.monthly") : qsTr("ui_samity.reference.yearly")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.interestRate || ""
            }
            SamityDropdown {
                label: qsTr("ui_samity.apply_loan.installment_type")
                items: ["weekly", "monthly"].map(c => ({ value: c, label: qsTr("ui_samity.enum.installment_type." + c) }))
                value: loanForm.installmentType
                onChosen: (v) => loanForm.installmentType = v
            }
            SamityTextField {
                id: loanTerm
                objectName: "loanTerm"
                label: qsTr("ui_samity.reference.default_term")
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.defaultTerm || ""
            }
            SamityTextField {
                id: loanCharge
                objectName: "loanCharge"
                label: qsTr("ui_samity.apply_loan.service_charge")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.serviceCharge || ""
            }
            SamityTextField {
                id: loanGrace
                objectName: "loanGrace"
                label: qsTr("ui_samity.apply_loan.grace")
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: TextLimits.number
                errorText: ctl.fieldErrors.gracePeriods || ""
            }
            SaveButton {
                objectName: "loanSchemeSave"
                onClicked: ctl.createLoanScheme({ name: loanName.text, interestMethod: loanForm.method, interestRate: loanRate.text,
                                                  installmentType: loanForm.installmentType, defaultTerm: loanTerm.text,
                                                  serviceCharge: loanCharge.text, gracePeriods: loanGrace.text })
            }
        }
    }

    SnackBarHost { id: snack }
}
