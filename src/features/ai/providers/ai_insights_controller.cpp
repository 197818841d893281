/*
 * Feeds the insights screen with a sales forecast, unusual expenses and reorder hints, and carries
 * one free-form question to the server's assistant. The repository's tasks fetch and unwrap the
 * answers, and its static readers turn loosely shaped JSON into plain structs. The controller
 * wraps the three fetches in separate remote values, loads them as it is built, and formats their
 * raw figures only when a property is read. The assistant's state lives in a process-wide notifier
 * instead, so a question outlasts the screen that asked it. Changes from either side reach the
 * screen through the controller's one signal.
 */
#include "features/ai/providers/ai_insights_controller.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/domain/ai_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace ai_insights_controller {

// Failure is tested before the value, so a reload that fails shows as failed even if an earlier
// value is still held. A value without a failure counts as ready, also while a newer fetch is
// running.
QString aicStateOf(const RemoteValue* v)
{
    if (v->state() == RemoteValue::State::Failed)
        return u"failed"_s;
    return v->hasValue() ? u"ready"_s : u"loading"_s;
}

QString aicErrorOf(const RemoteValue* v)
{
    return v->state() == RemoteValue::State::Failed ? aiText(u"auto.failed_to_load_colon"_s, {{u"error"_s, v->error()}})
                                                     : QString();
}

// The first eight rows of a list, each with the texts its card shows added.
QVariantList aicFirstRows(const RemoteValue* v, const std::function<void(QVariantMap&)>& addTexts)
{
    QVariantList out;
    for (const QVariant& row : v->value().toList()) {
        if (out.size() == 8)
            break;
        // A copy of the row: the added texts never reach the stored value, so they are built
        // afresh, in the current language, at the next read.
        QVariantMap m = row.toMap();
        addTexts(m);
        out.append(m);
    }
    return out;
}

} // namespace ai_insights_controller

using namespace ai_insights_controller;

// Accepts a bare array, an object with "items", an object with "data" as an array, and "data" as
// an object holding "items". A missing or null list, and a bare text or number, give an empty
// list. A list of another kind, such as {"items": "x"}, throws, so a malformed answer is not
// mistaken for an empty one.
QList<QJsonObject> AiRepository::listOf(const QJsonValue& unwrapped)
{
    QJsonValue list;
    if (unwrapped.isArray()) {
        list = unwrapped;
    } else if (unwrapped.isObject()) {
        const QJsonObject o = unwrapped.toObject();
        list = o.value(u"items"_s);
        // A null "items" counts as absent, so {"items": null, "data": [...]} is still read from
        // "data".
        if (list.isUndefined() || list.isNull()) {
            list = o.value(u"data"_s);
            // {"data": {"items": [...]}}: the envelope inside the envelope.
            if (list.isObject())
                list = list.toObject().value(u"items"_s);
        }
    }
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw JsonFormatError(aiText(u"auto.unexpected_response"_s));
    return JsonRead::objects(list.toArray());
}

// An answer that is no object gives the struct's defaults: both figures 0 and a flat trend. An
// object without a readable trend is flat as well.
SalesForecast AiRepository::forecastOf(const QJsonValue& unwrapped)
{
    SalesForecast f;
    if (!unwrapped.isObject())
        return f;
    const QJsonObject o = unwrapped.toObject();
    f.forecastNextMonth = JsonRead::number(o.value(u"forecastNextMonth"_s));
    f.avgMonthly = JsonRead::number(o.value(u"avgMonthly"_s));
    f.trend = JsonRead::looseTextOrNone(o.value(u"trend"_s)).value_or(u"flat"_s);
    return f;
}

// An object's "answer" is preferred. An object without one, or an array, is shown as compact JSON,
// so the user sees what came back instead of a blank line.
QString AiRepository::answerOf(const QJsonValue& unwrapped)
{
    if (unwrapped.isObject()) {
        const QJsonValue a = unwrapped.toObject().value(u"answer"_s);
        if (!a.isUndefined() && !a.isNull())
            return JsonRead::textForm(a);
        return QString::fromUtf8(QJsonDocument(unwrapped.toObject()).toJson(QJsonDocument::Compact));
    }
    if (unwrapped.isArray())
        return QString::fromUtf8(QJsonDocument(unwrapped.toArray()).toJson(QJsonDocument::Compact));
    return JsonRead::textForm(unwrapped);
}

