import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The day's attendance: every active employee with one chip per status. A tap marks
// the employee for the chosen day (locally, queued for the server); the signed-in
// user's own check-in card sits above the roster.
Page {
    id: page
    objectName: "attendanceScreen"
    background: Rectangle { color: AppColors.canvas }

    AttendanceRosterController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    readonly property var statusOptions: [
        { code: "present", label: qsTr("ui_hr.attendance.present"), tone: AppColors.success, icon: "check_circle" },
        { code: "absent", label: qsTr("ui_hr.attendance.absent"), tone: AppColors.destructive, icon: "cancel" },
        { code: "half_day", label: qsTr("ui_hr.attendance.half_day"), tone: AppColors.warning, icon: "timelapse" },
        { code: "on_leave", label: qsTr("ui_hr.attendance.on_leave"), tone: AppColors.primary, icon: "beach_access" },
        { code: "holiday", label: qsTr("ui_hr.labels.att_holiday"), tone: AppColors.goldText, icon: "celebration" }
    ]

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 0

            // Header
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 64
                color: AppColors.card
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    spacing: 12
                    Text { text: qsTr("auto.presence"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
                    Item { Layout.fillWidth: true }
                    IconTextButton {
                        objectName: "pickDay"
                        outlined: true
                        tone: AppColors.foreground
                        iconName: "calendar_today"
                        text: ctl.dateLabel
                        Accessible.name: qsTr("ui_hr.common.pick_date")
                        onClicked: {
                            dayPicker.minimumDate = new Date(2020, 0, 1)
                            dayPicker.maximumDate = Fmt.today()
                            dayPicker.selectedDate = ctl.selectedDate
                            dayPicker.open()
                        }
                    }
                    // Every keystroke filters at once: the roster folds its texts once per list.
                    TextField {
                        objectName: "rosterSearch"
                        Layout.preferredWidth: 280
                        maximumLength: TextLimits.search
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: qsTr("auto.search_1")
                        leftPadding: 36
                        MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
                        onTextChanged: ctl.setSearch(text)
                    }
                }
            }

            MyAttendanceCard {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: visible ? 12 : 0
                onNotice: (text, kind) => snack.show(text, kind)
            }

            // Roster
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
                clip: true

                SkeletonList { anchors.fill: parent; rowCount: 8; visible: ctl.loading }
                ErrorRetry {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 480)
                    visible: ctl.loadError.length > 0
                    detail: ctl.loadError
                    onRetry: ctl.retry()
                }
                EmptyState {
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length === 0 && (ctl.noEmployees || ctl.noMatch)
                    icon: "groups"
                    message: ctl.noEmployees ? qsTr("auto.there_are_no_active_workers") : qsTr("auto.no_staff")
                }
                ListView {
                    id: roster
                    objectName: "rosterRows"
                    anchors.fill: parent
                    anchors.margins: 1
                    visible: !ctl.loading && ctl.loadError.length === 0 && !ctl.noEmployees && !ctl.noMatch
                    model: ctl.model
                    clip: true
                    readonly property real unit: width / 8
                    ScrollBar.vertical: DesktopScrollBar { }
                    header: Rectangle {
                        width: roster.width
                        height: 40
                        color: AppColors.secondary
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            Text { Layout.preferredWidth: roster.unit * 3 - 16; text: qsTr("ui_hr.common.employee"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                            Text { Layout.fillWidth: true; text: qsTr("auto.presence"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                        }
                    }
                    delegate: Rectangle {
                        id: row
                        required property var rowId
                        required property string name
                        required property string subtitle
                        required property string initial
                        required property string status
                        width: roster.width
                        implicitHeight: Math.max(60, chips.implicitHeight + 16)
                        color: AppColors.card
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 12
                            RowLayout {
                                Layout.preferredWidth: roster.unit * 3 - 28
                                Layout.maximumWidth: roster.unit * 3 - 28
                                spacing: 10
                                Rectangle {
                                    implicitWidth: 36; implicitHeight: 36; radius: 18
                                    color: Qt.alpha(AppColors.primary, 0.14)
                                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: row.initial; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.primary }
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.name; elide: Text.ElideRight; maximumLineCount: 1; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                            }
                            Flow {
                                id: chips
                                Layout.fillWidth: true
                                spacing: 6
                                Repeater {
                                    model: page.statusOptions
                                    delegate: Rectangle {
                                        id: chip
                                        required property var modelData
                                        readonly property bool selected: row.status === modelData.code
                                        // The status colours are pale for text: the label takes a
                                        // shade of its tone that reads on the card, the chosen chip
                                        // one that white reads on.
                                        readonly property color ink: AppTheme.readable(modelData.tone, AppColors.card)
                                        readonly property color fill: AppTheme.readable(modelData.tone, AppTheme.onPrimary)
                                        objectName: "mark_" + modelData.code
                                        width: chipRow.implicitWidth + 20
                                        height: 30
                                        radius: 15
                                        color: selected ? fill : Qt.alpha(ink, 0.08)
                                        border.color: selected ? fill : Qt.alpha(ink, 0.3)
                                        opacity: ctl.canMark ? 1 : 0.5
                                        Accessible.role: Accessible.Button
                                        Accessible.name: modelData.label
                                        Accessible.checked: selected
                                        RowLayout {
                                            id: chipRow
                                            anchors.centerIn: parent
                                            spacing: 4
                                            MaterialIcon { name: chip.modelData.icon; size: 16; color: chip.selected ? AppTheme.onPrimary : chip.ink }
                                            Text { textFormat: Text.PlainText; text: chip.modelData.label; font.pixelSize: AppTheme.smallSize; font.weight: Font.DemiBold; color: chip.selected ? AppTheme.onPrimary : chip.ink }
                                        }
                                        MouseArea {
                                            anchors.fill: parent
                                            enabled: ctl.canMark
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: ctl.mark(row.rowId, chip.modelData.code)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DatePickerDialog {
        id: dayPicker
        onPicked: (value) => ctl.pickDate(value)
    }

    SnackBarHost { id: snack }
}
