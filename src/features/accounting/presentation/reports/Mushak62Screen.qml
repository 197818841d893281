import QtQuick
import Brovan

// The sales book (Mushak 6.2).
MushakRegisterReport { purchase: false }
