import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new performance review of an employee the server knows: period, reviewer, KPI
// score, one to five stars and two notes. Saved locally, then queued.
HrSheetFrame {
    id: sheet
    objectName: "hrReviewSheet"
    signal notice(string text, string kind)
    property var employee: null // the picker's employee map
    property int rating: 3
    sheetTitle: qsTr("ui_hr.advanced_sheets.review_title")
    footnote: qsTr("ui_hr.advanced_sheets.review_footnote")
    canSave: !!employee && !!employee.remoteId && period.text.trim().length > 0
    saving: ctl.busy
    onSave: ctl.saveReview(employee, period.text, reviewer.text, kpi.text, rating, strengths.text, improvements.text)

    function openNew() {
        employee = null; rating = 3
        period.text = ""; reviewer.text = ""; kpi.text = ""; strengths.text = ""; improvements.text = ""
        open()
    }

    HrAdvancedSheetController {
        id: ctl
        onNotice: (text, kind) => sheet.notice(text, kind)
        onSaved: sheet.close()
    }

    EmployeeField {
        objectName: "reviewEmployee"
        Layout.fillWidth: true
        label: qsTr("ui_hr.advanced_sheets.employee")
        value: sheet.employee
        onChanged: (e) => sheet.employee = e
    }
    RowLayout {
        Layout.fillWidth: true
        TextField { id: period; font.pixelSize: AppTheme.fieldSize; objectName: "reviewPeriod"; Layout.fillWidth: true; maximumLength: TextLimits.code; placeholderText: qsTr("ui_hr.advanced_sheets.period") + " (" + Fmt.localiseDigits("2026 Q2") + ")" }
        TextField { id: reviewer; font.pixelSize: AppTheme.fieldSize; objectName: "reviewReviewer"; Layout.fillWidth: true; maximumLength: TextLimits.name; placeholderText: qsTr("ui_hr.advanced_sheets.reviewer") }
    }
    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            TextField { id: kpi; font.pixelSize: AppTheme.fieldSize; objectName: "reviewKpi"; Layout.fillWidth: true; maximumLength: 6; inputMethodHints: Qt.ImhDigitsOnly; placeholderText: qsTr("ui_hr.advanced_sheets.kpi_score"); onTextChanged: Fmt.showTypedDigits(kpi) }
            Text { textFormat: Text.PlainText; visible: !!ctl.fieldErrors.kpi; text: ctl.fieldErrors.kpi || ""; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Text { text: qsTr("ui_hr.advanced_sheets.rating"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            RowLayout {
                Repeater {
                    model: 5
                    delegate: ToolButton {
                        required property int index
                        objectName: "star_" + (index + 1)
                        Accessible.name: I18n.fill(index === 0 ? qsTr("ui_hr.advanced_sheets.rate_n_one") : qsTr("ui_hr.advanced_sheets.rate_n"), { n: index + 1 })
                        contentItem: MaterialIcon { name: sheet.rating >= index + 1 ? "star" : "star_outline"; size: 24; color: AppColors.warning }
                        onClicked: sheet.rating = index + 1
                    }
                }
            }
        }
    }
    TextArea { id: strengths; font.pixelSize: AppTheme.fieldSize; objectName: "reviewStrengths"; Layout.fillWidth: true; Layout.preferredHeight: 56; wrapMode: TextEdit.Wrap; placeholderText: qsTr("ui_hr.advanced_sheets.strengths"); onTextChanged: if (text.length > TextLimits.note) remove(TextLimits.note, text.length) }
    TextArea { id: improvements; font.pixelSize: AppTheme.fieldSize; objectName: "reviewImprovements"; Layout.fillWidth: true; Layout.preferredHeight: 56; wrapMode: TextEdit.Wrap; placeholderText: qsTr("ui_hr.advanced_sheets.improvements"); onTextChanged: if (text.length > TextLimits.note) remove(TextLimits.note, text.length) }
}
