import QtQuick
import Brovan

// What the business owes its suppliers, by age.
AgingReport {
    reportTitle: qsTr("auto.payables_who_you_owe")
    side: "ap"
    partyLabel: qsTr("auto.supplier")
}
