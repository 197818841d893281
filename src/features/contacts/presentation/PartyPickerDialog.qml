import QtQuick
import QtQuick.Controls
import Brovan

// pickParty: the party chooser in the standard dialog, 70 % of the window high.
// `picked(party)` gives the chosen row; Escape or a click outside closes it without one.
// "Add" opens the contact form on the page stack given in `stack`: the chooser is a modal
// overlay above every page, so it closes while the form is open (the form would sit
// behind its dimmed cover) and opens again when the form is gone, with an empty search
// and the new party listed, not chosen. Without a stack there is no add button.
AppDialog {
    id: dialog
    property string partyType: "customer"
    property var stack: null
    // The form opened from here, while it is on the stack.
    property var addForm: null
    signal picked(var party)
    onAboutToShow: picker.reset()
    contentItem: PartyPicker {
        id: picker
        partyType: dialog.partyType
        canAdd: !!dialog.stack
        implicitHeight: (dialog.parent ? dialog.parent.height : 800) * 0.7
        onPicked: (party) => { dialog.picked(party); dialog.closeWith(party) }
        onAddRequested: {
            if (!dialog.stack)
                return
            dialog.close()
            const form = dialog.stack.push(Qt.resolvedUrl("AddContactScreen.qml"), { initialType: dialog.partyType })
            if (!form) {
                dialog.open()
                return
            }
            dialog.addForm = form
            form.StackView.removed.connect(() => {
                dialog.addForm = null
                dialog.open()
            })
        }
    }
}
