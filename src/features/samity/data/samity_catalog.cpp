#include "features/samity/data/samity_catalog.h"

#include "core/database/app_database.h"
#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_context.h"
#include "core/sync/sync_exceptions.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/data/samity_sync.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <qcorosignal.h>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_catalog {

constexpr int kMemberPage = 200;
constexpr int kMemberPageCap = 50;

QString segment(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<int> intOf(const QJsonValue& v)
{
    const auto i = coerceInt(v);
    if (!i)
        return std::nullopt;
    return int(*i);
}

// The one full refresh of the process. While it runs, `token` is set; later callers wait
// for its end (the token's one signal) and take its outcome.
struct SamityRefreshGate {
    static SamityRefreshGate& instance()
    {
        static SamityRefreshGate gate;
        return gate;
    }
    QObject* token = nullptr;
    // The session and database scope the running refresh began under.
    quint64 session = 0;
    quint64 scope = 0;
    SamityRefreshResult last;
    QString failure;
};

QString translated(const QString& key)
{
    return Localization::instance().t(key);
}

// Awaits the task and turns every failure into a SamityException with the action.
template <class T>
QCoro::Task<T> guardedSamity(QCoro::Task<T> task, QString actionKey)
{
    std::exception_ptr failure;
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    throw SamityException::from(failure, translated(actionKey));
}

} // namespace samity_catalog

using namespace samity_catalog;

QString SamityRefreshResult::summary(const QString& emptyMessage) const
{
    if (updated == 0 && unmatched == 0)
        return emptyMessage;
    auto& l10n = Localization::instance();
    QStringList parts{l10n.t(u"auto.items_updated_count"_s, {{u"count"_s, QString::number(updated)}})};
    if (unmatched > 0)
        parts << l10n.t(u"auto.items_not_matched_count"_s, {{u"count"_s, QString::number(unmatched)}});
    if (serverMembers)
        parts << l10n.t(u"auto.server_member_count"_s, {{u"count"_s, QString::number(*serverMembers)}});
    return parts.join(u" · "_s);
}

QJsonArray SamityCatalogApi::rowsOf(const QJsonValue& body)
{
    QJsonArray out;
    auto objectsOf = [&out](const QJsonArray& list) {
        for (const QJsonValue& v : list)
            if (v.isObject())
                out.append(v);
    };
    if (body.isArray()) {
        objectsOf(body.toArray());
    } else if (body.isObject()) {
        const QJsonObject o = body.toObject();
        QJsonValue inner = o.value(u"data"_s);
        if (isAbsent(inner))
            inner = o.value(u"items"_s);
        if (inner.isArray())
            objectsOf(inner.toArray());
        else
            out.append(o);
    }
    return out;
}

SamityRefreshResult SamityCatalogApi::applyRows(DbConnection& c, const QString& table, const QJsonArray& rows)
{
    SamityRefreshResult r;
    const colmap::TableMap* map = SamitySync::tableMap(table);
    if (!map)
        return r;
    // The rows go through the table's own map as the change applier takes them (op "I"),
    // with one context for the list that has the list's server ids and parents loaded
    // first (in one pass of the table's ids when the list is about as long as the table,
    // else in slices of one query each), instead of a look-up per row.
    const ApplyScope scope;
    MapperContext cx(c);
    QList<QJsonObject> all;
    all.reserve(rows.size());
    for (const QJsonValue& v : rows)
        all.append(v.toObject());
    colmap::preload(cx, *map, all);
    for (const QJsonObject& row : std::as_const(all)) {
        // A row without a server id is not stored: it counts as unmatched.
        bool namedId = false;
        try {
            cx.setIncoming(&row);
            colmap::apply(cx, *map, row, true, namedId);
        } catch (const UnappliableChangeException&) {
            namedId = false; // a parent is resolved before anything of the row is written
        }
        ++(namedId ? r.updated : r.unmatched);
    }
    return r;
}

SamityRefreshResult SamityCatalogApi::applyLoan(DbConnection& c, const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    const QJsonObject loan = body.toObject();
    const QJsonValue installments = loan.value(u"installments"_s);
    SamityRefreshResult sum = applyRows(c, u"samity_loans"_s, QJsonArray{loan});
    if (installments.isArray())
        sum = sum + applyRows(c, u"samity_loan_installments"_s, rowsOf(installments.toArray()));
    return sum;
}

