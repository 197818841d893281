import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The EMI contracts by status; an active contract takes a payment from its tile.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl
    EleListController { id: ctl; kind: "emiContracts"; filter: "active" }
    Component { id: collectSheet; EleCollectSheet { } }

    function collect(row) {
        if (!row.active || !ctl.canPayEmi)
            return
        const s = collectSheet.createObject(page, { mode: "emi", targetId: row.id, scheduleId: "", from: "contracts",
                                                    refreshFilter: ctl.filter, title: row.collectTitle, defaultAmount: row.remaining })
        s.notice.connect((t, k) => snack.show(t, k))
        s.closed.connect(() => s.destroy())
        s.open()
    }

    header: ElePageHeader { title: qsTr("auto.emi_contracts"); page: page; refresh: () => ctl.refresh() }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        EleChips {
            Layout.fillWidth: true
            current: ctl.filter
            options: [{ label: qsTr("auto.active"), value: "active" }, { label: qsTr("auto.all"), value: "" },
                      { label: qsTr("auto.completed"), value: "completed" }, { label: qsTr("auto.cancelled"), value: "cancelled" }]
            onChosen: (v) => ctl.filter = v
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            SkeletonList { width: parent.width; visible: ctl.loading; rowCount: 8 }
            ErrorRetry { anchors.centerIn: parent; visible: !ctl.loading && ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.refresh() }
            EmptyState { anchors.centerIn: parent; visible: ctl.hasValue && ctl.count === 0; icon: "receipt_long"; message: qsTr("auto.no_contracts_found") }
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
                    amountText: modelData.dueText
                    amountTone: modelData.dueTone
                    note: modelData.collectedText
                    tappable: modelData.active && ctl.canPayEmi
                    onTapped: page.collect(modelData)
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
