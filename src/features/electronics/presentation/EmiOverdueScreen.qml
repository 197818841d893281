import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The EMI instalments past their date; a tap records a payment against the instalment.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl
    EleListController { id: ctl; kind: "emiOverdue" }
    Component { id: collectSheet; EleCollectSheet { } }

    function collect(row) {
        if (!ctl.canPayEmi)
            return
        const s = collectSheet.createObject(page, { mode: "emi", targetId: row.targetId, scheduleId: row.id, from: "overdue",
                                                    title: row.collectTitle, defaultAmount: row.remaining })
        s.notice.connect((t, k) => snack.show(t, k))
        s.closed.connect(() => s.destroy())
        s.open()
    }

    header: ElePageHeader { title: qsTr("auto.overdue_installments"); page: page; refresh: () => ctl.refresh() }

    Item {
        anchors.fill: parent
        anchors.margins: 24
        SkeletonList { width: parent.width; visible: ctl.loading; rowCount: 8 }
        ErrorRetry { anchors.centerIn: parent; visible: !ctl.loading && ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.refresh() }
        EmptyState { anchors.centerIn: parent; visible: ctl.hasValue && ctl.count === 0; icon: "event_available"; message: qsTr("auto.no_overdue_installments") }
        ListView {
            id: list
            anchors.fill: parent
            visible: ctl.hasValue && ctl.count > 0
            clip: true
            spacing: 8
            model: ctl.rows
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: EleMoneyTile {
                required property var modelData
                width: Math.min(list.width, 1400)
                title: modelData.title
                subtitle: modelData.subtitle
                amountText: modelData.amountText
                hasPhone: modelData.hasPhone
                tappable: ctl.canPayEmi
                onCall: ctl.call(modelData.phone)
                onTapped: page.collect(modelData)
            }
        }
    }
    SnackBarHost { id: snack }
}
