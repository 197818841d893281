import QtQuick
import Brovan

// A new quotation, written on this device and queued for the server.
DocumentFormPage {
    ctl: QuotationFormController {}
    quotation: true
}
