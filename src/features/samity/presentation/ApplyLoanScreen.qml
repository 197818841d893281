import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A member's loan application, saved here as pending and sent at the next sync. While
// the figures are typed, a flat monthly estimate follows them; the real schedule is the
// server's, made at disbursement.
Page {
    id: page
    objectName: "applyLoanScreen"
    property int memberId: 0
    property string scheme: ""
    property string method: "flat"
    property string installmentType: "monthly"
    property date applicationDate: Fmt.today()
    property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    SamityApplyLoanController {
        id: ctl
        memberId: page.memberId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
    }
    // Recomputed on every keystroke of principal, rate, term and grace.
    readonly property var estimate: ctl.estimate(principal.text, rate.text, term.text, grace.text,
                                                 page.method, page.installmentType, page.applicationDate)

    function applyScheme(id) {
        const t = ctl.schemeTerms(id)
        if (!t.scheme)
            return
        page.scheme = t.scheme
        page.method = t.method
        page.installmentType = t.type
        rate.text = t.rate
        term.text = t.term
        grace.text = t.grace
        service.text = t.service
    }
    function save() {
        ctl.submit({ principal: principal.text, rate: rate.text, term: term.text, grace: grace.text,
                     service: service.text, method: page.method, type: page.installmentType, scheme: page.scheme,
                     date: page.applicationDate, guarantorName: guarantorName.text,
                     guarantorMobile: guarantorMobile.text, notes: notes.text })
    }
    function enrol() {
        const spec = AppMenu.resolveType("AddMemberScreen", "নতুন সদস্য", "New member", {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    Flickable {
        id: form
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(parent.width - 32, 760)
            x: (parent.width - width) / 2
            y: 24
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                // A page pushed over a list: the way back without saving.
                ToolButton {
                    objectName: "applyLoanBack"
                    contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                    onClicked: if (page.StackView.view) page.StackView.view.pop()
                }
                Text { Layout.fillWidth: true; text: qsTr("ui_samity.apply_loan.title"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground; elide: Text.ElideRight }
            }
            AppCard {
                Layout.fillWidth: true
                padding: 20
                ColumnLayout {
                    width: parent.width
                    spacing: 0
                    MemberField { label: qsTr("ui_samity.common.member"); member: ctl.chosenMember; onTapped: pickerSheet.openFresh() }
                    SamityDropdown {
                        objectName: "loanScheme"
                        visible: ctl.hasActiveSchemes
                        label: qsTr("ui_samity.apply_loan.scheme_optional")
                        items: ctl.schemeOptions
                        value: page.scheme
                        // The empty choice clears the scheme only: the copied terms stay.
                        onChosen: (v) => { if (v === "") page.scheme = ""; else page.applyScheme(v) }
                    }
                    SamityAmountField {
                        id: principal
                        objectName: "loanPrincipal"
                        label: qsTr("ui_samity.apply_loan.principal")
                        required: true
                        errorText: ctl.principalError
                    }
                    SamityDropdown {
                        objectName: "loanMethod"
                        label: qsTr("ui_samity.apply_loan.interest_method")
                        items: [{ value: "flat", label: qsTr("ui_samity.enum.loan_method.flat") },
                                { value: "reducing", label: qsTr("ui_samity.enum.loan_method.reducing") }]
                        value: page.method
                        onChosen: (v) => page.method = v
                    }
                    SamityTextField {
                        id: rate
                        objectName: "loanRate"
                        text: "2"
                        label: qsTr("ui_samity.apply_loan.interest_rate")
                        maximumLength: TextLimits.number
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        helpText: page.method === "flat" ? qsTr("ui_samity.apply_loan.rate_flat_help") : qsTr("ui_samity.apply_loan.rate_reducing_help")
                        errorText: ctl.rateError
                    }
                    SamityDropdown {
                        objectName: "loanInstallmentType"
                        label: qsTr("ui_samity.apply_loan.installment_type")
                        items: [{ value: "weekly", label: qsTr("ui_samity.enum.installment_type.weekly") },
                                { value: "monthly", label: qsTr("ui_samity.enum.installment_type.monthly") }]
                        value: page.installmentType
                        onChosen: (v) => page.installmentType = v
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        SamityTextField {
                            id: term
                            objectName: "loanTerm"
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            text: "12"
                            required: true
                            label: qsTr("ui_samity.apply_loan.term")
                            maximumLength: TextLimits.number
                            inputMethodHints: Qt.ImhDigitsOnly
                            errorText: ctl.termError
                        }
                        SamityTextField {
                            id: grace
                            objectName: "loanGrace"
                            Layout.preferredWidth: 1
                            Layout.alignment: Qt.AlignTop
                            text: "0"
                            label: qsTr("ui_samity.apply_loan.grace")
                            maximumLength: TextLimits.number
                            inputMethodHints: Qt.ImhDigitsOnly
                            helpText: qsTr("ui_samity.apply_loan.grace_help")
                            errorText: ctl.graceError
                        }
                    }
                    SamityTextField {
                        id: service
                        objectName: "loanServiceCharge"
                        text: "0"
                        label: qsTr("ui_samity.apply_loan.service_charge")
                        maximumLength: TextLimits.number
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        errorText: ctl.serviceError
                    }
                    SamityDateField {
                        label: qsTr("ui_samity.apply_loan.application_date")
                        value: page.applicationDate
                        onTapped: { picker.selectedDate = page.applicationDate; picker.minimumDate = new Date(2000, 0, 1); picker.maximumDate = Fmt.tomorrow(); picker.open() }
                    }
                    AppCard {
                        objectName: "loanEstimate"
                        Layout.fillWidth: true
                        Layout.bottomMargin: 12
                        visible: !!page.estimate.perInstallment
                        ColumnLayout {
                            width: parent.width
                            spacing: 8
                            RowLayout {
                                spacing: 8
                                MaterialIcon { name: "calculate"; size: 20; color: AppColors.primary }
                                Text { text: qsTr("ui_samity.apply_loan.estimate"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                StatTile { objectName: "estimatePerInstallment"; label: qsTr("ui_samity.apply_loan.per_installment"); value: page.estimate.perInstallment || "" }
                                StatTile { label: qsTr("ui_samity.apply_loan.total_interest"); value: page.estimate.totalInterest || "" }
                                StatTile { label: qsTr("auto.total_payable"); value: page.estimate.totalPayable || "" }
                            }
                            Text { Layout.fillWidth: true; wrapMode: Text.WordWrap; text: qsTr("ui_samity.apply_loan.estimate_note"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                        }
                    }
                    SamitySectionLabel { text: qsTr("ui_samity.apply_loan.guarantor") }
                    SamityTextField { id: guarantorName; objectName: "loanGuarantorName"; label: qsTr("ui_samity.common.name") }
                    SamityTextField { id: guarantorMobile; label: qsTr("ui_samity.common.mobile"); inputMethodHints: Qt.ImhDialableCharactersOnly; maximumLength: TextLimits.phone }
                    SamityTextField { id: notes; label: qsTr("auto.notes"); maxLines: 2 }
                    IconTextButton {
                        objectName: "loanSubmit"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        highlighted: true
                        enabled: !ctl.busy
                        busy: ctl.busy
                        iconName: "check"
                        text: qsTr("ui_samity.apply_loan.submit")
                        onClicked: page.save()
                    }
                    Text { Layout.fillWidth: true; Layout.topMargin: 8; wrapMode: Text.WordWrap; text: qsTr("ui_samity.apply_loan.pending_note"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                }
            }
        }
    }
    MemberPickerSheet { id: pickerSheet; onPicked: (id) => ctl.chooseMember(id); onEnrolRequested: { pickerSheet.close(); page.enrol() } }
    DatePickerDialog { id: picker; onPicked: (value) => page.applicationDate = value }
    SnackBarHost { id: snack }
}
