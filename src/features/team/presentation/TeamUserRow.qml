import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One row of the users list: initial, name (struck through when inactive), e-mail and
// the role's chip.
ItemDelegate {
    id: row
    property var user: ({})
    property bool selected: false
    background: Rectangle {
        color: row.selected ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            width: 34; height: 34; radius: 17
            color: row.user.isActive ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : AppColors.border
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: row.user.initial || "?"
                font.bold: true
                font.pixelSize: AppTheme.bodySize
                color: row.user.isActive ? AppColors.primary : AppColors.mutedForeground
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.user.title || ""
                elide: Text.ElideRight
                font.pixelSize: AppTheme.bodySize
                font.bold: true
                font.strikeout: !row.user.isActive
                color: row.user.isActive ? AppColors.foreground : AppColors.mutedForeground
            }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.user.email || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
        Rectangle {
            visible: (row.user.displayRole || "").length > 0
            radius: 10
            color: AppColors.border
            // A long role name is cut, not the user's name: the chip keeps to its share
            // of the narrow list.
            Layout.maximumWidth: Math.max(48, Math.round(row.availableWidth * 0.4))
            implicitWidth: chip.implicitWidth + 16
            implicitHeight: chip.implicitHeight + 6
            Text {
                textFormat: Text.PlainText
                id: chip
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 16)
                elide: Text.ElideRight
                text: row.user.displayRole || ""
                font.pixelSize: AppTheme.captionSize
                color: AppColors.foreground
            }
        }
    }
}
