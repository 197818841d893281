import QtQuick
import Brovan

// The purchase book (Mushak 6.1).
MushakRegisterReport { purchase: true }
