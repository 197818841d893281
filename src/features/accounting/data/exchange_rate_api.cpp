#include "features/accounting/data/exchange_rate_api.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString ratesPath = u"/accounting/exchange-rates"_s;

// The calendar day of a date or date-time text, as written (a UTC time gives its UTC day):
// the ISO date reader takes the date part of a date-time, whatever zone the machine runs in.
std::optional<QDate> rateDay(const QString& text)
{
    const QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid())
        return d;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    return t.isValid() ? std::optional<QDate>(BusinessDay::dayOf(t)) : std::nullopt;
}

} // namespace

std::optional<QString> ExchangeRateApi::cacheOn(DbConnection& c, const QJsonObject& rate)
{
    const QJsonValue idValue = rate.value(u"id"_s);
    const QJsonValue currencyValue = rate.value(u"currency"_s);
    const QJsonValue rateValue = rate.value(u"rateToBdt"_s);
    const QJsonValue dateValue = rate.value(u"rateDate"_s);
    if (idValue.isNull() || idValue.isUndefined() || currencyValue.isNull() || currencyValue.isUndefined()
        || rateValue.isNull() || rateValue.isUndefined() || dateValue.isNull() || dateValue.isUndefined())
        return std::nullopt;
    const QString id = JsonRead::textForm(idValue);
    const QString currency = JsonRead::textForm(currencyValue).trimmed().toUpper();
    bool ok = false;
    const double value = JsonRead::textForm(rateValue).trimmed().toDouble(&ok);
    const std::optional<QDate> day = rateDay(JsonRead::textForm(dateValue).trimmed());
    if (id.isEmpty() || currency.isEmpty() || !ok || !std::isfinite(value) || !day)
        return std::nullopt;

    ExchangeRatesCompanion row;
    row.remoteId = std::optional<QString>(id);
    row.fromCurrency = currency;
    row.toCurrency = u"BDT"_s;
    row.rate = value;
    row.effectiveDate = day->startOfDay();
    const QVariant existing = c.scalar(u"SELECT id FROM exchange_rates WHERE remote_id = ? LIMIT 1"_s, {id});
    if (existing.isValid() && !existing.isNull())
        c.update(row, u"id = ?"_s, {existing.toLongLong()});
    else
        c.insert(row);
    return id;
}

QCoro::Task<int> ExchangeRateApi::refresh()
{
    // The list is the company's that asked: after a sign-out, a switch or the database's
    // end it is neither cached nor swept into whatever file is open by then.
    const ScopeTicket session;
    const ApiResponse response = co_await ApiClient::instance().getData(ratesPath);
    session.check();
    QJsonValue list = response.body;
    if (list.isObject())
        list = list.toObject().value(u"data"_s);
    QList<QJsonObject> rates;
    if (list.isArray())
        rates = JsonRead::objects(list.toArray());
    co_return co_await m_db.transaction([rates](DbConnection& c) {
        QSet<QString> kept;
        for (const QJsonObject& r : rates)
            if (const std::optional<QString> id = cacheOn(c, r))
                kept.insert(*id);
        // Mark and sweep: the rows the answer did not name go one by one, whatever their
        // number (a list of ids in one statement would meet the limit of bound values).
        std::vector<qint64> stale;
        {
            Statement st = c.prepare(u"SELECT id, remote_id FROM exchange_rates WHERE remote_id IS NOT NULL"_s);
            while (st.step())
                if (!kept.contains(st.value(1).toString()))
                    stale.push_back(st.value(0).toLongLong());
        }
        for (qint64 id : stale)
            c.execute(u"DELETE FROM exchange_rates WHERE id = ?"_s, {id});
        return int(kept.size());
    });
}

QCoro::Task<void> ExchangeRateApi::create(QString currency, QDateTime date, double rate)
{
    QJsonObject body;
    body.insert(u"currency"_s, currency.trimmed().toUpper());
    body.insert(u"rateDate"_s, Fmt::isoDate(date));
    body.insert(u"rateToBdt"_s, rate);
    const ScopeTicket session;
    const ApiResponse response = co_await ApiClient::instance().postData(ratesPath, body);
    // Posted for the company that asked; the change log brings it to that company's file.
    session.check();
    QJsonValue answer = response.body;
    if (answer.isObject()) {
        const QJsonValue data = answer.toObject().value(u"data"_s);
        if (!data.isNull() && !data.isUndefined())
            answer = data;
    } else {
        co_return;
    }
    if (!answer.isObject())
        co_return;
    const QJsonObject stored = answer.toObject();
    co_await m_db.run([stored](DbConnection& c) { cacheOn(c, stored); });
}

LiveQuery<std::vector<ExchangeRate>>* ExchangeRateApi::watchCached(QObject* parent)
{
    return m_db.watch(ExchangeRatesTable(), u"ORDER BY effective_date DESC, id DESC"_s, {}, parent);
}

QHash<QString, ExchangeRate> ExchangeRateApi::latestRatesByCurrency(const std::vector<ExchangeRate>& rows)
{
    QHash<QString, ExchangeRate> out;
    for (const ExchangeRate& r : rows) {
        const QString key = r.fromCurrency.toUpper();
        const auto it = out.constFind(key);
        if (it == out.constEnd() || (!it->remoteId && r.remoteId))
            out.insert(key, r);
    }
    return out;
}

} // namespace brovan
