import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Table bookings, kept on the server: every booking it lists, in its order, with the
// status and the moves each status allows, the guest's phone, and a new booking.
Page {
    id: page
    objectName: "reservationsScreen"
    background: Rectangle { color: AppColors.canvas }

    ReservationsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onCreated: bookingSheet.close()
    }

    function statusLabel(s) {
        const labels = { pending: qsTr("auto.status_pending"), confirmed: qsTr("auto.status_confirmed"), arrived: qsTr("auto.status_arrived"),
                         cancelled: qsTr("auto.status_cancelled"), no_show: qsTr("auto.status_no_show") }
        return labels[s] !== undefined ? labels[s] : s
    }
    function statusColor(s) {
        if (s === "confirmed") return AppColors.primary
        if (s === "arrived") return AppColors.success
        if (s === "cancelled" || s === "no_show") return AppColors.destructive
        return AppColors.warning
    }
    function openNewBooking() {
        bookName.text = ""
        bookPhone.text = ""
        bookSize.text = "2"
        bookingSheet.day = Fmt.today()
        bookingSheet.hour = 19
        bookingSheet.minute = 0
        bookingSheet.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.reservations"); font.pixelSize: AppTheme.appBarTitleSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.refresh")
                contentItem: MaterialIcon { name: "refresh"; size: 22; color: AppColors.foreground }
                onClicked: ctl.refresh()
            }
            Button {
                objectName: "newBooking"
                highlighted: true
                text: qsTr("auto.new_booking")
                onClicked: page.openNewBooking()
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1100
        Item {
            width: parent.width
            height: parent.height
            SkeletonList { anchors.fill: parent; rowCount: 8; visible: ctl.loading }
            ErrorRetry {
                anchors.centerIn: parent
                width: Math.min(parent.width, 480)
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.refresh()
            }
            EmptyState {
                anchors.centerIn: parent
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
                icon: "event"
                message: qsTr("auto.no_reservations_found")
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 16
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length > 0
                radius: AppTheme.cardRadius
                color: AppColors.card
                border.color: AppColors.border
                clip: true
                ListView {
                    id: table
                    objectName: "reservationRows"
                    anchors.fill: parent
                    anchors.margins: 1
                    model: ctl.rows
                    readonly property real unit: width / 12
                    header: Rectangle {
                        width: table.width
                        height: 44
                        color: AppColors.secondary
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            Repeater {
                                model: [{ key: "auto.customer", w: 3 }, { key: "auto.party_size_count", w: 1 }, { key: "auto.date_time", w: 2 },
                                        { key: "auto.status", w: 2 }, { key: "auto.actions", w: 4 }]
                                Text {
                                    textFormat: Text.PlainText
                                    required property var modelData
                                    required property int index
                                    Layout.preferredWidth: table.unit * modelData.w - 8
                                    horizontalAlignment: index === 4 ? Text.AlignRight : Text.AlignLeft
                                    text: qsTr(modelData.key)
                                    font.pixelSize: AppTheme.smallSize
                                    font.bold: true
                                    color: AppColors.mutedForeground
                                }
                            }
                        }
                    }
                    delegate: Rectangle {
                        id: row
                        required property var modelData
                        width: table.width
                        height: 56
                        color: AppColors.card
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 3 - 8; text: row.modelData.customerName; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit - 8; text: Fmt.count(row.modelData.partySize); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.preferredWidth: table.unit * 2 - 8; text: row.modelData.when; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                            Item {
                                Layout.preferredWidth: table.unit * 2 - 8
                                implicitHeight: 28
                                Rectangle {
                                    width: 100
                                    height: 26
                                    radius: 13
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: Qt.alpha(page.statusColor(row.modelData.status), 0.12)
                                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: page.statusLabel(row.modelData.status); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.readable(page.statusColor(row.modelData.status), Qt.tint(AppColors.card, parent.color)) }
                                }
                            }
                            RowLayout {
                                Layout.preferredWidth: table.unit * 4 - 8
                                spacing: 6
                                Item { Layout.fillWidth: true }
                                ToolButton {
                                    objectName: "callGuest"
                                    visible: row.modelData.hasPhone
                                    ToolTip.visible: hovered
                                    ToolTip.text: row.modelData.customerPhone
                                    contentItem: MaterialIcon { name: "call"; size: 20; color: AppColors.success }
                                    onClicked: ctl.call(row.modelData.customerPhone)
                                }
                                Button {
                                    objectName: "confirmBooking"
                                    visible: row.modelData.canConfirm
                                    flat: true
                                    text: qsTr("auto.status_confirmed")
                                    onClicked: ctl.setStatus(row.modelData.id, "confirmed")
                                }
                                Button {
                                    objectName: "arrivedBooking"
                                    visible: row.modelData.canArriveOrCancel
                                    highlighted: true
                                    Material.accent: AppTheme.readable(AppColors.success, "white")
                                    text: qsTr("auto.arrived_check")
                                    onClicked: ctl.setStatus(row.modelData.id, "arrived")
                                }
                                Button {
                                    objectName: "cancelBooking"
                                    visible: row.modelData.canArriveOrCancel
                                    flat: true
                                    Material.foreground: AppColors.destructive
                                    text: qsTr("auto.cancel")
                                    onClicked: ctl.setStatus(row.modelData.id, "cancelled")
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: bookingSheet
        objectName: "newBookingSheet"
        property date day: Fmt.today()
        property int hour: 19
        property int minute: 0
        preferredWidth: 460
        ColumnLayout {
            width: parent.width
            spacing: 12
            Text { text: qsTr("auto.new_reservation"); font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            TextField { id: bookName; objectName: "bookingName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.customer_name_required") }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField { id: bookPhone; objectName: "bookingPhone"; Layout.fillWidth: true; Layout.preferredWidth: 2; maximumLength: 20; inputMethodHints: Qt.ImhDialableCharactersOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.phone") }
                TextField { id: bookSize; objectName: "bookingSize"; Layout.fillWidth: true; Layout.preferredWidth: 1; maximumLength: 4; inputMethodHints: Qt.ImhDigitsOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("auto.party_size_count"); text: Fmt.localiseDigits("2"); onTextChanged: Fmt.showTypedDigits(bookSize) }
            }
            Button {
                objectName: "bookingWhen"
                Layout.fillWidth: true
                flat: true
                text: ctl.whenLabel(bookingSheet.day, bookingSheet.hour, bookingSheet.minute)
                onClicked: {
                    dayPicker.selectedDate = bookingSheet.day
                    const today = Fmt.today()
                    dayPicker.minimumDate = today
                    dayPicker.maximumDate = new Date(today.getTime() + 90 * 24 * 3600 * 1000)
                    dayPicker.open()
                }
            }
            Button {
                objectName: "bookingConfirm"
                Layout.fillWidth: true
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("auto.processing") : qsTr("auto.confirm_booking")
                onClicked: ctl.create(bookName.text, bookPhone.text, bookSize.text, bookingSheet.day, bookingSheet.hour, bookingSheet.minute)
            }
        }
    }

    DatePickerDialog {
        id: dayPicker
        // The date is taken at once; the time picker follows, and cancelling it keeps
        // the earlier time.
        onPicked: (value) => {
            bookingSheet.day = value
            timePicker.hour = bookingSheet.hour
            timePicker.minute = bookingSheet.minute
            timePicker.open()
        }
    }
    TimeEntryDialog {
        id: timePicker
        objectName: "bookingTime"
        onPicked: (h, m) => { bookingSheet.hour = h; bookingSheet.minute = m }
    }

    SnackBarHost { id: snack }
}
