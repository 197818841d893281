import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A month calendar to pick one date (Qt's Material style has no date picker):
// month arrows, weekday row, the day grid; days outside [minimumDate, maximumDate]
// cannot be chosen. `picked(date)` reports the choice as local midnight.
AppDialog {
    id: root
    property date selectedDate: Fmt.today()
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date(2100, 11, 31)
    property int shownMonth: selectedDate.getMonth()
    property int shownYear: selectedDate.getFullYear()
    // A line above the calendar that says what the date is for; none when empty.
    property string helpText: ""
    signal picked(date value)

    function sameDay(a, b) { return a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate() }
    // The day marked as today is the company's, not the machine's (the grid's own).
    function isToday(d) { return sameDay(d, Fmt.today()) }
    function allowed(d) {
        const day = new Date(d.getFullYear(), d.getMonth(), d.getDate())
        return day >= new Date(minimumDate.getFullYear(), minimumDate.getMonth(), minimumDate.getDate())
            && day <= new Date(maximumDate.getFullYear(), maximumDate.getMonth(), maximumDate.getDate())
    }
    function step(months) {
        const m = shownMonth + months
        shownYear += Math.floor(m / 12)
        shownMonth = ((m % 12) + 12) % 12
    }
    onAboutToShow: { shownMonth = selectedDate.getMonth(); shownYear = selectedDate.getFullYear() }

    preferredWidth: 320
    contentItem: ColumnLayout {
        implicitHeight: 360 + (helpLine.visible ? helpLine.implicitHeight + 6 : 0)
        spacing: 6
        Text {
            textFormat: Text.PlainText
            id: helpLine
            objectName: "pickerHelp"
            visible: root.helpText !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            text: root.helpText
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            ToolButton { contentItem: MaterialIcon { name: "chevron_left"; size: 22 }
                onClicked: root.step(-1) }
            Text {
                textFormat: Text.PlainText
                objectName: "monthTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Fmt.localiseDigits(Qt.locale(I18n.language).standaloneMonthName(root.shownMonth) + " " + root.shownYear)
                font.bold: true
                font.pixelSize: AppTheme.bodyLargeSize
                color: AppColors.foreground
            }
            ToolButton { contentItem: MaterialIcon { name: "chevron_right"; size: 22 }
                onClicked: root.step(1) }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            locale: grid.locale
            delegate: Text {
                textFormat: Text.PlainText
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: AppTheme.captionSize
                color: AppColors.mutedForeground
            }
        }
        MonthGrid {
            id: grid
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            month: root.shownMonth
            year: root.shownYear
            locale: Qt.locale(I18n.language)
            delegate: Rectangle {
                required property var model
                readonly property bool chosen: root.sameDay(model.date, root.selectedDate)
                readonly property bool usable: model.month === grid.month && root.allowed(model.date)
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: chosen ? AppTheme.filledFill : dayArea.containsMouse && usable ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12) : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Fmt.localiseDigits(String(model.day))
                    font.pixelSize: AppTheme.bodySize
                    font.bold: root.isToday(model.date)
                    color: chosen ? "white" : usable ? AppColors.foreground : AppColors.border
                }
                MouseArea {
                    id: dayArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: parent.usable
                    onClicked: {
                        const d = parent.model.date
                        const day = new Date(d.getFullYear(), d.getMonth(), d.getDate())
                        root.selectedDate = day
                        root.picked(day)
                        root.closeWith(day)
                    }
                }
            }
        }
    }
}
