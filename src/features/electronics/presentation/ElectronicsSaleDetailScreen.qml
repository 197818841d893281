import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One sale with its instalment schedule; an open instalment is collected from here.
Page {
    id: page
    property string saleId: ""
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl
    EleListController { id: ctl; kind: "saleDetail"; filter: page.saleId }
    EleToneMap { id: tones }
    Component { id: collectSheet; EleCollectSheet { } }

    function collect(row) {
        const s = collectSheet.createObject(page, { mode: "sale", targetId: page.saleId, scheduleId: row.id, from: "detail",
                                                    title: row.collectTitle, defaultAmount: row.remaining })
        s.notice.connect((t, k) => snack.show(t, k))
        s.closed.connect(() => s.destroy())
        s.open()
    }

    header: ElePageHeader { title: qsTr("auto.sale_details"); page: page }

    SkeletonList { anchors.fill: parent; anchors.margins: 24; visible: ctl.loading; rowCount: 6 }
    ErrorRetry { anchors.centerIn: parent; visible: !ctl.loading && ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.refresh() }
    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 24
        visible: ctl.hasValue
        clip: true
        spacing: 8
        model: ctl.rows
        ScrollBar.vertical: DesktopScrollBar {}
        header: Column {
            width: list.width
            spacing: 12
            bottomPadding: 8
            Rectangle {
                width: parent.width
                height: headerCol.implicitHeight + 32
                radius: 14
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppColors.inkNavy }
                    GradientStop { position: 1; color: AppColors.primary }
                }
                Column {
                    id: headerCol
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    Text { textFormat: Text.PlainText; width: parent.width; text: ctl.summary.line1 || ""; color: "white"; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; width: parent.width; text: ctl.summary.line2 || ""; color: "white"; font.pixelSize: AppTheme.bodySize; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; width: parent.width; text: ctl.summary.line3 || ""; color: "white"; font.pixelSize: AppTheme.bodySize; wrapMode: Text.WordWrap }
                }
            }
            Text { text: qsTr("auto.installment_list"); font.bold: true; font.pixelSize: AppTheme.subtitleSize; color: AppColors.foreground }
        }
        delegate: AppCard {
            id: row
            required property var modelData
            width: list.width
            padding: 10
            implicitHeight: rowBody.implicitHeight + 20
            RowLayout {
                id: rowBody
                anchors.fill: parent
                spacing: 12
                Rectangle {
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 34
                    radius: 17
                    color: row.modelData.tone.length > 0 ? Qt.alpha(tones.color(row.modelData.tone), 0.15) : AppColors.secondary
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: Fmt.localiseDigits(row.modelData.number); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: row.modelData.title; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; visible: row.modelData.subtitle.length > 0; text: row.modelData.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                }
                Text { visible: row.modelData.paid; text: qsTr("auto.paid_off"); color: AppColors.success; font.bold: true; font.pixelSize: AppTheme.bodySize }
                Button {
                    visible: !row.modelData.paid && ctl.canCollect
                    flat: true
                    text: row.modelData.collectText
                    onClicked: page.collect(row.modelData)
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
