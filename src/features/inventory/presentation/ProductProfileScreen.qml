import QtQuick
import Brovan

// The product page as the stock report and the global search open it: the same page
// without the duplicate button.
DesktopProductViewScreen {
    showDuplicate: false
}