QCoro::Task<QList<ReorderItem>> AiRepository::smartReorder()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/ai/smart-reorder"_s);
    QList<ReorderItem> out;
    // The values are given by position and must follow the field order of ReorderItem; two swapped
    // doubles would still compile.
    for (const QJsonObject& o : listOf(ApiClient::unwrap(r)))
        out.append({JsonRead::looseText(o.value(u"name"_s)), JsonRead::number(o.value(u"onHand"_s)),
            JsonRead::number(o.value(u"reorderLevel"_s)), JsonRead::number(o.value(u"suggestedQty"_s))});
    co_return out;
}

QCoro::Task<QList<ExpenseAnomaly>> AiRepository::expenseAnomalies()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/ai/expense-anomalies"_s);
    QList<ExpenseAnomaly> out;
    for (const QJsonObject& o : listOf(ApiClient::unwrap(r)))
        out.append({JsonRead::looseText(o.value(u"account"_s)), JsonRead::number(o.value(u"current"_s)),
            JsonRead::number(o.value(u"multiple"_s))});
    co_return out;
}

QCoro::Task<SalesForecast> AiRepository::salesForecast()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/ai/sales-forecast"_s);
    co_return forecastOf(ApiClient::unwrap(r));
}

QCoro::Task<QString> AiRepository::ask(QString question)
{
    try {
        const ApiResponse r = co_await ApiClient::instance().postData(u"/ai/assistant"_s, QJsonObject{{u"question"_s, question}});
        co_return answerOf(ApiClient::unwrap(r));
    } catch (...) {
        // Transport and reading errors alike are turned into AiException here, which keeps the
        // promise that callers have a single type to handle.
        throw AiException::from(std::current_exception());
    }
}

AssistantNotifier& AssistantNotifier::instance()
{
    // Created at first use and deliberately not deleted, so no destructor runs during static
    // destruction while other objects may still be connected to it.
    static AssistantNotifier* one = new AssistantNotifier();
    return *one;
}

