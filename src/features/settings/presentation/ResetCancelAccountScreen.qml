import QtQuick
import Brovan

// The settings hub names the business-data reset by this type.
BusinessDataResetScreen { }
