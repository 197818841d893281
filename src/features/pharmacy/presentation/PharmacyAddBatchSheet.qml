import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A new pharmacy batch: the product, batch number, expiry, quantity, MRP and cost.
DesktopSheet {
    id: sheet
    objectName: "addBatchSheet"
    readonly property alias canManage: bctl.canManage
    property var product: null
    property date expiry: bctl.defaultExpiry()
    preferredWidth: 520

    function openFresh() {
        product = null
        productBox.currentIndex = -1
        batchField.text = ""
        qtyField.text = ""
        mrpField.text = ""
        costField.text = ""
        expiry = bctl.defaultExpiry()
        open()
    }
    function dayText(d) { return Fmt.date(d) }

    AddPharmacyBatchController {
        id: bctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onSaved: sheet.close()
        onChoiceDropped: {
            sheet.product = null
            productBox.currentIndex = -1
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Text { text: qsTr("auto.add_new_batch"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
        ProgressBar { Layout.fillWidth: true; visible: bctl.productsLoading; indeterminate: true }
        ElidedComboBox {
            id: productBox
            objectName: "productBox"
            Layout.fillWidth: true
            visible: !bctl.productsLoading
            model: bctl.products
            textRole: "name"
            currentIndex: -1
            displayText: currentIndex < 0 ? qsTr("auto.medicine_product") : currentText
            font.pixelSize: AppTheme.fieldSize
            onActivated: (i) => {
                bctl.choose()
                sheet.product = bctl.products[i]
                if (mrpField.text.length === 0)
                    mrpField.text = Math.round(sheet.product.salePrice).toFixed(0)
            }
        }
        TextField { maximumLength: 120; id: batchField; objectName: "batchNumber"; Layout.fillWidth: true; placeholderText: qsTr("auto.batch_number"); font.pixelSize: AppTheme.fieldSize }
        TextField {
        maximumLength: 120
            objectName: "expiryField"
            Layout.fillWidth: true
            readOnly: true
            placeholderText: qsTr("auto.expiry_date")
            text: sheet.dayText(sheet.expiry)
            font.pixelSize: AppTheme.fieldSize
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: { picker.selectedDate = sheet.expiry; picker.open() }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            TextField { maximumLength: 120; id: qtyField; objectName: "quantity"; Layout.fillWidth: true; placeholderText: qsTr("auto.quantity"); inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; onTextChanged: Fmt.showTypedDigits(qtyField) }
            TextField { maximumLength: 120; id: mrpField; objectName: "mrp"; Layout.fillWidth: true; placeholderText: qsTr("auto.mrp"); inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; onTextChanged: Fmt.showTypedDigits(mrpField) }
        }
        TextField { maximumLength: 120; id: costField; Layout.fillWidth: true; placeholderText: qsTr("auto.cost_price_optional"); inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; onTextChanged: Fmt.showTypedDigits(costField) }
        Button {
            objectName: "addBatch"
            Layout.fillWidth: true
            Layout.preferredHeight: 46
            highlighted: true
            enabled: sheet.product !== null && !bctl.busy && bctl.canManage
            text: bctl.busy ? "" : qsTr("auto.add_batch")
            BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; visible: bctl.busy; running: visible }
            onClicked: bctl.submit(sheet.product.id, batchField.text, sheet.expiry, qtyField.text, mrpField.text, costField.text)
        }
    }

    DatePickerDialog {
        id: picker
        minimumDate: Fmt.today()
        maximumDate: new Date(2040, 0, 1)
        onPicked: (value) => sheet.expiry = value
    }
}
