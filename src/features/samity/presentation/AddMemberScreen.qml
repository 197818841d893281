import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Enrols a member or edits one: identity, branch and centre, nominee. Saved here first
// and sent at the next sync.
Page {
    id: page
    objectName: "addMemberScreen"
    property int memberId: 0
    background: Rectangle { color: AppColors.canvas }

    SamityMemberFormController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: if (page.StackView.view) page.StackView.view.pop()
        onChanged: page.fill()
    }
    property bool filled: false
    property date joinDate: Fmt.today()
    property string memberType: "general"
    property string status: "active"
    function fill() {
        if (filled || (memberId > 0 && !ctl.isEdit))
            return
        filled = true
        const m = ctl.member
        nameField.text = m.name || ""
        mobileField.text = m.mobile || ""
        nidField.text = m.nid || ""
        addressField.text = m.address || ""
        shareField.text = m.share || ""
        nomineeNameField.text = m.nomineeName || ""
        nomineeRelationField.text = m.nomineeRelation || ""
        nomineeNidField.text = m.nomineeNid || ""
        memberType = m.memberType || "general"
        status = m.status || "active"
        if (m.joinDate) joinDate = m.joinDate
    }
    Component.onCompleted: { ctl.load(memberId); fill() }

    function save() {
        ctl.save({ name: nameField.text, mobile: mobileField.text, nid: nidField.text, address: addressField.text,
                   share: shareField.text, nomineeName: nomineeNameField.text, nomineeRelation: nomineeRelationField.text,
                   nomineeNid: nomineeNidField.text, memberType: page.memberType, status: page.status, joinDate: page.joinDate })
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: form
            width: Math.min(parent.width - 48, 760)
            x: (parent.width - width) / 2
            y: 24
            spacing: 0
            Text { textFormat: Text.PlainText; text: ctl.isEdit ? qsTr("ui_samity.add_member.edit_title") : qsTr("ui_samity.members.new"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground; Layout.bottomMargin: 12 }
            SamitySectionLabel { text: qsTr("ui_samity.add_member.identity") }
            SamityTextField { id: nameField; objectName: "memberName"; label: qsTr("ui_samity.common.name"); required: true; errorText: ctl.nameError }
            SamityTextField { id: mobileField; objectName: "memberMobile"; label: qsTr("ui_samity.common.mobile"); inputMethodHints: Qt.ImhDialableCharactersOnly }
            SamityTextField { id: nidField; label: qsTr("ui_samity.add_member.nid") }
            SamityTextField { id: addressField; label: qsTr("ui_samity.add_member.address"); maxLines: 2 }
            SamityDropdown {
                label: qsTr("ui_samity.add_member.member_type")
                items: [{ value: "general", label: qsTr("ui_samity.enum.member_type.general") }, { value: "share", label: qsTr("ui_samity.enum.member_type.share") },
                        { value: "associate", label: qsTr("ui_samity.enum.member_type.associate") }]
                value: page.memberType
                onChosen: (v) => page.memberType = v
            }
            SamityDateField { visible: !ctl.isEdit; label: qsTr("ui_samity.add_member.join_date"); value: page.joinDate; onTapped: { picker.selectedDate = page.joinDate; picker.minimumDate = new Date(2000, 0, 1); picker.maximumDate = Fmt.tomorrow(); picker.open() } }
            SamityDropdown {
                visible: ctl.isEdit
                label: qsTr("ui_samity.common.status")
                items: [{ value: "active", label: qsTr("ui_samity.enum.member_status.active") }, { value: "inactive", label: qsTr("ui_samity.enum.member_status.inactive") },
                        { value: "left", label: qsTr("ui_samity.enum.member_status.left") }]
                value: page.status
                onChosen: (v) => page.status = v
            }
            SamityAmountField { id: shareField; objectName: "memberShare"; label: qsTr("ui_samity.add_member.share_amount"); errorText: ctl.shareError }
            SamitySectionLabel { text: qsTr("ui_samity.add_member.branch_center") }
            SamityDropdown { objectName: "memberBranch"; label: qsTr("ui_samity.common.branch"); items: ctl.branchOptions; value: ctl.branchId; onChosen: (v) => ctl.setBranch(v) }
            SamityDropdown { objectName: "memberCenter"; label: qsTr("ui_samity.common.center"); items: ctl.centerOptions; value: ctl.centerId; onChosen: (v) => ctl.setCenter(v) }
            SamitySectionLabel { text: qsTr("ui_samity.add_member.nominee") }
            SamityTextField { id: nomineeNameField; label: qsTr("ui_samity.add_member.nominee_name") }
            SamityTextField { id: nomineeRelationField; label: qsTr("ui_samity.add_member.nominee_relation") }
            SamityTextField { id: nomineeNidField; label: qsTr("ui_samity.add_member.nominee_nid") }
            Button {
                objectName: "memberSave"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                highlighted: true
                enabled: !ctl.busy
                text: ctl.isEdit ? qsTr("ui_samity.add_member.update") : qsTr("ui_samity.add_member.add")
                onClicked: page.save()
            }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.topMargin: 8; wrapMode: Text.WordWrap; text: ctl.isEdit ? qsTr("auto.works_offline_notice") : qsTr("auto.works_offline_notice_new"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            Text { textFormat: Text.PlainText; visible: ctl.codeLine.length > 0; Layout.topMargin: 4; text: ctl.codeLine; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
    }
    DatePickerDialog { id: picker; onPicked: (value) => page.joinDate = value }
    SnackBarHost { id: snack }
}
