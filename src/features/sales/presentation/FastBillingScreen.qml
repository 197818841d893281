import QtQuick
import Brovan

// The menu's "pos": the counter, always in its desktop layout.
DesktopFastBillingScreen { }
