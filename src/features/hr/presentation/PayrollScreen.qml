import Brovan

// The payroll screen as the menu and the HR hub open it, without arguments. It has one
// layout, the desktop one, and is that layout itself so the period pane's payslip opens
// on the navigation stack this page stands on.
DesktopPayrollScreen {
    objectName: "payrollScreen"
}