QString SamityCatalogApi::refreshedAtKey()
{
    return u"samity.catalog.refreshedAt."_s + currentDbScope().digest();
}

QString SamityCatalogApi::serverMembersKey()
{
    return u"samity.catalog.serverMembers."_s + currentDbScope().digest();
}

void SamityCatalogApi::wipeScopeOfDatabase(const QString& databaseFile)
{
    const QString digest = scopeDigestOfDatabaseFile(databaseFile);
    companyStore().remove(u"samity.catalog.refreshedAt."_s + digest);
    companyStore().remove(u"samity.catalog.serverMembers."_s + digest);
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::applyOnWorker(QString table, QJsonArray rows) const
{
    co_return co_await m_db->transaction([table, rows](DbConnection& c) { return applyRows(c, table, rows); });
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::pull(QString path, QString table) const
{
    // The rows are the company's that asked: after a sign-out or a switch to another
    // company they are not written into whatever file is open by then.
    const ScopeTicket session;
    const ApiResponse r = co_await ApiClient::instance().getData(path);
    session.check();
    co_return co_await applyOnWorker(table, rowsOf(ApiClient::unwrap(r)));
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::pullMembers() const
{
    const ScopeTicket session;
    SamityRefreshResult sum;
    std::optional<int> total;
    QJsonArray fetched; // whole pages not applied yet
    int pagesFetched = 0;
    std::exception_ptr failure;
    try {
        for (int page = 1; page <= kMemberPageCap; ++page) {
            QUrlQuery query;
            query.addQueryItem(u"page"_s, QString::number(page));
            query.addQueryItem(u"limit"_s, QString::number(kMemberPage));
            const ApiResponse r = co_await ApiClient::instance().getData(u"/samity/members"_s, query);
            const QJsonValue body = ApiClient::unwrap(r);
            // The paging meta sits beside "data" in the answer as sent.
            const QJsonValue raw = r.body.isObject() && r.body.toObject().contains(u"meta"_s) ? r.body : body;
            const QJsonArray rows = rowsOf(body);
            for (const QJsonValue& row : rows)
                fetched.append(row);
            if (++pagesFetched == kMemberPagesPerApply) {
                session.check();
                sum = sum + co_await applyOnWorker(u"samity_members"_s, std::exchange(fetched, {}));
                pagesFetched = 0;
            }
            const QJsonValue meta = raw.toObject().value(u"meta"_s);
            if (raw.isObject() && meta.isObject()) {
                if (!total)
                    total = intOf(meta.toObject().value(u"total"_s));
                const int pages = intOf(meta.toObject().value(u"totalPages"_s)).value_or(1);
                if (page >= pages)
                    break;
            } else if (rows.size() < kMemberPage) {
                break;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The pages that came before a failed one are applied all the same.
    if (!fetched.isEmpty()) {
        session.check();
        sum = sum + co_await applyOnWorker(u"samity_members"_s, fetched);
    }
    if (failure)
        std::rethrow_exception(failure);
    sum.serverMembers = total;
    co_return sum;
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::runAll() const
{
    const ScopeTicket session;
    SamityRefreshResult sum;
    sum = sum + co_await pull(u"/samity/branches"_s, u"samity_branches"_s);
    sum = sum + co_await pull(u"/samity/centers"_s, u"samity_centers"_s);
    sum = sum + co_await pull(u"/samity/savings/schemes"_s, u"samity_savings_schemes"_s);
    sum = sum + co_await pull(u"/samity/loans/schemes"_s, u"samity_loan_schemes"_s);
    sum = sum + co_await pullMembers();
    sum = sum + co_await pull(u"/samity/savings/accounts"_s, u"samity_savings_accounts"_s);
    sum = sum + co_await pull(u"/samity/loans"_s, u"samity_loans"_s);
    // The company's own figures: kept in its database, not in the preference file.
    session.check();
    companyStore().setString(refreshedAtKey(), QDateTime::currentDateTime().toString(Qt::ISODate));
    if (sum.serverMembers)
        companyStore().setValue(serverMembersKey(), *sum.serverMembers);
    co_return sum;
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::refreshAll() const
{
    auto& gate = SamityRefreshGate::instance();
    // A refresh asked while one runs for the same session and company takes its outcome.
    // One asked under a session or company that came since waits for the old run to end
    // and then runs its own: the old run's outcome is not this company's.
    while (gate.token) {
        const bool sameCompany = gate.session == ScopeTicket::currentSession() && gate.scope == ScopeTicket::currentScope();
        co_await qCoro(gate.token, &QObject::objectNameChanged);
        if (!sameCompany)
            continue;
        if (!gate.failure.isEmpty())
            throw SamityException(gate.failure);
        co_return gate.last;
    }
    gate.token = new QObject;
    gate.session = ScopeTicket::currentSession();
    gate.scope = ScopeTicket::currentScope();
    std::optional<SamityRefreshResult> result;
    QString failure;
    try {
        result = co_await guardedSamity(runAll(), u"ui_samity.action.fetch_data"_s);
    } catch (const SamityException& e) {
        failure = e.message();
    }
    gate.last = result.value_or(SamityRefreshResult{});
    gate.failure = failure;
    // The waiters resume on the token's one signal, then it goes.
    QObject* token = std::exchange(gate.token, nullptr);
    token->setObjectName(u"done"_s);
    token->deleteLater();
    if (!result)
        throw SamityException(failure);
    co_return *result;
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::refreshLoan(QString loanRemoteId) const
{
    auto run = [](SamityCatalogApi self, QString id) -> QCoro::Task<SamityRefreshResult> {
        const ScopeTicket session;
        const ApiResponse r = co_await ApiClient::instance().getData(u"/samity/loans/"_s + segment(id));
        session.check();
        const QJsonValue body = ApiClient::unwrap(r);
        if (!body.isObject())
            co_return SamityRefreshResult{};
        co_return co_await self.m_db->transaction([body](DbConnection& c) { return applyLoan(c, body); });
    };
    co_return co_await guardedSamity(run(*this, loanRemoteId), u"ui_samity.action.fetch_loan"_s);
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::refreshMember(QString memberRemoteId) const
{
    co_return co_await guardedSamity(pull(u"/samity/members/"_s + segment(memberRemoteId), u"samity_members"_s),
        u"ui_samity.action.fetch_member"_s);
}

QCoro::Task<SamityRefreshResult> SamityCatalogApi::refreshLedger(QString accountRemoteId) const
{
    co_return co_await guardedSamity(
        pull(u"/samity/savings/accounts/"_s + segment(accountRemoteId) + u"/ledger"_s, u"samity_savings_transactions"_s),
        u"ui_samity.action.fetch_ledger"_s);
}

QString SamityLoanActionApi::disburseKey(const QString& loanRemoteId)
{
    return u"samity.loan.disburse:"_s + loanRemoteId;
}

QCoro::Task<void> SamityLoanActionApi::approve(QString loanRemoteId) const
{
    auto run = [](QString id) -> QCoro::Task<void> {
        co_await ApiClient::instance().postData(u"/samity/loans/"_s + segment(id) + u"/approve"_s);
    };
    co_await guardedSamity(run(loanRemoteId), u"ui_samity.action.approve"_s);
}

QCoro::Task<void> SamityLoanActionApi::reject(QString loanRemoteId) const
{
    auto run = [](QString id) -> QCoro::Task<void> {
        co_await ApiClient::instance().postData(u"/samity/loans/"_s + segment(id) + u"/reject"_s);
    };
    co_await guardedSamity(run(loanRemoteId), u"ui_samity.action.reject"_s);
}

QCoro::Task<void> SamityLoanActionApi::disburse(QString loanRemoteId, QDate date) const
{
    auto run = [](QString id, QDate day) -> QCoro::Task<void> {
        const QString path = u"/samity/loans/"_s + segment(id) + u"/disburse"_s;
        const QJsonObject body{{u"disbursedDate"_s, samity::isoDay(day.startOfDay())}};
        co_await MoneyWrites::send<ApiResponse>(disburseKey(id), body,
            [path](QJsonObject sent) { return ApiClient::instance().postData(path, sent); });
    };
    co_await guardedSamity(run(loanRemoteId, date), u"ui_samity.action.disburse"_s);
}

} // namespace brovan

