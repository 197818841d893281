import QtQuick
import Brovan

// A money box of a samity form: the taka sign in front, digits and one point.
SamityTextField {
    prefix: "৳ "
    maximumLength: TextLimits.number
    inputMethodHints: Qt.ImhFormattedNumbersOnly
}
