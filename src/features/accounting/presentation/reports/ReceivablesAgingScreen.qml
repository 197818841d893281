import QtQuick
import Brovan

// What customers owe, by age.
AgingReport {
    reportTitle: qsTr("auto.receivables_who_owes_you")
    side: "ar"
    partyLabel: qsTr("auto.customer")
}
