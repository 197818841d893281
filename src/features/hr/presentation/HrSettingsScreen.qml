import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// HR settings in three sections: shifts, a year's holidays and the pay rules (read only).
Page {
    id: page
    objectName: "hrSettingsScreen"
    background: Rectangle { color: AppColors.canvas }

    HrSettingsController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onDialogDone: (what) => { if (what === "createShift") shiftSheet.close() }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            color: AppColors.card
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 4
                Text { Layout.margins: 8; text: qsTr("ui_hr.settings.title"); font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                Repeater {
                    model: [{ icon: "schedule", key: "auto.shift" }, { icon: "event", key: "auto.holiday" }, { icon: "rule", key: "auto.rules" }]
                    ItemDelegate {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        highlighted: ctl.section === index
                        background: Rectangle { radius: 8; color: ctl.section === parent.index ? Qt.alpha(AppColors.primary, 0.1) : "transparent" }
                        contentItem: RowLayout {
                            MaterialIcon { name: modelData.icon; size: 20; color: ctl.section === index ? AppColors.primary : AppColors.mutedForeground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: qsTr(modelData.key); font.pixelSize: AppTheme.bodySize; font.bold: ctl.section === index; color: ctl.section === index ? AppColors.primary : AppColors.foreground }
                        }
                        onClicked: ctl.section = index
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            // The header bar: the selected section's title.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 56
                color: AppColors.card
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                Text {
                    textFormat: Text.PlainText
                    objectName: "sectionTitle"
                    anchors.left: parent.left
                    anchors.leftMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    text: ctl.section === 0 ? qsTr("auto.shift") : ctl.section === 1 ? qsTr("auto.holiday") : qsTr("ui_hr.settings.tab_rules")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonList { anchors.fill: parent; anchors.margins: 24; rowCount: ctl.section === 2 ? 5 : 4; visible: ctl.state === "loading" }
                ErrorRetry {
                    anchors.centerIn: parent
                    width: Math.min(parent.width, 480)
                    visible: ctl.state === "error"
                    title: ctl.section === 0 ? qsTr("ui_hr.settings.shifts_failed") : ctl.section === 1 ? qsTr("ui_hr.settings.holidays_failed") : qsTr("ui_hr.settings.rules_failed")
                    detail: ctl.loadError
                    onRetry: ctl.retry()
                }

                // Shifts.
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 24
                    visible: ctl.section === 0 && ctl.state === "ready"
                    spacing: 12
                    EmptyState { Layout.fillWidth: true; visible: ctl.shifts.length === 0; icon: "schedule"; message: qsTr("ui_hr.settings.shifts_empty") }
                    LayoutRepeater {
                        model: ctl.shifts
                        AppCard {
                            id: shiftCard
                            required property var modelData
                            Layout.fillWidth: true
                            RowLayout {
                                width: parent.width
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    RowLayout {
                                        Text { textFormat: Text.PlainText; text: shiftCard.modelData.label; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                        StatusBadge { visible: shiftCard.modelData.isDefault; label: qsTr("ui_hr.settings.default"); tone: AppColors.primary }
                                        StatusBadge { visible: !shiftCard.modelData.isActive; label: qsTr("ui_hr.settings.inactive"); tone: AppColors.mutedForeground }
                                    }
                                    Text { textFormat: Text.PlainText; text: shiftCard.modelData.times; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; text: shiftCard.modelData.grace; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                                ToolButton {
                                    visible: ctl.canShifts
                                    contentItem: MaterialIcon { name: "more_vert"; size: 20; color: AppColors.mutedForeground }
                                    onClicked: shiftMenu.open()
                                    Menu { font.pixelSize: AppTheme.bodySize;
                                        id: shiftMenu
                                        MenuItem { font.pixelSize: AppTheme.bodySize; text: shiftCard.modelData.isActive ? qsTr("ui_hr.settings.deactivate") : qsTr("ui_hr.settings.activate"); onTriggered: ctl.toggleShift(shiftCard.modelData.id, shiftCard.modelData.isActive) }
                                        MenuItem { font.pixelSize: AppTheme.bodySize; text: qsTr("ui_hr.common.delete"); onTriggered: ctl.deleteShift(shiftCard.modelData.id) }
                                    }
                                }
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }

                // Holidays.
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 24
                    visible: ctl.section === 1 && ctl.state !== "error"
                    spacing: 12
                    RowLayout {
                        spacing: 8
                        Repeater {
                            model: [Fmt.today().getFullYear() - 1, Fmt.today().getFullYear(), Fmt.today().getFullYear() + 1]
                            Button {
                                required property int modelData
                                highlighted: ctl.year === modelData
                                flat: ctl.year !== modelData
                                text: Fmt.localiseDigits(String(modelData))
                                onClicked: ctl.year = modelData
                            }
                        }
                    }
                    EmptyState { Layout.fillWidth: true; visible: ctl.state === "ready" && ctl.holidays.length === 0; icon: "event"; message: qsTr("ui_hr.settings.holidays_empty") }
                    LayoutRepeater {
                        model: ctl.state === "ready" ? ctl.holidays : []
                        AppCard {
                            id: holidayCard
                            required property var modelData
                            Layout.fillWidth: true
                            RowLayout {
                                width: parent.width
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    Text { textFormat: Text.PlainText; text: holidayCard.modelData.name; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; text: holidayCard.modelData.date; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                                ToolButton {
                                    visible: ctl.canHolidays
                                    // An icon's width, at the card's right end.
                                    Layout.preferredWidth: 40
                                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("ui_hr.common.delete")
                                    contentItem: MaterialIcon { name: "delete"; size: 20; color: AppColors.destructive }
                                    onClicked: ctl.deleteHoliday(holidayCard.modelData.id)
                                }
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }

                // Rules.
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 24
                    visible: ctl.section === 2 && ctl.state === "ready"
                    contentWidth: availableWidth
                    ColumnLayout {
                        width: parent.width
                        spacing: 12
                        AppCard {
                            Layout.fillWidth: true
                            ColumnLayout {
                                width: parent.width
                                Text { text: qsTr("ui_hr.settings.weekend"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; text: ctl.weekend; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.settings.weekend_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            }
                        }
                        LayoutRepeater {
                            model: ctl.rules
                            AppCard {
                                id: group
                                required property var modelData
                                Layout.fillWidth: true
                                ColumnLayout {
                                    width: parent.width
                                    spacing: 6
                                    Text { textFormat: Text.PlainText; text: group.modelData.title; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    LayoutRepeater {
                                        model: group.modelData.rows
                                        RowLayout {
                                            required property var modelData
                                            Layout.fillWidth: true
                                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                                            Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(modelData.value); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                                        }
                                    }
                                }
                            }
                        }
                        Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.settings.rules_readonly"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                    }
                }

                RoundButton {
                    objectName: "addRecord"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 24
                    highlighted: true
                    visible: (ctl.section === 0 && ctl.canShifts) || (ctl.section === 1 && ctl.canHolidays)
                    text: "+  " + (ctl.section === 0 ? qsTr("ui_hr.settings.new_shift") : qsTr("ui_hr.settings.add_holiday"))
                    radius: 24
                    padding: 16
                    onClicked: {
                        if (ctl.section === 0) { shiftName.text = ""; shiftStart.text = "09:00"; shiftEnd.text = "17:00"; shiftGrace.text = "15"; shiftSheet.open() }
                        else { holidayPicker.minimumDate = new Date(ctl.year, 0, 1); holidayPicker.maximumDate = new Date(ctl.year, 11, 31); holidayPicker.selectedDate = ctl.pickerStartValue(); holidayPicker.open() }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: shiftSheet
        objectName: "shiftSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        title: qsTr("ui_hr.settings.new_shift")
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        ColumnLayout {
            width: 380
            spacing: 8
            // The field names itself; its example stands under it.
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.name; id: shiftName; objectName: "shiftName"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.settings.name") }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.settings.name_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            RowLayout {
                Layout.fillWidth: true
                TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: 5; inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhTime; id: shiftStart; objectName: "shiftStart"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.settings.start"); onTextChanged: Fmt.showTypedDigits(shiftStart) }
                TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: 5; inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhTime; id: shiftEnd; objectName: "shiftEnd"; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.settings.end"); onTextChanged: Fmt.showTypedDigits(shiftEnd) }
            }
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.number; id: shiftGrace; Layout.fillWidth: true; placeholderText: qsTr("ui_hr.settings.grace_minutes"); inputMethodHints: Qt.ImhDigitsOnly; onTextChanged: Fmt.showTypedDigits(shiftGrace) }
            Text { Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_hr.settings.overnight_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            Button { objectName: "shiftSave"; Layout.fillWidth: true; highlighted: true; enabled: !ctl.busy; text: qsTr("auto.save"); onClicked: ctl.createShift(shiftName.text, shiftStart.text, shiftEnd.text, shiftGrace.text) }
        }
    }

    DatePickerDialog {
        id: holidayPicker
        objectName: "holidayPicker"
        helpText: qsTr("ui_hr.settings.which_day")
        onPicked: (d) => { holidayName.text = ""; holidayDialog.day = d; holidayDialog.open() }
    }

    TitledDialog {
        id: holidayDialog
        property date day: Fmt.today()
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 400
        title: Fmt.date(day)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: holidayName.forceActiveFocus()
        Column {
            width: 360
            spacing: 2
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.name; id: holidayName; objectName: "holidayName"; width: parent.width; placeholderText: qsTr("ui_hr.settings.holiday_name") }
            Text { width: parent.width; wrapMode: Text.Wrap; text: qsTr("ui_hr.settings.holiday_hint"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_hr.common.cancel"); flat: true; onClicked: holidayDialog.close() }
            Button { highlighted: true; text: qsTr("ui_hr.settings.add"); onClicked: { holidayDialog.close(); ctl.addHoliday(holidayDialog.day, holidayName.text) } }
        }
    }
}
