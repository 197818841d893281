import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The warranty desk: a unit looked up by serial number or IMEI, whether it is still in
// warranty, its sale and customer, and the sold units whose warranty ends within the
// next 30, 60 or 90 days.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    EleLookupController { id: lookup }
    EleListController { id: expiring; kind: "warranty"; filter: "60" }
    EleToneMap { id: tones }
    Component { id: scannerPage; BarcodeCameraScreen { } }
    Component { id: jobSheet; ServiceJobSheet { } }

    function find(text) { field.focus = false; lookup.find(text) }
    function scan() {
        if (!page.StackView.view)
            return
        const s = page.StackView.view.push(scannerPage)
        s.codeEntered.connect((code) => { page.StackView.view.pop(); field.text = code; page.find(code) })
        s.cancelled.connect(() => page.StackView.view.pop())
    }
    function openSale(id) {
        if (id && page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl("ElectronicsSaleDetailScreen.qml"), { saleId: id })
    }

    header: ElePageHeader { title: qsTr("ui_electronics_serials.warranty_title"); page: page; refresh: () => expiring.refresh() }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 14
                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    padding: 16
                    implicitHeight: card.implicitHeight + 32
                    ColumnLayout {
                        id: card
                        anchors.fill: parent
                        spacing: 10
                        Text { text: qsTr("ui_electronics_serials.lookup_title"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                        RowLayout {
                            Layout.fillWidth: true
                            TextField {
                                id: field
                                objectName: "lookupField"
                                Layout.fillWidth: true
                                maximumLength: TextLimits.search
                                font.pixelSize: AppTheme.fieldSize
                                placeholderText: qsTr("ui_electronics_serials.search_hint")
                                onAccepted: page.find(text)
                            }
                            ToolButton { enabled: !lookup.busy; contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.scan"); onClicked: page.scan() }
                            ToolButton { enabled: !lookup.busy; contentItem: MaterialIcon { name: "search"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.find"); onClicked: page.find(field.text) }
                        }
                        ProgressBar { Layout.fillWidth: true; visible: lookup.busy; indeterminate: true }
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: lookup.errorText.length > 0; text: lookup.errorText; color: AppColors.destructive; wrapMode: Text.WordWrap; font.pixelSize: AppTheme.bodySize }
                        Text {
                            visible: !lookup.busy && lookup.errorText.length === 0 && lookup.searched && !lookup.found
                            text: qsTr("ui_electronics_serials.not_found")
                            color: AppColors.mutedForeground
                            font.pixelSize: AppTheme.bodySize
                        }
                        Rectangle {
                            id: resultCard
                            objectName: "lookupResult"
                            readonly property var r: lookup.result
                            readonly property color stateColor: r.state === "in" ? AppColors.success : r.state === "ended" ? AppColors.destructive : AppColors.mutedForeground
                            visible: !lookup.busy && lookup.errorText.length === 0 && lookup.found
                            Layout.fillWidth: true
                            implicitHeight: resultBody.implicitHeight + 24
                            radius: 10
                            color: Qt.alpha(stateColor, 0.08)
                            border.color: Qt.alpha(stateColor, 0.4)
                            ColumnLayout {
                                id: resultBody
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 6
                                RowLayout {
                                    spacing: 8
                                    MaterialIcon { name: resultCard.r.state === "in" ? "verified_user" : "gpp_maybe"; size: 22; color: resultCard.stateColor }
                                    Text { textFormat: Text.PlainText; text: resultCard.r.headline || ""; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: resultCard.stateColor }
                                    ElePill { visible: (resultCard.r.badgeLabel || "").length > 0; label: resultCard.r.badgeLabel || ""; tone: resultCard.r.badgeTone || "muted" }
                                }
                                LayoutRepeater {
                                    model: resultCard.r.lines || []
                                    delegate: RowLayout {
                                        required property var modelData
                                        spacing: 8
                                        Text { textFormat: Text.PlainText; Layout.preferredWidth: 96; text: modelData.label; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize; elide: Text.ElideRight }
                                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.value; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize; wrapMode: Text.WordWrap }
                                    }
                                }
                                RowLayout {
                                    spacing: 8
                                    Button {
                                        visible: (resultCard.r.saleId || "").length > 0
                                        flat: true
                                        text: qsTr("ui_electronics_serials.view_sale")
                                        onClicked: page.openSale(resultCard.r.saleId)
                                    }
                                    Button {
                                        objectName: "newJobFromLookup"
                                        visible: expiring.canManageJobs
                                        flat: true
                                        text: qsTr("ui_electronics_serials.new_service_job")
                                        onClicked: {
                                            const s = jobSheet.createObject(page)
                                            s.prefill(lookup)
                                            s.notice.connect((t, k) => snack.show(t, k))
                                            s.closed.connect(() => s.destroy())
                                            s.open()
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
                Text { Layout.leftMargin: 24; text: qsTr("ui_electronics_serials.expiring_title"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                EleChips {
                    Layout.leftMargin: 24
                    Layout.fillWidth: true
                    current: expiring.filter
                    options: [30, 60, 90].map((d) => ({ label: I18n.fill(qsTr("ui_electronics_serials.days_n"), { days: Fmt.localiseDigits(String(d)) }), value: String(d) }))
                    onChosen: (v) => expiring.filter = v
                }
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: expiring.loading; running: visible }
                Text {
                    textFormat: Text.PlainText
                    Layout.alignment: Qt.AlignHCenter
                    visible: !expiring.loading && (expiring.loadError.length > 0 || (expiring.hasValue && expiring.count === 0))
                    text: expiring.loadError.length > 0 ? expiring.loadError
                        : I18n.fill(qsTr("ui_electronics_serials.no_expiring"), { days: Fmt.localiseDigits(expiring.filter) })
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
                LayoutRepeater {
                    model: expiring.rows
                    delegate: AppCard {
                        id: tile
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        tappable: modelData.saleId.length > 0
                        onTapped: page.openSale(modelData.saleId)
                        implicitHeight: tileRow.implicitHeight + 24
                        RowLayout {
                            id: tileRow
                            anchors.fill: parent
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 3
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.title; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; text: tile.modelData.subline; font.family: "monospace"; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground }
                                RowLayout {
                                    spacing: 8
                                    Text { textFormat: Text.PlainText; text: tile.modelData.untilText; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    ElePill { label: tile.modelData.badgeLabel; tone: tile.modelData.badgeTone }
                                }
                            }
                            ToolButton {
                                visible: tile.modelData.phone.length > 0
                                contentItem: MaterialIcon { name: "call"; size: 20; color: AppColors.success }
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_electronics.call")
                                onClicked: expiring.call(tile.modelData.phone)
                            }
                        }
                    }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
