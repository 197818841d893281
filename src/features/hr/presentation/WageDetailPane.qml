import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One worker of the wage balances: the name, number, pay type and rate, the pay button
// for those who may pay, and the worker's ledger from the local mirror with its balance.
// Which local employee the ledger belongs to is resolved by the screen's controller (a
// resolution that finishes after the pane moved on is dropped there); the pane shows a
// progress indicator until it is known.
ColumnLayout {
    id: root
    property var worker: ({})          // the worker's balance row
    property bool canPay: false
    property bool resolving: true      // the worker's local employee id is not known yet
    property var ledger: []
    property real ledgerBalance: 0
    signal payRequested()
    spacing: 0

    function signedColor(v) { return HrPayText.inAdvance(v) ? AppColors.destructive : AppColors.success }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 84
        color: AppColors.card
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
        RowLayout {
            anchors.fill: parent
            anchors.margins: 20
            ColumnLayout {
                Layout.fillWidth: true
                Text { textFormat: Text.PlainText; Layout.fillWidth: true; elide: Text.ElideRight; text: root.worker.name || ""; font.pixelSize: AppTheme.titleLargeSize; font.bold: true; color: AppColors.foreground }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: (root.worker.employeeNumber || "") + " \u00B7 " + HrPayText.payTypeLabel(root.worker.payType || "") + " \u00B7 "
                          + Fmt.money(root.worker.payRate || 0) + HrPayText.payRateUnit(root.worker.payType || "")
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
            }
            IconTextButton {
                objectName: "payButton"
                visible: root.canPay
                highlighted: true
                iconName: "payments"
                text: qsTr("ui_hr.wage_ledger.pay")
                onClicked: root.payRequested()
            }
        }
    }
    BusyIndicator { Layout.alignment: Qt.AlignHCenter; Layout.topMargin: 40; visible: root.resolving; running: visible }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 20
        visible: !root.resolving
        spacing: 12
        AppCard {
            Layout.fillWidth: true
            ColumnLayout {
                width: parent.width
                Text { textFormat: Text.PlainText; text: HrPayText.signedMoney(root.ledgerBalance) + StatusLabel.redraw; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: root.signedColor(root.ledgerBalance) }
                Text { textFormat: Text.PlainText; text: !HrPayText.inAdvance(root.ledgerBalance) ? qsTr("auto.employee_will_receive") : qsTr("auto.employee_owes_advance"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
            }
        }
        EmptyState { Layout.fillWidth: true; visible: root.ledger.length === 0; icon: "receipt_long"; message: qsTr("ui_hr.wage_ledger.empty") }
        ListView {
            id: ledgerList
            objectName: "ledgerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            visible: root.ledger.length > 0
            model: root.ledger
            delegate: Item {
                id: entry
                required property var modelData
                readonly property bool earning: modelData.type === "earning"
                width: ledgerList.width
                height: 56
                RowLayout {
                    anchors.fill: parent
                    spacing: 12
                    Rectangle {
                        implicitWidth: 36; implicitHeight: 36; radius: 8
                        color: Qt.alpha(entry.earning ? AppColors.success : AppColors.destructive, 0.12)
                        MaterialIcon { anchors.centerIn: parent; name: entry.earning ? "south_west" : "north_east"; size: 18; color: entry.earning ? AppColors.success : AppColors.destructive }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            font.pixelSize: AppTheme.bodySize
                            font.weight: Font.DemiBold
                            color: AppColors.foreground
                            text: entry.earning
                                  ? ((entry.modelData.units || 0) > 0
                                     ? I18n.fill(qsTr("auto.earning_with_units"), { qty: Fmt.qty(entry.modelData.units), unit: root.worker.payType === "hourly" ? qsTr("auto.unit_hour") : qsTr("auto.unit_day") })
                                     : qsTr("auto.earning"))
                                  : (entry.modelData.advancePortion > 0
                                     ? I18n.fill(qsTr("ui_hr.wage_ledger.withdrawal_advance"), { amount: Fmt.money(entry.modelData.advancePortion) })
                                     : qsTr("ui_hr.wage_ledger.withdrawal"))
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                            // Drawn again on a switch of language, as the figures beside it.
                            text: Fmt.date(entry.modelData.entryDate) + (!entry.earning && entry.modelData.paymentMethod ? " \u00B7 " + HrPayText.paymentMethodLabel(entry.modelData.paymentMethod) : "") + StatusLabel.redraw
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: (entry.earning ? "+" : "\u2212") + Fmt.money(entry.modelData.amount) + StatusLabel.redraw
                        font.pixelSize: AppTheme.bodySize
                        font.bold: true
                        color: entry.earning ? AppColors.success : AppColors.destructive
                    }
                }
            }
        }
    }
}
