import Brovan

// The wage balances screen as the menu and the HR hub open it, without arguments: the
// desktop layout and nothing else.
DesktopWageBalanceScreen {
    objectName: "wageBalanceScreen"
}
