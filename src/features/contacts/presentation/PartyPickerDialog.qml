import QtQuick
import QtQuick.Controls
import Brovan

// pickParty: the party chooser in the standard dialog, 70 % of the window high.
// `picked(party)` gives the chosen row; Escape or a click outside closes it without one.
// "Add" opens the contact form on the stack given in `stack`; back from it, the search
// is empty and the new party is listed, not chosen.
AppDialog {
    id: dialog
    property string partyType: "customer"
    property var stack: null
    signal picked(var party)
    onAboutToShow: picker.reset()
    contentItem: PartyPicker {
        id: picker
        partyType: dialog.partyType
        implicitHeight: (dialog.parent ? dialog.parent.height : 800) * 0.7
        onPicked: (party) => { dialog.picked(party); dialog.closeWith(party) }
        onAddRequested: {
            if (!dialog.stack)
                return
            const form = dialog.stack.push(Qt.resolvedUrl("AddContactScreen.qml"), { initialType: dialog.partyType })
            if (form)
                form.StackView.removed.connect(() => { if (dialog.opened) picker.reset() })
        }
    }
}