QCoro::Task<void> AssistantNotifier::ask(QString question)
{
    // loading() is false once the session of the running question has ended, so a new session may
    // ask at once while the old request is still out.
    if (question.trimmed().isEmpty() || loading())
        co_return;
    // The number tells this call whether it is still the latest when its answer arrives. If
    // question 1 is out and a new session asks question 2, the counter is 2 and the late answer 1
    // leaves without touching the state.
    const quint64 mine = ++m_asked;
    const ScopeTicket asked;
    // Stored before the signal below, because loading() and the kept values are judged by this
    // ticket; with the old one the screen would read the new question as not there.
    m_askedUnder = asked;
    m_loading = true;
    m_question = question;
    m_answer.reset();
    m_error.reset();
    emit changed();
    std::optional<QString> answer;
    std::optional<QString> error;
    try {
        answer = co_await AiRepository::ask(question);
    } catch (const AiException& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // A question of a later session has taken the notifier over meanwhile.
    if (mine != m_asked)
        co_return;
    // Cleared even when the session has ended, while the answer or error is stored only if the
    // ticket still holds. The fields were emptied at the start, so a dropped answer leaves nothing
    // behind.
    m_loading = false;
    if (asked) {
        m_answer = answer;
        m_error = error;
    }
    emit changed();
}

// The three values are children of the controller and are deleted by Qt with it; the pointers here
// do not own them.
struct AiInsightsController::Impl {
    RemoteValue* forecast = nullptr;
    RemoteValue* anomalies = nullptr;
    RemoteValue* reorder = nullptr;
};

AiInsightsController::AiInsightsController(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    // The loaders capture nothing, so a fetch that is still running holds no reference to the
    // controller. The structs become maps because the value is handed on as a QVariant.
    d->forecast = new RemoteValue([]() -> QCoro::Task<QVariant> {
        const SalesForecast f = co_await AiRepository::salesForecast();
        co_return QVariantMap{{u"forecastNextMonth"_s, f.forecastNextMonth}, {u"avgMonthly"_s, f.avgMonthly},
            {u"trend"_s, f.trend}};
    }, this);
    d->anomalies = new RemoteValue([]() -> QCoro::Task<QVariant> {
        QVariantList rows;
        for (const ExpenseAnomaly& a : co_await AiRepository::expenseAnomalies())
            rows.append(QVariantMap{{u"account"_s, a.account}, {u"current"_s, a.current}, {u"multiple"_s, a.multiple}});
        co_return rows;
    }, this);
    d->reorder = new RemoteValue([]() -> QCoro::Task<QVariant> {
        QVariantList rows;
        for (const ReorderItem& r : co_await AiRepository::smartReorder())
            rows.append(QVariantMap{{u"name"_s, r.name}, {u"onHand"_s, r.onHand}, {u"reorderLevel"_s, r.reorderLevel},
                {u"suggestedQty"_s, r.suggestedQty}});
        co_return rows;
    }, this);
    for (RemoteValue* v : {d->forecast, d->anomalies, d->reorder}) {
        // Connected before load(), so a change raised while the load starts is not missed. Each
        // value fails or succeeds by itself, but the shared signal makes the screen read its other
        // properties again too.
        connect(v, &RemoteValue::changed, this, &AiInsightsController::changed);
        v->load();
    }
    connect(&AssistantNotifier::instance(), &AssistantNotifier::changed, this, &AiInsightsController::changed);
}

AiInsightsController::~AiInsightsController() = default;

QString AiInsightsController::forecastState() const { return aicStateOf(d->forecast); }

// Adds the card's texts to the raw figures. Without a loaded value the figures read as 0, so
// forecastState() has to be consulted first.
QVariantMap AiInsightsController::forecast() const
{
    QVariantMap f = d->forecast->value().toMap();
    const QString trend = f.value(u"trend"_s).toString();
    const QString key = trend == u"up"_s ? u"auto.trend_up"_s : trend == u"down"_s ? u"auto.trend_down"_s : u"auto.trend_stable"_s;
    // Only "up" and "down" pass through; an unexpected word such as "rising" becomes "flat",
    // matching the stable wording chosen for the key.
    f.insert(u"trendKind"_s, trend == u"up"_s || trend == u"down"_s ? trend : u"flat"_s);
    f.insert(u"amountText"_s, Fmt::money(f.value(u"forecastNextMonth"_s).toDouble()));
    f.insert(u"avgLine"_s, aiText(u"auto.avg_monthly_trend"_s,
        {{u"avg"_s, aiWhole(f.value(u"avgMonthly"_s).toDouble())}, {u"trend"_s, aiText(key)}}));
    return f;
}

QString AiInsightsController::anomaliesState() const { return aicStateOf(d->anomalies); }

QVariantList AiInsightsController::anomalies() const
{
    return aicFirstRows(d->anomalies, [](QVariantMap& m) {
        m.insert(u"currentText"_s, Fmt::money(m.value(u"current"_s).toDouble()));
        // One decimal keeps a multiple of 2.5 apart from 2 or 3, where a whole figure would blur
        // them.
        m.insert(u"multipleText"_s, Fmt::localiseDigits(Fmt::fixed(m.value(u"multiple"_s).toDouble(), 1)) + u"x"_s);
    });
}

QString AiInsightsController::reorderState() const { return aicStateOf(d->reorder); }

QVariantList AiInsightsController::reorder() const
{
    return aicFirstRows(d->reorder, [](QVariantMap& m) {
        m.insert(u"levelLine"_s, aiText(u"auto.stock_reorder_level"_s,
            {{u"onHand"_s, aiWhole(m.value(u"onHand"_s).toDouble())}, {u"reorderLevel"_s, aiWhole(m.value(u"reorderLevel"_s).toDouble())}}));
        // Whole figures with halves away from zero: a suggestion of 12.5 shows as +13.
        m.insert(u"suggestedText"_s, u"+"_s + aiWhole(m.value(u"suggestedQty"_s).toDouble()));
    });
}

QString AiInsightsController::forecastError() const { return aicErrorOf(d->forecast); }
QString AiInsightsController::anomaliesError() const { return aicErrorOf(d->anomalies); }
QString AiInsightsController::reorderError() const { return aicErrorOf(d->reorder); }
bool AiInsightsController::assistantLoading() const { return AssistantNotifier::instance().loading(); }
QString AiInsightsController::assistantAnswer() const { return AssistantNotifier::instance().answer().value_or(QString()); }

// An empty text means no error. The notifier hides an error of an ended session, so it vanishes
// here too.
QString AiInsightsController::assistantError() const
{
    const auto e = AssistantNotifier::instance().error();
    return e ? aiText(u"auto.error_colon"_s, {{u"error"_s, *e}}) : QString();
}

QStringList AiInsightsController::suggestions() const
{
    return {aiText(u"auto.suggestion_sales_this_month"_s), aiText(u"auto.suggestion_best_selling_product"_s),
        aiText(u"auto.suggestion_total_due"_s), aiText(u"auto.suggestion_reduce_expense"_s)};
}

void AiInsightsController::ask(const QString& question)
{
    // The task is not awaited. The notifier holds the state and outlives this controller, so
    // closing the screen does not lose the answer.
    AssistantNotifier::instance().ask(question);
}

RemoteValue* AiInsightsController::forecastValue() const { return d->forecast; }
RemoteValue* AiInsightsController::anomaliesValue() const { return d->anomalies; }
RemoteValue* AiInsightsController::reorderValue() const { return d->reorder; }

} // namespace brovan
