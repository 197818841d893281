import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Review moderation: the pending ones first, a chip per status, the approved ones'
// average, and approve or reject on a pending review (by its id).
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    ReviewsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    function statusColor(s) { return s === "approved" ? AppColors.success : s === "rejected" ? AppColors.destructive : AppColors.warning }

    ContentWidth {
        anchors.fill: parent
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 12
            Text { Layout.margins: 24; Layout.bottomMargin: 0; text: qsTr("ui_ecommerce.hub.reviews"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Row {
                Layout.leftMargin: 24
                spacing: 8
                Repeater {
                    model: ["", "pending", "approved", "rejected"]
                    delegate: Rectangle {
                        required property string modelData
                        readonly property bool chosen: ctl.filter === modelData
                        // Shaded to read on the card: the muted colour is too pale for a
                        // chip's label as it is, and the brand blue on its tint.
                        readonly property color tone: AppTheme.readable(AppColors.primary, Qt.tint(AppColors.card, Qt.alpha(AppColors.primary, 0.14)))
                        width: chip.implicitWidth + 24; height: 30; radius: 15
                        color: chosen ? Qt.rgba(tone.r, tone.g, tone.b, 0.14) : "transparent"
                        border.color: chosen ? tone : AppColors.border
                        Text { textFormat: Text.PlainText; id: chip; anchors.centerIn: parent; text: modelData === "" ? qsTr("ui_ecommerce.common.all") : ctl.statusLabel(modelData); color: parent.chosen ? parent.tone : AppTheme.readable(AppColors.mutedForeground, AppColors.card); font.bold: parent.chosen; font.pixelSize: AppTheme.bodySize }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.filter = parent.modelData }
                    }
                }
            }
            AppCard {
                objectName: "ratingSummary"
                Layout.leftMargin: 24
                visible: ctl.approvedCount > 0
                RowLayout {
                    spacing: 8
                    MaterialIcon { name: "star"; size: 22; color: AppColors.gold }
                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(Fmt.fixed(ctl.average, 1)); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.average_of_approved_reviews"), {count: Fmt.count(ctl.approvedCount)}); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                }
            }
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
            ErrorRetry { Layout.fillWidth: true; visible: ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.retry() }
            EmptyState {
                Layout.fillWidth: true; Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                icon: "rate_review"
                message: ctl.totalCount === 0 ? qsTr("ui_ecommerce.reviews.none_yet") : qsTr("ui_ecommerce.reviews.none_filtered")
            }
            ListView {
                id: list
                objectName: "reviewList"
                Layout.fillWidth: true; Layout.fillHeight: true
                Layout.leftMargin: 24; Layout.rightMargin: 24
                visible: ctl.count > 0
                clip: true
                model: ctl.count
                header: RowLayout {
                    width: list.width; height: 34
                    Text { Layout.preferredWidth: 200; Layout.fillWidth: true; text: qsTr("ui_ecommerce.order_detail.customer"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 110; text: qsTr("auto.date"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 100; text: qsTr("auto.rating"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 400; Layout.fillWidth: true; text: qsTr("auto.comment"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 100; text: qsTr("auto.status"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    Text { Layout.preferredWidth: 180; text: qsTr("auto.action"); font.bold: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                }
                delegate: Rectangle {
                    id: tile
                    required property int index
                    readonly property var r: ctl.count >= 0 ? ctl.row(index) : ({})
                    width: list.width; height: 52
                    color: "transparent"
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                    RowLayout {
                        anchors.fill: parent
                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 200; Layout.fillWidth: true; text: tile.r.customerName || ""; font.weight: Font.DemiBold; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 110; text: Fmt.ago(tile.r.createdAt); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                        Row {
                            Layout.preferredWidth: 100
                            Repeater { model: 5; delegate: MaterialIcon { required property int index; name: index < (tile.r.rating || 0) ? "star" : "star_border"; size: 16; color: AppColors.gold } }
                        }
                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 400; Layout.fillWidth: true; text: (tile.r.comment || "") !== "" ? tile.r.comment : "—"; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        StatusBadge { Layout.preferredWidth: 100; label: ctl.statusLabel(tile.r.status || ""); tone: page.statusColor(tile.r.status) }
                        RowLayout {
                            Layout.preferredWidth: 180
                            visible: ctl.canManage && tile.r.status === "pending"
                            Button { flat: true; enabled: !ctl.busy; text: qsTr("ui_ecommerce.reviews.reject"); Material.foreground: AppColors.destructive; onClicked: { const id = tile.r.id; ctl.moderate(id, "rejected") } }
                            Button { highlighted: true; enabled: !ctl.busy; text: qsTr("auto.approve"); Material.accent: AppTheme.readable(AppColors.success, "white"); onClicked: { const id = tile.r.id; ctl.moderate(id, "approved") } }
                        }
                        Item { Layout.preferredWidth: 180; visible: !(ctl.canManage && tile.r.status === "pending") }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
