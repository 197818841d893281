import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's figures on the business (next month's sales, unusual expenses, products
// to reorder), fetched at each opening and each on its own, and the business assistant:
// one question, one answer, asked once the user agreed to the server's AI services.
Page {
    id: page
    objectName: "aiInsightsScreen"
    background: Rectangle { color: AppColors.canvas }
    readonly property color accent: "#6B4DFF"

    AiInsightsController { id: ctl; objectName: "aiInsightsController" }
    AiConsentPrompt {
        id: consent
        property string pending: ""
        onDecided: (allowed) => { if (allowed) ctl.ask(consent.pending) }
    }
    AiConsentDialog { prompt: consent }

    function ask(text) {
        question.text = text
        question.focus = false
        if (text.trim().length === 0 || ctl.assistantLoading || consent.asking)
            return
        consent.pending = text
        consent.request(AiConsentPrompt.ServerAi)
    }
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    header: ToolBar {
        Material.background: AppColors.background
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            ToolButton {
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.StackView.view.pop()
            }
            MaterialIcon { name: "auto_awesome"; size: 22; color: page.accent }
            Text { text: qsTr("auto.ai_insights"); font.bold: true; font.pixelSize: AppTheme.titleSize; color: AppColors.foreground }
            Item { Layout.fillWidth: true }
        }
    }

    component Card: Rectangle {
        default property alias content: inner.data
        property color frame: AppColors.border
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 28
        radius: AppRadius.cardR
        color: AppColors.background
        border.color: frame
        ColumnLayout { id: inner; x: 14; y: 14; width: parent.width - 28; spacing: 8 }
    }
    component SectionTitle: RowLayout {
        property string icon: ""
        property string title: ""
        Layout.topMargin: 8
        MaterialIcon { name: parent.icon; size: 18; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; text: parent.title; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
    }
    component StateLine: Item {
        property string phase: "loading"
        property string error: ""
        property string emptyText: ""
        property bool empty: false
        Layout.fillWidth: true
        visible: phase !== "ready" || empty
        implicitHeight: visible ? 40 : 0
        BusyIndicator { anchors.centerIn: parent; visible: parent.phase === "loading"; running: visible; width: 28; height: 28 }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            visible: parent.phase === "failed"
            text: parent.error
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.phase === "ready" && parent.empty
            spacing: 6
            MaterialIcon { name: "check_circle"; size: 18; color: AppColors.success }
            Text { textFormat: Text.PlainText; text: parent.parent.emptyText; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true
        ScrollBar.vertical: DesktopScrollBar { }
        ColumnLayout {
            id: column
            x: Math.max(16, (parent.width - width) / 2)
            y: 16
            width: Math.min(1100, page.width - 32)
            spacing: 12

            Card {
                objectName: "assistantCard"
                frame: page.accent
                RowLayout {
                    MaterialIcon { name: "auto_awesome"; size: 20; color: page.accent }
                    Text { text: qsTr("auto.business_assistant"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: page.accent }
                }
                Text { Layout.fillWidth: true; text: qsTr("ai_consent.assistant_subtitle"); wrapMode: Text.Wrap; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                RowLayout {
                    Layout.fillWidth: true
                    TextArea {
                        font.pixelSize: AppTheme.fieldSize
                        id: question
                        objectName: "assistantQuestion"
                        Layout.fillWidth: true
                        placeholderText: qsTr("auto.ask_hint_example")
                        onTextChanged: if (length > 500) remove(500, length)
                        wrapMode: TextEdit.Wrap
                        Keys.onReturnPressed: (e) => { if (!(e.modifiers & Qt.ShiftModifier)) page.ask(question.text); else e.accepted = false }
                    }
                    RoundButton {
                        objectName: "assistantSend"
                        enabled: !ctl.assistantLoading
                        Material.background: page.accent
                        Accessible.name: qsTr("ui_ai.send")
                        contentItem: MaterialIcon { name: "send"; size: 20; color: "white" }
                        onClicked: page.ask(question.text)
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: ctl.suggestions
                        delegate: Button {
                            required property string modelData
                            flat: true
                            enabled: !ctl.assistantLoading
                            text: modelData
                            font.pixelSize: Math.round(12 * AppTheme.textScale)
                            onClicked: page.ask(modelData)
                        }
                    }
                }
                Rectangle {
                    objectName: "assistantAnswer"
                    Layout.fillWidth: true
                    visible: ctl.assistantLoading || ctl.assistantAnswer.length > 0 || ctl.assistantError.length > 0
                    implicitHeight: answerRow.implicitHeight + 20
                    radius: 8
                    color: page.tint(page.accent, 0.06)
                    RowLayout {
                        id: answerRow
                        x: 10; y: 10
                        width: parent.width - 20
                        BusyIndicator { visible: ctl.assistantLoading; running: visible; implicitWidth: 22; implicitHeight: 22 }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: ctl.assistantLoading ? qsTr("auto.thinking")
                                  : ctl.assistantError.length > 0 ? ctl.assistantError : ctl.assistantAnswer
                            color: ctl.assistantLoading ? page.accent : ctl.assistantError.length > 0 ? AppColors.destructive : AppColors.foreground
                            font.pixelSize: AppTheme.bodySize
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    SectionTitle { icon: "trending_up"; title: qsTr("auto.sales_forecast") }
                    Card {
                        objectName: "forecastCard"
                        StateLine { phase: ctl.forecastState; error: ctl.forecastError }
                        RowLayout {
                            visible: ctl.forecastState === "ready"
                            spacing: 12
                            readonly property color trendColor: ctl.forecast.trendKind === "up" ? AppColors.success
                                                              : ctl.forecast.trendKind === "down" ? AppColors.destructive : AppColors.mutedForeground
                            Rectangle {
                                width: 44; height: 44; radius: 10
                                color: page.tint(parent.trendColor, 0.12)
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    size: 24
                                    color: parent.parent.trendColor
                                    name: ctl.forecast.trendKind === "up" ? "trending_up" : ctl.forecast.trendKind === "down" ? "trending_down" : "trending_flat"
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Text { text: qsTr("auto.forecast_next_month_sales"); font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; text: ctl.forecast.amountText || ""; font.bold: true; font.pixelSize: Math.round(22 * AppTheme.textScale); color: AppColors.primary }
                                Text { textFormat: Text.PlainText; text: ctl.forecast.avgLine || ""; font.pixelSize: Math.round(12 * AppTheme.textScale); color: AppColors.foreground }
                            }
                        }
                    }
                    SectionTitle { icon: "warning"; title: qsTr("auto.expense_anomalies") }
                    Card {
                        objectName: "anomaliesCard"
                        StateLine { phase: ctl.anomaliesState; error: ctl.anomaliesError; empty: ctl.anomalies.length === 0; emptyText: qsTr("auto.no_unusual_expenses") }
                        Repeater {
                            model: ctl.anomaliesState === "ready" ? ctl.anomalies : []
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                MaterialIcon { name: "arrow_upward"; size: 16; color: AppColors.destructive }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.account; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; text: modelData.currentText; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Rectangle {
                                    implicitWidth: badge.implicitWidth + 12; implicitHeight: badge.implicitHeight + 4; radius: 6
                                    color: page.tint(AppColors.destructive, 0.12)
                                    Text { textFormat: Text.PlainText; id: badge; anchors.centerIn: parent; text: modelData.multipleText; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppTheme.readable(AppColors.destructive, Qt.tint(AppColors.card, parent.color)) }
                                }
                            }
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    SectionTitle { icon: "shopping_cart"; title: qsTr("auto.smart_reorder") }
                    Card {
                        objectName: "reorderCard"
                        StateLine { phase: ctl.reorderState; error: ctl.reorderError; empty: ctl.reorder.length === 0; emptyText: qsTr("auto.all_products_stock_sufficient") }
                        Repeater {
                            model: ctl.reorderState === "ready" ? ctl.reorder : []
                            delegate: RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.name; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; text: modelData.levelLine; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                                }
                                Rectangle {
                                    implicitWidth: sug.implicitWidth + 12; implicitHeight: sug.implicitHeight + 4; radius: 6
                                    color: page.tint(AppColors.warning, 0.15)
                                    Text { textFormat: Text.PlainText; id: sug; anchors.centerIn: parent; text: modelData.suggestedText; font.bold: true; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.goldText }
                                }
                            }
                        }
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("auto.ai_suggestion_final_decision_yours")
                font.pixelSize: Math.round(11 * AppTheme.textScale)
                color: AppColors.mutedForeground
            }
        }
    }
}
