import Brovan

// The statutory deposits screen as the menu and the HR hub open it, without arguments:
// the desktop layout and nothing else.
DesktopStatutoryScreen {
    objectName: "statutoryScreen"
}
