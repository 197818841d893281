import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The shop's sales on instalments and for cash, by status; a tile opens the sale.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    EleListController { id: ctl; kind: "sales"; filter: "active" }
    EleToneMap { id: tones }

    header: ElePageHeader { title: qsTr("auto.sales_and_installment"); page: page; refresh: () => ctl.refresh() }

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
            EmptyState { anchors.centerIn: parent; visible: ctl.hasValue && ctl.count === 0; icon: "receipt_long"; message: qsTr("auto.no_sales_found") }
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
                    onTapped: if (page.StackView.view) page.StackView.view.push(Qt.resolvedUrl("ElectronicsSaleDetailScreen.qml"), { saleId: modelData.id })
                }
            }
        }
    }
}
