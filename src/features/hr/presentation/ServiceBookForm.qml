import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The service book's form in a sheet: parents, blood group and gender, date of birth,
// emergency contact, addresses, probation and contract ends. Save hands the values to
// the card (which writes only what changed); nothing is validated.
DesktopSheet {
    id: sheet
    preferredWidth: 620
    signal submitted(var values)
    property var dob: null
    property var probationEnd: null
    property var contractEnd: null
    readonly property var bloodGroups: ["A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"]
    readonly property var genders: [{ code: "male", label: qsTr("auto.gender_male") }, { code: "female", label: qsTr("auto.gender_female") }, { code: "other", label: qsTr("auto.gender_other") }]
    property string bloodValue: ""
    property string genderValue: ""

    function openWith(v) {
        father.text = v.father || ""
        mother.text = v.mother || ""
        emergencyName.text = v.emergencyName || ""
        emergencyPhone.text = v.emergencyPhone || ""
        present.text = v.presentAddress || ""
        permanent.text = v.permanentAddress || ""
        bloodValue = v.bloodGroup || ""
        genderValue = v.gender || ""
        dob = v.dateOfBirth ? v.dateOfBirth : null
        probationEnd = v.probationEnd ? v.probationEnd : null
        contractEnd = v.contractEnd ? v.contractEnd : null
        open()
    }
    function values() {
        return { father: father.text, mother: mother.text, emergencyName: emergencyName.text, emergencyPhone: emergencyPhone.text,
                 presentAddress: present.text, permanentAddress: permanent.text, bloodGroup: bloodValue, gender: genderValue,
                 dateOfBirth: dob, probationEnd: probationEnd, contractEnd: contractEnd }
    }

    component DateRow: RowLayout {
        id: dr
        property string label: ""
        property var value: null
        signal pick()
        signal clear()
        Layout.fillWidth: true
        Text { textFormat: Text.PlainText; Layout.preferredWidth: 150; text: dr.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: dr.value ? Fmt.date(dr.value) : "—"
            font.pixelSize: AppTheme.bodySize
            color: dr.value ? AppColors.foreground : AppColors.mutedForeground
            MouseArea { anchors.fill: parent; onClicked: dr.pick() }
        }
        ToolButton {
            ToolTip.visible: hovered && !!dr.value
            ToolTip.text: qsTr("ui_hr.common.delete")
            contentItem: MaterialIcon { name: dr.value ? "close" : "calendar_today"; size: 18; color: AppColors.mutedForeground }
            onClicked: dr.value ? dr.clear() : dr.pick()
        }
    }

    ColumnLayout {
        width: parent.width
        implicitWidth: 560
        spacing: 10
        Text { text: qsTr("ui_hr.service_book.edit_title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        Text { text: qsTr("ui_hr.service_book.father"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextField { id: father; objectName: "fatherField"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_hr.service_book.father") }
        Text { text: qsTr("ui_hr.service_book.mother"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextField { id: mother; objectName: "motherField"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_hr.service_book.mother") }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Text { text: qsTr("ui_hr.service_book.blood_group"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                ElidedComboBox {
                    objectName: "bloodGroupBox"
                    Layout.fillWidth: true
                    // A stored value outside the list stays as it is unless another is picked.
                    model: ["—"].concat(sheet.bloodGroups.indexOf(sheet.bloodValue) < 0 && sheet.bloodValue.length > 0 ? [sheet.bloodValue] : []).concat(sheet.bloodGroups)
                    currentIndex: sheet.bloodValue.length === 0 ? 0 : Math.max(0, model.indexOf(sheet.bloodValue))
                    onActivated: (i) => sheet.bloodValue = i === 0 ? "" : model[i]
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Text { text: qsTr("ui_hr.service_book.gender"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                ElidedComboBox {
                    objectName: "genderBox"
                    Layout.fillWidth: true
                    readonly property var codes: [""].concat(sheet.genders.map(g => g.code).indexOf(sheet.genderValue) < 0 && sheet.genderValue.length > 0 ? [sheet.genderValue] : []).concat(sheet.genders.map(g => g.code))
                    model: codes.map(c => c === "" ? "—" : (sheet.genders.find(g => g.code === c) || { label: c }).label)
                    currentIndex: Math.max(0, codes.indexOf(sheet.genderValue))
                    onActivated: (i) => sheet.genderValue = codes[i]
                }
            }
        }
        DateRow { objectName: "dobRow"; label: qsTr("ui_hr.service_book.dob"); value: sheet.dob; onPick: datePicker.ask("dob"); onClear: sheet.dob = null }
        Text { text: qsTr("ui_hr.service_book.emergency_name"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextField { id: emergencyName; objectName: "emergencyNameField"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_hr.service_book.emergency_name") }
        Text { text: qsTr("ui_hr.service_book.emergency_phone"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextField { id: emergencyPhone; objectName: "emergencyPhoneField"; Layout.fillWidth: true; maximumLength: TextLimits.phone; font.pixelSize: AppTheme.fieldSize; inputMethodHints: Qt.ImhDialableCharactersOnly; placeholderText: qsTr("ui_hr.service_book.emergency_phone") }
        Text { text: qsTr("ui_hr.service_book.present_address"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextArea { id: present; objectName: "presentAddressField"; Layout.fillWidth: true; Layout.preferredHeight: 64; wrapMode: TextEdit.Wrap; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_hr.service_book.present_address") }
        Text { text: qsTr("ui_hr.service_book.permanent_address"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        TextArea { id: permanent; objectName: "permanentAddressField"; Layout.fillWidth: true; Layout.preferredHeight: 64; wrapMode: TextEdit.Wrap; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_hr.service_book.permanent_address") }
        DateRow { objectName: "probationRow"; label: qsTr("ui_hr.service_book.probation_end"); value: sheet.probationEnd; onPick: datePicker.ask("probation"); onClear: sheet.probationEnd = null }
        DateRow { objectName: "contractRow"; label: qsTr("ui_hr.service_book.contract_end"); value: sheet.contractEnd; onPick: datePicker.ask("contract"); onClear: sheet.contractEnd = null }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button { Layout.fillWidth: true; flat: true; text: qsTr("ui_hr.common.cancel"); onClicked: sheet.close() }
            Button {
                objectName: "saveServiceBook"
                Layout.fillWidth: true
                highlighted: true
                text: qsTr("auto.save")
                onClicked: { const v = sheet.values(); sheet.close(); sheet.submitted(v) }
            }
        }
    }

    DatePickerDialog {
        id: datePicker
        property string target: ""
        minimumDate: new Date(1940, 0, 1)
        maximumDate: new Date(Date.now() + 3650 * 86400000)
        function ask(which) {
            target = which
            const current = which === "dob" ? sheet.dob : which === "probation" ? sheet.probationEnd : sheet.contractEnd
            selectedDate = current ? current : new Date(1995, 0, 1)
            open()
        }
        onPicked: (value) => {
            if (target === "dob") sheet.dob = value
            else if (target === "probation") sheet.probationEnd = value
            else sheet.contractEnd = value
        }
    }
}
