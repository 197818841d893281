import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A bike sold to one customer, for cash or on instalments; for instalments the plan is
// previewed live, as saving will store it.
Page {
    id: page
    objectName: "createBikeSale"
    background: Rectangle { color: AppColors.canvas }

    property var customer: null
    property string paymentType: "installment"
    property int months: 12
    readonly property var plan: ctl.plan(paymentType, priceField.text, downField.text, months, rateField.text)
    readonly property bool hasPlan: plan && plan.totalPayable !== undefined

    CreateBikeSaleController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        // The pick is a local id of the file left: the sale goes to nobody until a
        // customer of the file now open is picked.
        onCustomersReleased: page.customer = null
        onSaved: {
            Snacks.show(qsTr("auto.sale_completed"), "success")
            if (page.StackView.view)
                page.StackView.view.pop()
        }
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.new_bike_sale"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        }
    }

    component Heading: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        font.pixelSize: AppTheme.subtitleSize
        font.bold: true
        color: AppColors.primary
    }
    component Field: ColumnLayout {
        id: fieldBox
        property alias text: input.text
        property alias placeholderText: input.placeholderText
        property alias inputMethodHints: input.inputMethodHints
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        // The label stays above the field once it holds a value.
        Text { textFormat: Text.PlainText; text: input.placeholderText; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight; Layout.fillWidth: true }
        TextField {
            id: input
            objectName: fieldBox.objectName + "Input"
            Layout.fillWidth: true
            maximumLength: 120
            font.pixelSize: AppTheme.fieldSize
        }
    }
    component PlanRow: RowLayout {
        property string label: ""
        property real amount: 0
        property bool strong: false
        Layout.fillWidth: true
        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: parent.label; font.pixelSize: AppTheme.bodySize; font.bold: parent.strong; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; text: Fmt.money(parent.amount); font.pixelSize: AppTheme.bodySize; font.bold: parent.strong; color: AppColors.foreground }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: card.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            y: 24
            maxWidth: 760
            AppCard {
                id: card
                width: parent.width
                padding: 20
                implicitHeight: form.implicitHeight + 40
                ColumnLayout {
                    id: form
                    anchors.fill: parent
                    spacing: 12

                    Heading { text: qsTr("auto.customer_and_bike") }
                    ProgressBar { Layout.fillWidth: true; visible: ctl.customersLoading; indeterminate: true }
                    ElidedComboBox {
                        id: customerBox
                        objectName: "customerBox"
                        Layout.fillWidth: true
                        visible: !ctl.customersLoading
                        model: ctl.customers
                        textRole: "name"
                        // The box names the customer the sale goes to and nobody else: the
                        // box itself moves to the first row when the list arrives, which
                        // is no choice.
                        displayText: page.customer ? page.customer.name : qsTr("auto.customer")
                        currentIndex: -1
                        font.pixelSize: AppTheme.fieldSize
                        onActivated: (i) => page.customer = ctl.customers[i]
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Field { id: bikeField; objectName: "bikeName"; Layout.preferredWidth: 2; placeholderText: qsTr("auto.bike_name_model") }
                        Field { id: colourField; placeholderText: qsTr("auto.color_optional") }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Field { id: engineField; placeholderText: qsTr("auto.engine_number") }
                        Field { id: chassisField; placeholderText: qsTr("auto.chassis_number") }
                    }

                    Heading { text: qsTr("auto.price_and_payment") }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        Field { id: priceField; objectName: "price"; placeholderText: qsTr("auto.bike_price"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(priceField) }
                        ComboBox {
                            id: typeBox
                            Layout.alignment: Qt.AlignBottom
                            objectName: "paymentType"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            font.pixelSize: AppTheme.fieldSize
                            textRole: "label"
                            valueRole: "value"
                            model: [{ label: qsTr("auto.installment"), value: "installment" }, { label: qsTr("auto.cash_1"), value: "cash" }]
                            onActivated: page.paymentType = currentValue
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        visible: page.paymentType === "installment"
                        Field { id: downField; objectName: "downPayment"; placeholderText: qsTr("auto.down_payment"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(downField) }
                        ComboBox {
                            id: monthsBox
                            objectName: "months"
                            Layout.alignment: Qt.AlignBottom
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            font.pixelSize: AppTheme.fieldSize
                            model: [6, 12, 18, 24, 36]
                            currentIndex: 1
                            displayText: I18n.fill(qsTr("ui_showroom.months_count"), { count: Fmt.count(currentValue) })
                            delegate: ItemDelegate {
                                required property var modelData
                                width: monthsBox.width
                                text: I18n.fill(qsTr("ui_showroom.months_count"), { count: Fmt.count(modelData) })
                                font.pixelSize: AppTheme.fieldSize
                            }
                            onActivated: page.months = currentValue
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.duration_months")
                        }
                        Field { id: rateField; objectName: "rate"; text: Fmt.localiseDigits("1.5"); placeholderText: qsTr("auto.monthly_interest_percent"); inputMethodHints: Qt.ImhFormattedNumbersOnly; onTextChanged: Fmt.showTypedDigits(rateField) }
                    }

                    Rectangle {
                        objectName: "emiPreview"
                        Layout.fillWidth: true
                        visible: page.paymentType === "installment" && page.hasPlan
                        implicitHeight: preview.implicitHeight + 28
                        radius: 12
                        color: Qt.alpha(AppColors.primary, 0.08)
                        border.color: Qt.alpha(AppColors.primary, 0.3)
                        ColumnLayout {
                            id: preview
                            anchors.fill: parent
                            anchors.margins: 14
                            spacing: 6
                            PlanRow { label: qsTr("auto.principal_amount"); amount: page.hasPlan ? page.plan.principal : 0 }
                            PlanRow { label: qsTr("auto.total_interest"); amount: page.hasPlan ? page.plan.totalInterest : 0 }
                            PlanRow { label: qsTr("auto.total_payable"); amount: page.hasPlan ? page.plan.totalPayable : 0; strong: true }
                            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                            RowLayout {
                                Layout.fillWidth: true
                                Text { Layout.fillWidth: true; text: qsTr("auto.monthly_installment_emi"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.primary }
                                Text { textFormat: Text.PlainText; objectName: "emiAmount"; text: Fmt.money(page.hasPlan ? page.plan.monthlyInstalment : 0); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.primary }
                            }
                        }
                    }

                    Text {
                        textFormat: Text.PlainText
                        objectName: "saveBlocked"
                        Layout.alignment: Qt.AlignRight
                        visible: text.length > 0 && !ctl.busy
                        text: !ctl.canCreate ? qsTr("ui_showroom.no_right_to_sell")
                              : page.customer === null ? qsTr("ui_showroom.pick_customer_first") : ""
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.captionSize
                    }
                    Button {
                        objectName: "saveSale"
                        Layout.alignment: Qt.AlignRight
                        Layout.preferredWidth: 240
                        Layout.preferredHeight: 48
                        highlighted: true
                        enabled: !ctl.busy && page.customer !== null && ctl.canCreate
                        text: ctl.busy ? "" : qsTr("auto.complete_the_sale")
                        BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; visible: ctl.busy; running: visible }
                        onClicked: ctl.submit(page.customer.id, bikeField.text, engineField.text, chassisField.text, colourField.text,
                                              priceField.text, page.paymentType, downField.text, page.months, rateField.text)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
