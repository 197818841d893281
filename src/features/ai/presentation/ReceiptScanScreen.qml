import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A receipt photo read by the server becomes a prefilled expense; the user picks the
// accounts, corrects what is wrong and records it. The recorded expense is offered its
// photo as soon as the push has given it a server id.
Page {
    id: page
    objectName: "receiptScanScreen"
    background: Rectangle { color: AppColors.canvas }

    ReceiptScanController {
        id: ctl
        objectName: "receiptScanController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    AiConsentPrompt {
        id: consent
        onDecided: (allowed) => { if (allowed) ctl.pick() }
    }
    AiConsentDialog { prompt: consent }

    function startPick() {
        if (consent.asking || ctl.busy)
            return
        consent.request(AiConsentPrompt.ServerAi)
    }

    header: ToolBar {
        Material.background: AppColors.inkNavy
        Material.foreground: "white"
        implicitHeight: 60
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: "white" }
                onClicked: page.StackView.view.pop()
            }
            Text {
                Layout.leftMargin: 8
                Layout.fillWidth: true
                text: qsTr("auto.receipt_scan_title")
                color: "white"
                font.bold: true
                font.pixelSize: AppTheme.titleSize
                elide: Text.ElideRight
            }
        }
    }

    component Small: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        font.pixelSize: AppTheme.bodySize
        color: AppColors.mutedForeground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: column
                y: 24
                width: parent.width
                spacing: 14

                // The picture area: the hint until a photo is picked, then its preview.
                Rectangle {
                    objectName: "pictureArea"
                    Layout.fillWidth: true
                    Layout.preferredHeight: ctl.saved ? 320 : 220
                    visible: !ctl.saved || ctl.imageUrl.length > 0
                    radius: 12
                    color: AppColors.card
                    border.color: AppColors.border
                    clip: true
                    ColumnLayout {
                        anchors.centerIn: parent
                        width: parent.width - 32
                        visible: ctl.imageUrl.length === 0
                        spacing: 8
                        MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "receipt_long"; size: 64; color: AppColors.mutedForeground }
                        Small { text: qsTr("auto.take_receipt_photo_hint"); horizontalAlignment: Text.AlignHCenter }
                    }
                    Image {
                        objectName: "preview"
                        anchors.fill: parent
                        anchors.margins: 6
                        visible: ctl.imageUrl.length > 0
                        source: ctl.imageUrl
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                }

                IconTextButton {
                    objectName: "galleryButton"
                    Layout.fillWidth: true
                    visible: !ctl.saved
                    outlined: true
                    iconName: "photo_library"
                    text: qsTr("auto.gallery")
                    enabled: !ctl.busy
                    onClicked: page.startPick()
                }

                ColumnLayout {
                    objectName: "readingRow"
                    Layout.fillWidth: true
                    visible: !ctl.saved && ctl.busy && !ctl.hasDraft
                    spacing: 6
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
                    Small { text: qsTr("auto.reading_receipt"); horizontalAlignment: Text.AlignHCenter }
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "errorLine"
                    Layout.fillWidth: true
                    visible: !ctl.saved && ctl.errorText.length > 0
                    text: I18n.fill(qsTr("auto.error_with_message"), { error: ctl.errorText })
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }

                AppCard {
                    objectName: "draftBox"
                    Layout.fillWidth: true
                    visible: !ctl.saved && ctl.hasDraft
                    padding: 16
                    implicitHeight: draftColumn.implicitHeight + 32
                    ColumnLayout {
                        id: draftColumn
                        width: parent.width
                        spacing: 10
                        Text {
                            text: qsTr("auto.expense_draft_review")
                            font.bold: true
                            font.pixelSize: AppTheme.titleSize
                            color: AppColors.foreground
                        }
                        Small {
                            objectName: "suggestion"
                            visible: ctl.suggestedCategory.length > 0
                            text: I18n.fill(qsTr("auto.ai_suggestion"), { category: ctl.suggestedCategory })
                        }
                        TextField {
                            objectName: "payeeField"
                            Layout.fillWidth: true
                            font.pixelSize: AppTheme.fieldSize
                            placeholderText: qsTr("auto.paid_to_shop_supplier")
                            maximumLength: TextLimits.name
                            selectByMouse: true
                            text: ctl.payee
                            onTextEdited: ctl.payee = text
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            TextField {
                                objectName: "amountField"
                                Layout.fillWidth: true
                                font.pixelSize: AppTheme.fieldSize
                                placeholderText: qsTr("auto.amount_taka_required")
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                maximumLength: TextLimits.number
                                selectByMouse: true
                                text: Fmt.localiseDigits(ctl.amount)
                                onTextEdited: ctl.amount = text
                            }
                            DocumentDateField {
                                objectName: "dateField"
                                Layout.preferredWidth: 180
                                date: ctl.pickerStart
                                text: ctl.receiptDateText
                                minimumDate: ctl.earliestDate
                                maximumDate: Fmt.today()
                                startOf: (d) => d
                                onPicked: (value) => ctl.expenseDate = value
                            }
                        }
                        ElidedComboBox {
                            objectName: "categoryBox"
                            Layout.fillWidth: true
                            model: ctl.categories
                            textRole: "name"
                            displayText: currentIndex < 0 ? qsTr("auto.expense_category_required") : currentText
                            currentIndex: {
                                for (let i = 0; i < ctl.categories.length; ++i)
                                    if (ctl.categories[i].id === ctl.categoryId)
                                        return i
                                return -1
                            }
                            onActivated: (index) => ctl.categoryId = ctl.categories[index].id
                        }
                        ElidedComboBox {
                            objectName: "paymentBox"
                            Layout.fillWidth: true
                            model: ctl.paymentAccounts
                            textRole: "name"
                            displayText: currentIndex < 0 ? qsTr("auto.payment_source_required") : currentText
                            currentIndex: {
                                for (let i = 0; i < ctl.paymentAccounts.length; ++i)
                                    if (ctl.paymentAccounts[i].id === ctl.paymentAccountId)
                                        return i
                                return -1
                            }
                            onActivated: (index) => ctl.paymentAccountId = ctl.paymentAccounts[index].id
                        }
                        Small {
                            objectName: "lineItems"
                            visible: ctl.lineItemsText.length > 0
                            text: I18n.fill(qsTr("auto.line_items_list"), { items: ctl.lineItemsText })
                        }
                        Small {
                            objectName: "vatLine"
                            visible: ctl.vatText.length > 0
                            text: I18n.fill(qsTr("auto.vat_included_amount"), { amount: ctl.vatText })
                        }
                        IconTextButton {
                            objectName: "recordButton"
                            Layout.fillWidth: true
                            highlighted: true
                            iconName: "check"
                            enabled: !ctl.busy
                            text: ctl.busy ? qsTr("auto.saving") : qsTr("auto.record_as_expense")
                            onClicked: ctl.record()
                        }
                    }
                }

                // The saved panel.
                Rectangle {
                    objectName: "savedPanel"
                    Layout.fillWidth: true
                    visible: ctl.saved
                    radius: 12
                    color: "transparent"
                    border.color: AppColors.success
                    implicitHeight: savedColumn.implicitHeight + 32
                    Rectangle { anchors.fill: parent; radius: 12; color: AppColors.success; opacity: 0.08 }
                    ColumnLayout {
                        id: savedColumn
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 10
                        RowLayout {
                            spacing: 8
                            MaterialIcon { name: "check_circle"; size: 22; color: AppColors.success }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: I18n.fill(qsTr("auto.expense_recorded_amount"), { amount: ctl.savedAmountText })
                                wrapMode: Text.WordWrap
                                font.bold: true
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.foreground
                            }
                        }
                        RowLayout {
                            objectName: "attachedRow"
                            visible: ctl.attachRow === "attached"
                            spacing: 8
                            MaterialIcon { name: "check"; size: 18; color: AppColors.success }
                            Small { text: qsTr("attachments.scan_photo_attached"); color: AppColors.foreground }
                        }
                        ColumnLayout {
                            objectName: "afterSyncRow"
                            Layout.fillWidth: true
                            visible: ctl.attachRow === "after_sync"
                            Small { text: qsTr("attachments.scan_after_sync") }
                            IconTextButton {
                                objectName: "syncNowButton"
                                visible: ctl.online
                                iconName: "sync"
                                text: qsTr("attachments.sync_now")
                                enabled: !ctl.pushing
                                onClicked: ctl.syncNow()
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            visible: ctl.attachRow === "attach"
                            IconTextButton {
                                objectName: "attachButton"
                                Layout.fillWidth: true
                                highlighted: true
                                iconName: "attach_file"
                                text: qsTr("attachments.scan_attach_photo")
                                enabled: ctl.uploadProgress < 0
                                onClicked: ctl.attachPhoto()
                            }
                            ProgressBar {
                                objectName: "uploadBar"
                                Layout.fillWidth: true
                                visible: ctl.uploadProgress >= 0
                                value: Math.max(0, ctl.uploadProgress)
                            }
                        }
                        Small {
                            objectName: "offlineRow"
                            visible: ctl.attachRow === "offline"
                            text: qsTr("attachments.offline")
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "attachError"
                            Layout.fillWidth: true
                            visible: ctl.attachError.length > 0
                            text: ctl.attachError
                            wrapMode: Text.WordWrap
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.destructive
                        }
                        IconTextButton {
                            objectName: "doneButton"
                            outlined: true
                            iconName: "done"
                            text: qsTr("attachments.done")
                            onClicked: if (page.StackView.view && page.StackView.view.depth > 1) page.StackView.view.pop()
                        }
                    }
                }
            }
        }
    }
}
