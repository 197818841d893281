import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The tidy-up of the customers' area names: each group of near-equal names with how many
// customers use each form, merged into one, made a named area, or set aside as different
// places for this visit.
Page {
    id: page
    property string partyType: "customer"
    background: Rectangle { color: AppColors.canvas }

    AreaMergeController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: body
            width: Math.min(1100, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12
            Text { text: qsTr("auto.tidy_area_names"); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
            SkeletonList { visible: ctl.loading; Layout.fillWidth: true }
            ErrorRetry {
                visible: !ctl.loading && ctl.loadError.length > 0
                Layout.fillWidth: true
                detail: ctl.loadError
                onRetry: ctl.retry()
            }
            EmptyState {
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.clusters.length === 0
                Layout.fillWidth: true
                icon: "check_circle"
                message: qsTr("auto.area_names_all_tidy")
            }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                visible: ctl.clusters.length > 0
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                color: AppColors.mutedForeground
                text: I18n.fill(qsTr("auto.area_merge_intro"), { count: Fmt.count(ctl.clusters.length) })
            }
            LayoutRepeater {
                model: ctl.clusters
                delegate: AppCard {
                    id: card
                    required property var modelData
                    Layout.fillWidth: true
                    padding: 16
                    implicitHeight: cardBody.implicitHeight + 32
                    ColumnLayout {
                        id: cardBody
                        width: parent.width
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.bodySize
                            text: I18n.fill(qsTr("auto.n_contacts"), { count: Fmt.count(card.modelData.total) })
                            font.bold: true
                            color: AppColors.foreground
                        }
                        LayoutRepeater {
                            model: card.modelData.variants
                            // Each spelling: whether the merge takes it along (the box), the
                            // name to merge into (the radio), the name as written and its count.
                            delegate: RowLayout {
                                id: variantRow
                                required property var modelData
                                readonly property bool isChoice: card.modelData.choice === modelData.name
                                Layout.fillWidth: true
                                spacing: 4
                                CheckBox {
                                    enabled: !ctl.busy && !variantRow.isChoice
                                    checked: variantRow.isChoice || variantRow.modelData.taken
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("auto.area_take_variant")
                                    Accessible.name: qsTr("auto.area_take_variant")
                                    onToggled: ctl.take(card.modelData.key, variantRow.modelData.name, checked)
                                }
                                RadioButton {
                                    enabled: !ctl.busy
                                    checked: variantRow.isChoice
                                    Accessible.name: variantRow.modelData.name
                                    onClicked: ctl.choose(card.modelData.key, variantRow.modelData.name)
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: variantRow.modelData.name
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    color: variantRow.modelData.taken || variantRow.isChoice ? AppColors.foreground : AppColors.mutedForeground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: "\u00B7  " + Fmt.count(variantRow.modelData.count)
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.mutedForeground
                                }
                            }
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            Button { flat: true; enabled: !ctl.busy; text: qsTr("auto.these_are_different"); onClicked: ctl.dismiss(card.modelData.key) }
                            Button {
                                id: mergeButton
                                flat: true
                                enabled: !ctl.busy
                                text: I18n.fill(qsTr("auto.merge_into"), { name: card.modelData.choice })
                                // The name is the user's: drawn as plain text.
                                contentItem: Text {
                                    textFormat: Text.PlainText
                                    text: mergeButton.text
                                    font: mergeButton.font
                                    color: mergeButton.enabled ? mergeButton.Material.foreground : mergeButton.Material.hintTextColor
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                }
                                onClicked: {
                                    const n = ctl.mergeCount(card.modelData.key)
                                    if (n === 0) {
                                        ctl.dismiss(card.modelData.key)
                                        return
                                    }
                                    confirm.ask(qsTr("auto.merge_areas_q"),
                                                I18n.fill(qsTr("auto.merge_areas_body"), { count: Fmt.count(n), name: card.modelData.choice }),
                                                qsTr("auto.confirm"), () => ctl.merge(card.modelData.key))
                                }
                            }
                            Button {
                                flat: true
                                enabled: !ctl.busy
                                text: qsTr("auto.make_area")
                                onClicked: confirm.ask(I18n.fill(qsTr("auto.make_this_an_area_q"), { name: card.modelData.choice }),
                                                       I18n.fill(qsTr("auto.make_this_an_area_body"),
                                                                 { name: card.modelData.choice, count: Fmt.count(ctl.promoteCount(card.modelData.key)) }),
                                                       qsTr("auto.make_area"), () => ctl.promote(card.modelData.key))
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirm
        property string title: ""
        property string body: ""
        property string okText: ""
        property var onYes: null
        function ask(t, b, ok, yes) { title = t; body = b; okText = ok; onYes = yes; open() }
        preferredWidth: 440
        contentItem: ColumnLayout {
            spacing: 12
            Text { textFormat: Text.PlainText; Layout.margins: 20; Layout.bottomMargin: 0; text: confirm.title; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true; Layout.leftMargin: 20; Layout.rightMargin: 20; wrapMode: Text.WordWrap; text: confirm.body; color: AppColors.foreground }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("ui_contacts.cancel"); onClicked: confirm.closeWith(false) }
                Button {
                    flat: true
                    text: confirm.okText
                    onClicked: { const yes = confirm.onYes; confirm.closeWith(true); if (yes) yes() }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
