import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One register of the advanced HR hub ("reviews", "applicants" or "training"): the
// local records, newest first, with their row actions, which act on the id captured
// with the row. Deleting asks first; actions need "hr.employee.manage".
Item {
    id: root
    property string kind: "reviews"
    signal hireRequested(var applicant)
    signal notice(string text, string kind)

    HrAdvancedRegisterController {
        id: reg
        kind: root.kind
        onNotice: (text, kind) => root.notice(text, kind)
    }

    readonly property var statuses: ["applied", "screening", "interview", "offered", "hired", "rejected"]
    function toneOf(t) {
        return t === "success" ? AppColors.success : t === "muted" ? AppColors.mutedForeground : t === "primary" ? AppColors.primary : AppColors.warning
    }
    readonly property var columns: root.kind === "applicants"
        ? [{ label: qsTr("ui_hr.settings.name"), flex: 3 }, { label: qsTr("ui_hr.advanced_sheets.position"), flex: 2 },
           { label: qsTr("ui_hr.advanced_sheets.expected_salary"), flex: 2 }, { label: qsTr("ui_hr.advanced_sheets.status"), flex: 2 },
           { label: "", width: 60, align: "center" }]
        : root.kind === "training"
        ? [{ label: qsTr("ui_hr.advanced_sheets.training_name"), flex: 3 }, { label: qsTr("ui_hr.common.employee"), flex: 2 },
           { label: qsTr("ui_hr.statutory.date"), flex: 2 }, { label: qsTr("ui_hr.advanced_sheets.cost"), flex: 2 },
           { label: qsTr("ui_hr.advanced_sheets.status"), flex: 2 }, { label: "", width: 60, align: "center" }]
        : [{ label: qsTr("ui_hr.common.employee"), flex: 3 }, { label: qsTr("ui_hr.advanced_sheets.period"), flex: 2 },
           { label: qsTr("ui_hr.advanced_sheets.rating"), flex: 2 }, { label: qsTr("ui_hr.advanced.kpi"), flex: 1 }, { label: "", width: 60, align: "center" }]
    readonly property string errorTitle: root.kind === "applicants" ? qsTr("auto.failed_to_load_applications")
        : root.kind === "training" ? qsTr("auto.failed_to_load_training") : qsTr("auto.failed_to_load_reviews")

    SkeletonList { anchors.fill: parent; rowCount: 8; visible: reg.loading }
    ErrorRetry {
        anchors.centerIn: parent
        width: Math.min(parent.width, 480)
        visible: reg.loadError.length > 0
        title: root.errorTitle
        detail: reg.loadError
        onRetry: reg.retry()
    }
    LedgerTable {
        objectName: "advancedTable"
        anchors.fill: parent
        visible: !reg.loading && reg.loadError.length === 0
        columns: root.columns
        rowCount: reg.rows.length
        emptyText: root.kind === "applicants" ? qsTr("ui_hr.advanced.applicants_empty")
            : root.kind === "training" ? qsTr("ui_hr.profile.no_training") : qsTr("ui_hr.advanced.reviews_empty")
        emptyIcon: root.kind === "applicants" ? "person_search" : root.kind === "training" ? "school" : "star_outline"
        cellDelegate: Component {
            Item {
                id: cell
                readonly property int rowIndex: parent ? parent.rowIndex : -1
                readonly property var row: rowIndex >= 0 && rowIndex < reg.rows.length ? reg.rows[rowIndex] : ({})
                readonly property int column: parent ? parent.columnIndex : 0
                readonly property bool last: column === root.columns.length - 1
                readonly property bool statusColumn: (root.kind === "applicants" && column === 3) || (root.kind === "training" && column === 4)
                implicitHeight: 40
                RowLayout {
                    anchors.fill: parent
                    visible: !cell.last && !cell.statusColumn
                    spacing: 4
                    MaterialIcon {
                        visible: cell.column === 0 && cell.row.pending === true
                        name: "cloud_upload"
                        size: 14
                        color: AppColors.mutedForeground
                        ToolTip.visible: pendingHover.hovered
                        ToolTip.text: qsTr("ui_hr.advanced.not_synced")
                        HoverHandler { id: pendingHover }
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: {
                            const r = cell.row
                            if (root.kind === "applicants")
                                return [r.name, r.position, r.salary][cell.column] || ""
                            if (root.kind === "training")
                                return [r.title, r.employee, r.date, r.cost][cell.column] || ""
                            // The score is a figure: in the page's digits.
                            const kpi = r.kpi === undefined || r.kpi === null || r.kpi === "" ? "" : Fmt.localiseDigits(String(r.kpi))
                            return [r.name, r.period, r.stars, kpi][cell.column] || ""
                        }
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.bold: cell.column === 0
                        font.pixelSize: cell.column === 0 ? AppTheme.bodySize : AppTheme.smallSize
                        color: root.kind === "reviews" && cell.column === 2 ? AppColors.warning
                             : cell.column === 0 ? AppColors.foreground : AppColors.mutedForeground
                    }
                }
                // Status: a choice for those who may change it, else a badge.
                StatusBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.statusColumn && (root.kind === "training" || !reg.canManage)
                    label: cell.row.statusLabel || ""
                    tone: root.kind === "training" ? (cell.row.completed ? AppColors.success : AppColors.mutedForeground)
                                                   : root.toneOf(cell.row.tone)
                }
                ComboBox {
                    objectName: "applicantStatus"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(parent.width, 170)
                    visible: cell.statusColumn && root.kind === "applicants" && reg.canManage
                    flat: true
                    font.pixelSize: AppTheme.smallSize
                    model: root.statuses.map(s => ({ code: s, label: qsTr("ui_hr.labels.applicant_" + s) }))
                    textRole: "label"
                    valueRole: "code"
                    currentIndex: cell.row.statusIndex !== undefined ? cell.row.statusIndex : -1
                    displayText: currentIndex < 0 ? (cell.row.status || "") : currentText
                    onActivated: {
                        const id = cell.row.id
                        if (currentValue !== cell.row.status)
                            reg.setApplicantStatus(id, currentValue)
                    }
                }
                LedgerAction {
                    objectName: "deleteAdvanced"
                    anchors.centerIn: parent
                    visible: cell.last && reg.canManage && root.kind !== "applicants"
                    icon: "delete_outline"
                    tooltip: qsTr("ui_hr.common.delete")
                    onTapped: {
                        const r = cell.row
                        confirm.ask(root.kind === "training" ? I18n.fill(qsTr("auto.training_delete_confirm"), { title: r.title })
                                                            : I18n.fill(qsTr("auto.review_delete_confirm"), { name: r.rawName }), r.id)
                    }
                }
                ToolButton {
                    objectName: "applicantMenu"
                    anchors.centerIn: parent
                    visible: cell.last && reg.canManage && root.kind === "applicants"
                    contentItem: MaterialIcon { name: "more_vert"; size: 20; color: AppColors.mutedForeground }
                    onClicked: {
                        applicantMenu.applicant = cell.row
                        applicantMenu.popup()
                    }
                }
            }
        }
    }

    Menu {
        id: applicantMenu
        property var applicant: ({})
        font.pixelSize: AppTheme.bodySize
        MenuItem {
            objectName: "hireApplicant"
            visible: applicantMenu.applicant.hireable === true
            height: visible ? implicitHeight : 0
            text: qsTr("ui_hr.advanced.tab_recruitment")
            onTriggered: root.hireRequested(applicantMenu.applicant)
        }
        MenuItem {
            objectName: "deleteApplicant"
            text: qsTr("ui_hr.common.delete")
            onTriggered: {
                const a = applicantMenu.applicant
                confirm.ask(I18n.fill(qsTr("auto.applicant_delete_confirm"), { name: a.name }), a.id)
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "confirmAdvancedDelete"
        property var recordId: 0
        property string message: ""
        function ask(text, id) { message = text; recordId = id; reg.pickForDelete(id); open() }
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(parent ? parent.width - 96 : 420, 420)
        title: qsTr("ui_hr.advanced.delete_title")
        Text { textFormat: Text.PlainText; width: parent.width; text: confirm.message; wrapMode: Text.WordWrap; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.no"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button {
                objectName: "confirmDelete"
                flat: true
                Material.foreground: AppColors.destructive
                text: qsTr("ui_hr.advanced.delete_confirm")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: reg.remove(recordId)
    }
}
