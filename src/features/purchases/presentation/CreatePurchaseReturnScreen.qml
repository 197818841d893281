import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A return of goods (debit note) against a goods received note the server knows, opened
// by the goods-received-note list with the note's server id. The note is looked up on
// the server at once; the page closes itself when the server has taken the return.
Page {
    id: page
    property string grnId: ""
    readonly property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    PurchaseReturnController {
        id: ctl
        grnId: page.grnId
        // Window-wide: the success notice outlives the page, which closes at once.
        onNotice: (text, kind) => Snacks.show(text, kind)
        onCompleted: page.close()
    }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    Component.onCompleted: Qt.callLater(ctl.load)

    // The way back to the list it was opened over, also while the note loads or when
    // the lookup failed.
    header: Rectangle {
        color: AppColors.canvas
        implicitHeight: back.implicitHeight + 12
        ItemDelegate {
            id: back
            objectName: "backButton"
            x: 8
            y: 6
            padding: 4
            onClicked: page.close()
            contentItem: RowLayout {
                spacing: 6
                MaterialIcon { name: "arrow_back"; size: 18; color: AppColors.foreground }
                Text {
                    text: qsTr("auto.purchase_return_debit_note")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
            }
        }
    }

    component Card: Rectangle {
        default property alias content: inner.data
        property real padding: 16
        color: AppColors.background
        border.color: AppColors.border
        border.width: 1
        radius: AppRadius.surfaceR
        implicitHeight: inner.implicitHeight + padding * 2
        ColumnLayout {
            id: inner
            x: parent.padding
            y: parent.padding
            width: parent.width - parent.padding * 2
            spacing: 8
        }
    }

    BusyIndicator {
        objectName: "lookupBusy"
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        visible: !ctl.loading && ctl.errorText.length > 0
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "lookupError"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: ctl.errorText
            font.pixelSize: AppTheme.bodySize
            color: AppColors.destructive
        }
        Button {
            objectName: "retryLookup"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: qsTr("auto.retry")
            onClicked: ctl.load()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading && ctl.hasGrn
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: content
                width: parent.width
                y: 20
                spacing: 14

                Card {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Text {
                        objectName: "grnHeadline"
                        textFormat: Text.StyledText
                        text: "GRN: <b>" + ctl.grnNumber.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b>"
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                }
                Text {
                    Layout.leftMargin: 16
                    text: qsTr("auto.returnable_items")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                LayoutRepeater {
                    model: ctl.items
                    Card {
                        id: itemCard
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        padding: 12
                        RowLayout {
                            Layout.fillWidth: true
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: itemCard.modelData.description
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    elide: Text.ElideRight
                                    color: AppColors.foreground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: itemCard.modelData.receivedLine
                                    font.pixelSize: AppTheme.captionSize
                                    elide: Text.ElideRight
                                    color: AppColors.mutedForeground
                                }
                            }
                            ToolButton {
                                objectName: "decrease_" + itemCard.index
                                enabled: itemCard.modelData.canDecrease
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_purchases.decrease_qty")
                                contentItem: MaterialIcon { name: "remove_circle_outline"; size: 22; color: parent.enabled ? AppColors.destructive : AppColors.border }
                                onClicked: ctl.decrease(itemCard.index)
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "returnQty_" + itemCard.index
                                Layout.minimumWidth: 36
                                horizontalAlignment: Text.AlignHCenter
                                text: itemCard.modelData.quantity
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                                color: AppColors.foreground
                            }
                            ToolButton {
                                objectName: "increase_" + itemCard.index
                                enabled: itemCard.modelData.canIncrease
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("ui_purchases.increase_qty")
                                contentItem: MaterialIcon { name: "add_circle_outline"; size: 22; color: parent.enabled ? AppColors.primary : AppColors.border }
                                onClicked: ctl.increase(itemCard.index)
                            }
                        }
                    }
                }
                Card {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    TextField {
                        maximumLength: TextLimits.note
                        objectName: "noteField"
                        Layout.fillWidth: true
                        font.pixelSize: AppTheme.fieldSize
                        placeholderText: qsTr("auto.note_optional")
                        text: ctl.note
                        onTextEdited: ctl.note = text
                    }
                }
                Button {
                    objectName: "submitReturn"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    highlighted: true
                    Material.accent: AppColors.destructive
                    enabled: ctl.canSubmit
                    text: ctl.busy ? "" : ctl.submitLabel
                    onClicked: ctl.submit()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        visible: ctl.busy
                        running: visible
                    }
                }
            }
        }
    }
}
