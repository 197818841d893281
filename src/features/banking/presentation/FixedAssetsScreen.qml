import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The fixed-asset register with its totals: each card runs the month's depreciation
// (once a month; a month already charged shows on the button) and opens its history.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    FixedAssetsController {
        id: ctl
        objectName: "fixedAssetsController"
        onNotice: (text, kind) => snack.show(text, kind)
        onHistoryReady: history.open()
        onSaved: addSheet.close()
    }

    component SummaryFigure: ColumnLayout {
        id: figure
        property string label: ""
        property real amount: 0
        property color tone: AppColors.foreground
        property bool strong: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Text { textFormat: Text.PlainText; text: figure.label; font.pixelSize: figure.strong ? AppTheme.bodyLargeSize : AppTheme.captionSize; font.bold: figure.strong; color: AppColors.mutedForeground }
        Text { textFormat: Text.PlainText; text: Fmt.money(figure.amount); font.pixelSize: figure.strong ? AppTheme.headlineSmallSize : AppTheme.subtitleSize; font.bold: true; color: figure.tone }
    }
    component MiniStat: ColumnLayout {
        id: stat
        property string label: ""
        property string figure: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 1
        Text { textFormat: Text.PlainText; text: stat.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight; Layout.fillWidth: true }
        // A figure is never cut: in a narrow card it shrinks a little to fit.
        Text { textFormat: Text.PlainText; text: stat.figure; font.pixelSize: AppTheme.bodySize; font.bold: true; color: stat.tone; fontSizeMode: Text.HorizontalFit; minimumPixelSize: 9; Layout.fillWidth: true }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width - 48
                x: 24
                y: 20
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.fixed_assets")
                        font.pixelSize: AppTheme.titleLargeSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newAsset"
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_assets")
                        onClicked: addSheet.openFresh()
                    }
                }
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.loading; running: visible }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    visible: ctl.loadError.length > 0
                    text: ctl.loadError
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }
                ColumnLayout {
                    objectName: "noAssets"
                    Layout.fillWidth: true
                    Layout.topMargin: 48
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "business"; size: 64; color: AppColors.mutedForeground }
                    Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.no_fixed_assets"); font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.mutedForeground }
                    Text { Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.add_appliances_furniture_etc"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                }
                Rectangle {
                    objectName: "assetTotals"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    implicitHeight: totals.implicitHeight + 32
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        id: totals
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 16
                        SummaryFigure { label: qsTr("ui_banking.total_cost"); amount: ctl.totalCost; tone: AppColors.primary }
                        SummaryFigure { label: qsTr("ui_banking.accumulated_dep"); amount: ctl.totalDepreciation; tone: AppColors.destructive }
                        SummaryFigure { label: qsTr("ui_banking.current_book_value"); amount: ctl.bookValue; tone: AppColors.success; strong: true }
                    }
                }
                Flow {
                    id: grid
                    objectName: "assetGrid"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    spacing: 12
                    // Columns of at most 420, as many as fit.
                    readonly property int columns: Math.max(1, Math.ceil((width + 12) / (420 + 12)))
                    readonly property real cellWidth: Math.max(200, (width - (columns - 1) * 12) / columns)
                    Repeater {
                        model: ctl.count
                        Rectangle {
                            id: card
                            required property int index
                            readonly property var a: ctl.count >= 0 ? ctl.row(index) : ({})
                            width: grid.cellWidth
                            height: Math.max(grid.cellWidth / 1.75, cardBody.implicitHeight + 28)
                            radius: AppTheme.cardRadius
                            color: AppColors.card
                            border.color: AppColors.border
                            ColumnLayout {
                                id: cardBody
                                anchors.fill: parent
                                anchors.margins: 14
                                spacing: 10
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 10
                                    Rectangle {
                                        implicitWidth: 36
                                        implicitHeight: 36
                                        radius: 8
                                        color: Qt.alpha(AppColors.primary, 0.10)
                                        MaterialIcon { anchors.centerIn: parent; name: "business"; size: 20; color: AppColors.primary }
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 1
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.a.name || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: (card.a.code || "") + " • " + (card.a.category || ""); elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                    }
                                    Rectangle {
                                        objectName: "soldBadge"
                                        visible: !!card.a.disposed
                                        implicitWidth: sold.implicitWidth + 12
                                        implicitHeight: sold.implicitHeight + 6
                                        radius: AppTheme.chipRadius
                                        color: Qt.alpha(AppColors.mutedForeground, 0.12)
                                        Text { id: sold; anchors.centerIn: parent; text: qsTr("auto.sold_out"); font.pixelSize: AppTheme.captionSize; color: AppTheme.readable(AppColors.mutedForeground, Qt.tint(AppColors.card, parent.color)) }
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    MiniStat { label: qsTr("ui_banking.purchase_cost"); figure: Fmt.money(card.a.cost || 0) }
                                    MiniStat { label: qsTr("ui_banking.depreciation"); figure: Fmt.money(card.a.depreciation || 0) }
                                    MiniStat { label: qsTr("ui_banking.book_value"); figure: Fmt.money(card.a.bookValue || 0); tone: AppColors.success }
                                }
                                Item { Layout.fillHeight: true }
                                RowLayout {
                                    Layout.fillWidth: true
                                    visible: !card.a.disposed
                                    spacing: 8
                                    Button {
                                        objectName: "runDepreciation"
                                        Layout.fillWidth: true
                                        flat: true
                                        enabled: !!card.a.canRun && !ctl.busy
                                        font.pixelSize: AppTheme.bodySize
                                        icon.source: ""
                                        text: card.a.chargedThisMonth ? qsTr("fixed_assets.charged_this_month")
                                            : I18n.fill(qsTr("ui_banking.run_depreciation_fmt"), { amount: Fmt.money(card.a.monthly || 0) })
                                        onClicked: ctl.runDepreciation(card.a.id)
                                        background: Rectangle { radius: AppTheme.buttonRadius; color: "transparent"; border.color: AppColors.border }
                                    }
                                    ToolButton {
                                        objectName: "showHistory"
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("ui_banking.depreciation_history")
                                        contentItem: MaterialIcon { name: "history"; size: 20; color: AppColors.primary }
                                        onClicked: ctl.showHistory(card.a.id)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: history
        objectName: "historySheet"
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 440
            spacing: 6
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: I18n.fill(qsTr("ui_banking.asset_dep_history"), { name: ctl.historyName })
                wrapMode: Text.WordWrap
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                visible: ctl.historyRows.length === 0
                text: qsTr("auto.no_depreciation_records")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            LayoutRepeater {
                model: ctl.historyRows
                RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    MaterialIcon { name: "trending_down"; size: 20; color: AppColors.destructive }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text { textFormat: Text.PlainText; text: modelData.period; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                        Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_banking.book_value_after_fmt"), { amount: Fmt.money(modelData.bookValueAfter) }); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                    }
                    Text { textFormat: Text.PlainText; text: "-" + Fmt.money(modelData.amount); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.destructive }
                }
            }
        }
    }

    DesktopSheet {
        id: addSheet
        objectName: "addAssetSheet"
        property string category: "equipment"
        property date purchasedOn: Fmt.today()
        function openFresh() {
            assetName.text = ""
            cost.text = ""
            residual.text = "0"
            life.text = "60"
            category = "equipment"
            purchasedOn = Fmt.today()
            open()
        }
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            implicitWidth: 440
            spacing: 10
            Text { text: qsTr("auto.new_fixed_assets"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            TextField { id: assetName; objectName: "assetName"; Layout.fillWidth: true; maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.asset_name") }
            Text { text: qsTr("ui_banking.type"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            ComboBox {
                objectName: "assetCategory"
                Layout.fillWidth: true
                font.pixelSize: AppTheme.fieldSize
                textRole: "label"
                valueRole: "value"
                model: ctl.categories()
                currentIndex: Math.max(0, indexOfValue(addSheet.category))
                onActivated: addSheet.category = currentValue
            }
            // The figures keep their labels above them: a filled field shows no placeholder.
            GridLayout {
                Layout.fillWidth: true
                columns: 2
                columnSpacing: 12
                rowSpacing: 2
                Text { Layout.fillWidth: true; Layout.preferredWidth: 1; elide: Text.ElideRight; text: qsTr("ui_banking.purchase_cost"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                Text { Layout.fillWidth: true; Layout.preferredWidth: 1; elide: Text.ElideRight; text: qsTr("ui_banking.residual_value"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                TextField {
                    id: cost
                    onTextChanged: Fmt.showTypedDigits(cost)
                    objectName: "assetCost"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    maximumLength: TextLimits.number
                    leftPadding: 30
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("ui_banking.purchase_cost")
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                }
                TextField {
                    id: residual
                    onTextChanged: Fmt.showTypedDigits(residual)
                    objectName: "assetResidual"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    maximumLength: TextLimits.number
                    leftPadding: 30
                    text: Fmt.localiseDigits("0")
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    font.pixelSize: AppTheme.fieldSize
                    placeholderText: qsTr("ui_banking.residual_value")
                    Text { x: 10; anchors.verticalCenter: parent.verticalCenter; text: "৳"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize }
                }
            }
            Text { text: qsTr("ui_banking.useful_life"); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
            TextField { id: life; objectName: "assetLife"; Layout.fillWidth: true; maximumLength: 6; text: Fmt.localiseDigits("60"); inputMethodHints: Qt.ImhDigitsOnly; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_banking.useful_life"); onTextChanged: Fmt.showTypedDigits(life) }
            DocumentDateField {
                objectName: "purchaseDate"
                Layout.fillWidth: true
                label: qsTr("ui_banking.purchase_date")
                date: addSheet.purchasedOn
                text: Fmt.date(addSheet.purchasedOn)
                minimumDate: new Date(2000, 0, 1)
                maximumDate: Fmt.today()
                startOf: (d) => d
                onPicked: (value) => addSheet.purchasedOn = value
            }
            Button {
                objectName: "addAsset"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 48
                highlighted: true
                enabled: !ctl.busy
                text: qsTr("auto.add_1")
                font.bold: true
                onClicked: ctl.createAsset(assetName.text, addSheet.category, cost.text, residual.text, life.text, addSheet.purchasedOn)
            }
        }
    }

    SnackBarHost { id: snack }
}
