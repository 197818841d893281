import QtQuick

// A Repeater inside a Layout whose model changes while the page is up (figures that
// refresh, lists that grow and shrink). Qt 6.4's layouts keep a released delegate among
// their items until their next polish, while the delegate is deleted before that polish
// may come: a resize in between (the window dragged, the shell's menu folding) arranged
// a deleted item and crashed. So each released delegate leaves its layout at once, and
// the layout takes stock of its items then.
Repeater {
    id: repeater
    onItemRemoved: (index, item) => {
        const layout = repeater.parent
        item.parent = null
        if (layout)
            layout.ensurePolished()
    }
}
