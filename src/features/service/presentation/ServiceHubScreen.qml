import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The service centre: the day's figures, job cards by status, each moved on to its
// next status (delivery with the final bill), and new job cards. Everything is the
// server's, read again after every change made here.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ServiceHubController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onJobCreated: newJob.close()
    }
    function role(name) {
        return name === "warning" ? AppColors.warning : name === "success" ? AppColors.success
            : name === "mutedForeground" ? AppColors.mutedForeground : name === "destructive" ? AppColors.destructive
            : AppColors.primary
    }
    function openNewJob() { newJob.openFresh() }
    // The final-bill dialog of the job at this place of the list.
    function openFinalBill(index) { advance(ctl.jobs[index], "delivered") }
    function advance(job, next) {
        if (next === "delivered") {
            billDialog.job = job
            billField.text = ctl.finalBillText(job)
            billDialog.open()
        } else {
            ctl.advance(job.id, next, "")
        }
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.service_job_card"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.refresh() }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            spacing: 14
            Item { Layout.preferredHeight: 4; visible: ctl.figuresState === "loading" }
            RowLayout {
                objectName: "figures"
                Layout.fillWidth: true
                visible: ctl.figuresState === "ready"
                spacing: 14
                StatTile { label: qsTr("auto.active_jobs"); value: Fmt.count(ctl.figures.active || 0); tone: AppColors.primary }
                StatTile { label: qsTr("auto.status_ready"); value: Fmt.count(ctl.figures.ready || 0); tone: AppColors.success }
                StatTile { label: qsTr("auto.today_delivered"); value: Fmt.count(ctl.figures.todayDelivered || 0); tone: AppColors.inkNavy }
            }
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                contentWidth: chips.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                Row {
                    id: chips
                    spacing: 8
                    Button {
                        checkable: true
                        checked: ctl.filter === ""
                        text: qsTr("auto.all")
                        onClicked: { ctl.filter = ""; checked = true }
                    }
                    Repeater {
                        model: ctl.statuses
                        Button {
                            required property var modelData
                            checkable: true
                            checked: ctl.filter === modelData.code
                            text: qsTr(modelData.labelKey)
                            onClicked: { ctl.filter = modelData.code; checked = true }
                        }
                    }
                }
            }
            SkeletonList { Layout.fillWidth: true; visible: ctl.jobsLoading; rowCount: 8 }
            ErrorRetry {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.jobsLoading && ctl.jobsError.length > 0
                detail: ctl.jobsError
                onRetry: ctl.reloadJobs()
            }
            EmptyState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.jobsLoading && ctl.jobsError.length === 0 && ctl.jobs.length === 0
                icon: "build"
                message: qsTr("auto.no_job_card_found")
            }
            GridView {
                id: grid
                objectName: "jobGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.jobsLoading && ctl.jobs.length > 0
                clip: true
                readonly property int columns: Math.max(1, Math.ceil(width / 392))
                cellWidth: width / columns
                // Room for the title, the dates, two lines of problem, the amounts and up to
                // two rows of next-status buttons.
                cellHeight: 236
                model: ctl.jobs
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: Item {
                    id: cell
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    readonly property color tone: page.role(modelData.statusColour)
                    AppCard {
                        objectName: "jobCard"
                        x: 6; y: 6
                        width: Math.min(380, parent.width - 12)
                        height: parent.height - 12
                        padding: 14
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 6
                            RowLayout {
                                Layout.fillWidth: true
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: cell.modelData.customerName + " · " + cell.modelData.itemLabel; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                // The badge keeps its width: a long title elides instead.
                                Rectangle {
                                    objectName: "statusBadge"
                                    readonly property real cap: cell.width * 0.42
                                    Layout.preferredWidth: Math.min(cap, badge.implicitWidth + 14)
                                    Layout.maximumWidth: cap
                                    implicitHeight: badge.implicitHeight + 6
                                    radius: height / 2
                                    color: Qt.alpha(cell.tone, 0.12)
                                    Text { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; width: Math.min(implicitWidth, parent.width - 14); elide: Text.ElideRight; text: cell.modelData.statusLabel; font.pixelSize: AppTheme.captionSize; font.weight: Font.DemiBold; color: cell.tone }
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                                text: {
                                    const j = cell.modelData
                                    let t = j.jobNumber + " · " + I18n.fill(qsTr("auto.received_date"), { date: Fmt.date(j.receivedDate) })
                                    if (j.promisedDate.length > 0) t += " · " + I18n.fill(qsTr("auto.promised_date"), { date: Fmt.date(j.promisedDate) })
                                    if (j.technician.length > 0) t += " · " + j.technician
                                    return t
                                }
                            }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; Layout.fillHeight: true; text: cell.modelData.problem; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 6
                                Text {
                                    textFormat: Text.PlainText
                                    id: amounts
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    visible: cell.modelData.quotedAmount > 0 || cell.modelData.advancePaid > 0
                                    font.pixelSize: AppTheme.captionSize
                                    color: AppColors.mutedForeground
                                    text: {
                                        const j = cell.modelData
                                        const parts = []
                                        if (j.quotedAmount > 0) parts.push(I18n.fill(qsTr("auto.estimated_cost_amount"), { amount: Fmt.amount(j.quotedAmount) }))
                                        if (j.advancePaid > 0) parts.push(I18n.fill(qsTr("auto.advance_amount"), { amount: Fmt.amount(j.advancePaid) }))
                                        return parts.join(" · ")
                                    }
                                }
                                Item { Layout.fillWidth: true; visible: !amounts.visible }
                                ToolButton {
                                    visible: cell.modelData.customerPhone.length > 0
                                    Layout.preferredHeight: 32
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("ui_service.call")
                                    contentItem: MaterialIcon { name: "call"; size: 18; color: AppColors.success }
                                    onClicked: Qt.openUrlExternally("tel:" + cell.modelData.customerPhone)
                                }
                            }
                            // The next statuses wrap onto a second line rather than run
                            // past the card's edge.
                            Flow {
                                objectName: "nextStatuses"
                                Layout.fillWidth: true
                                visible: ctl.canMove && cell.modelData.next.length > 0
                                spacing: 4
                                Repeater {
                                    model: ctl.canMove ? cell.modelData.next : []
                                    Button {
                                        required property var modelData
                                        objectName: "next_" + modelData.code
                                        flat: true
                                        topInset: 0; bottomInset: 0
                                        height: 32
                                        leftPadding: 10; rightPadding: 10
                                        text: modelData.label
                                        Material.foreground: page.role(modelData.colour)
                                        font.pixelSize: AppTheme.captionSize
                                        onClicked: page.advance(cell.modelData, modelData.code)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "newJob"
        visible: ctl.canCreate
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        highlighted: true
        radius: 24
        height: 48
        width: fab.implicitWidth + 40
        contentItem: Row {
            id: fab
            spacing: 8
            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("auto.new_job_card"); color: "white"; font.bold: true; font.pixelSize: AppTheme.bodySize; anchors.verticalCenter: parent.verticalCenter }
        }
        onClicked: newJob.openFresh()
    }

    TitledDialog {
        id: billDialog
        objectName: "finalBillDialog"
        property var job: ({})
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 96 : 420)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("auto.delivery_final_bill")
        TextField {
        maximumLength: 120
            id: billField
            onTextChanged: Fmt.showTypedDigits(billField)
            objectName: "finalAmount"
            width: parent.width
            placeholderText: qsTr("auto.final_amount_taka")
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            font.pixelSize: AppTheme.fieldSize
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; onClicked: billDialog.close() }
            Button {
                objectName: "deliver"
                text: qsTr("auto.deliver")
                highlighted: true
                onClicked: { billDialog.close(); ctl.advance(billDialog.job.id, "delivered", billField.text) }
            }
        }
    }

    DesktopSheet {
        id: newJob
        objectName: "newJobSheet"
        preferredWidth: 560
        function openFresh() {
            for (const f of [nameField, phoneField, itemField, brandField, problemField, estimateField, advanceField, techField])
                f.text = ""
            open()
        }
        ColumnLayout {
            width: parent.width
            spacing: 10
            Text { text: qsTr("auto.new_job_card"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
            TextField { maximumLength: 120; id: nameField; Layout.fillWidth: true; placeholderText: qsTr("auto.customer_name_required"); font.pixelSize: AppTheme.fieldSize }
            TextField { maximumLength: 120; id: phoneField; Layout.fillWidth: true; placeholderText: qsTr("auto.phone"); inputMethodHints: Qt.ImhDialableCharactersOnly; font.pixelSize: AppTheme.fieldSize }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                TextField { maximumLength: 120; id: itemField; Layout.fillWidth: true; placeholderText: qsTr("auto.item_required_example_fridge"); font.pixelSize: AppTheme.fieldSize }
                TextField { maximumLength: 120; id: brandField; Layout.fillWidth: true; placeholderText: qsTr("auto.brand"); font.pixelSize: AppTheme.fieldSize }
            }
            TextArea { id: problemField; Layout.fillWidth: true; Layout.preferredHeight: 72; placeholderText: qsTr("auto.problem_description_required"); wrapMode: TextEdit.Wrap; font.pixelSize: AppTheme.fieldSize }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                TextField { maximumLength: 120; id: estimateField; Layout.fillWidth: true; placeholderText: qsTr("auto.estimated_cost_taka"); inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; onTextChanged: Fmt.showTypedDigits(estimateField) }
                TextField { maximumLength: 120; id: advanceField; Layout.fillWidth: true; placeholderText: qsTr("auto.advance_taka"); inputMethodHints: Qt.ImhFormattedNumbersOnly; font.pixelSize: AppTheme.fieldSize; onTextChanged: Fmt.showTypedDigits(advanceField) }
            }
            TextField { maximumLength: 120; id: techField; Layout.fillWidth: true; placeholderText: qsTr("auto.technician"); font.pixelSize: AppTheme.fieldSize }
            // An earlier card whose answer was lost goes again first, as it was sent.
            Text {
                objectName: "jobInDoubtNote"
                Layout.fillWidth: true
                visible: ctl.jobInDoubt
                text: qsTr("auto.job_card_settling_earlier")
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.captionSize
                color: AppColors.warning
            }
            Button {
                objectName: "createJob"
                Layout.fillWidth: true
                Layout.preferredHeight: 46
                highlighted: true
                enabled: !ctl.busy
                text: ctl.busy ? qsTr("auto.creating_ellipsis") : ctl.jobInDoubt ? qsTr("auto.job_card_resend") : qsTr("auto.create_job_card")
                onClicked: ctl.createJob({ customerName: nameField.text, phone: phoneField.text, item: itemField.text,
                                           brand: brandField.text, problem: problemField.text, estimate: estimateField.text,
                                           advance: advanceField.text, technician: techField.text })
            }
        }
    }

    SnackBarHost { id: snack }
}
