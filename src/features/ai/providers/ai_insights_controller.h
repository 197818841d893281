#pragma once

#include "core/database/scope_ticket.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace brovan {

class RemoteValue;

struct ReorderItem {
    QString name;
    double onHand = 0;
    double reorderLevel = 0;
    double suggestedQty = 0;
};
struct ExpenseAnomaly {
    QString account;
    double current = 0;
    double multiple = 0;
};
struct SalesForecast {
    double forecastNextMonth = 0;
    double avgMonthly = 0;
    QString trend = QStringLiteral("flat");
};

// The server's insights and its business assistant; nothing is stored here.
class AiRepository {
public:
    static QCoro::Task<QList<ReorderItem>> smartReorder();
    static QCoro::Task<QList<ExpenseAnomaly>> expenseAnomalies();
    static QCoro::Task<SalesForecast> salesForecast();
    // Fails only with AiException.
    static QCoro::Task<QString> ask(QString question);

    // The readers of the answers (tests read them too).
    static QList<QJsonObject> listOf(const QJsonValue& unwrapped);
    static SalesForecast forecastOf(const QJsonValue& unwrapped);
    static QString answerOf(const QJsonValue& unwrapped);
};

// The assistant's one question and its outcome, kept for the life of the process: the
// last answer is still there when the screen opens again. It is the answer of one
// company's books to one user: after a sign-out, another sign-in or a switch of company
// it is no longer there, and an answer that arrives after such a change is dropped.
class AssistantNotifier : public QObject {
    Q_OBJECT
public:
    static AssistantNotifier& instance();
    bool loading() const { return m_loading && m_askedUnder.holds(); }
    std::optional<QString> question() const { return kept(m_question); }
    std::optional<QString> answer() const { return kept(m_answer); }
    std::optional<QString> error() const { return kept(m_error); }
    // Ignored when blank or while a question of this session is out.
    QCoro::Task<void> ask(QString question);

signals:
    void changed();

private:
    using QObject::QObject;
    std::optional<QString> kept(const std::optional<QString>& v) const
    {
        return m_askedUnder.holds() ? v : std::nullopt;
    }
    bool m_loading = false;
    // The session and the company the question held here was asked under.
    ScopeTicket m_askedUnder;
    // The number of the latest question: an older one still out leaves the state alone.
    quint64 m_asked = 0;
    std::optional<QString> m_question;
    std::optional<QString> m_answer;
    std::optional<QString> m_error;
};

// The insights screen: three figures fetched at each opening, each on its own, and the
// assistant's state.
class AiInsightsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString forecastState READ forecastState NOTIFY changed)
    Q_PROPERTY(QVariantMap forecast READ forecast NOTIFY changed)
    Q_PROPERTY(QString anomaliesState READ anomaliesState NOTIFY changed)
    Q_PROPERTY(QVariantList anomalies READ anomalies NOTIFY changed)
    Q_PROPERTY(QString reorderState READ reorderState NOTIFY changed)
    Q_PROPERTY(QVariantList reorder READ reorder NOTIFY changed)
    Q_PROPERTY(QString forecastError READ forecastError NOTIFY changed)
    Q_PROPERTY(QString anomaliesError READ anomaliesError NOTIFY changed)
    Q_PROPERTY(QString reorderError READ reorderError NOTIFY changed)
    Q_PROPERTY(bool assistantLoading READ assistantLoading NOTIFY changed)
    Q_PROPERTY(QString assistantAnswer READ assistantAnswer NOTIFY changed)
    Q_PROPERTY(QString assistantError READ assistantError NOTIFY changed)
    Q_PROPERTY(QStringList suggestions READ suggestions CONSTANT)
public:
    explicit AiInsightsController(QObject* parent = nullptr);
    ~AiInsightsController() override;

    // "loading", "failed" or "ready".
    QString forecastState() const;
    QVariantMap forecast() const;
    QString anomaliesState() const;
    QVariantList anomalies() const;
    QString reorderState() const;
    QVariantList reorder() const;
    QString forecastError() const;
    QString anomaliesError() const;
    QString reorderError() const;
    bool assistantLoading() const;
    QString assistantAnswer() const;
    QString assistantError() const;
    QStringList suggestions() const;

    // After the view's consent.
    Q_INVOKABLE void ask(const QString& question);

    RemoteValue* forecastValue() const;
    RemoteValue* anomaliesValue() const;
    RemoteValue* reorderValue() const;

signals:
    void changed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brovan
