#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/pull/reconcile.h"
#include "core/database/scope_ticket.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr int serverIdPage = 200;

// At most this many records of one list are asked for by id in one run, after one
// record the list holds (which shows the by-id route is served). Two lists are asked so:
// a run sends at most 2 x (50 + 1) = 102 such requests, beside the pages of the four
// lists (one per 200 records) and, for the two lists asked for by no id, a second
// reading of their pages when a row is missing. After a mass deletion on the server the
// rest are asked for on the next runs, never thousands at once.
constexpr int confirmationsPerList = 50;

// A list sits in the body, under "data" or under "data.data"; an answer without one
// says nothing about what the server holds.
bool holdsList(const QJsonValue& body)
{
    if (body.isArray())
        return true;
    const QJsonValue data = body.toObject().value(u"data"_s);
    return data.isArray() || data.toObject().value(u"data"_s).isArray();
}

std::optional<int> totalPagesOf(const QJsonValue& body)
{
    const QJsonValue meta = body.toObject().value(u"meta"_s);
    if (!meta.isObject())
        return std::nullopt;
    const auto text = jsonTextForm(meta.toObject().value(u"totalPages"_s));
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int n = text->toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QSet<QString>>> SyncService::fetchAllServerIds(QString path)
{
    // Each page is asked for once the one before has come, through this service: should
    // it have gone meanwhile (a sign-in that opens another file, a switch, a sign-out),
    // the next page is not asked for and the list is unknown.
    const ScopeTicket guard{this};
    QSet<QString> ids;
    try {
        for (int page = 1;; ++page) {
            QUrlQuery query;
            query.addQueryItem(u"page"_s, QString::number(page));
            query.addQueryItem(u"limit"_s, QString::number(serverIdPage));
            auto get = m_api.getData(path, query);
            const ApiResponse response = co_await std::move(get);
            if (!guard)
                co_return std::nullopt;
            if (!holdsList(response.body))
                co_return std::nullopt;
            const QJsonArray list = extractList(response.body);
            for (const QJsonValue& e : list) {
                if (!e.isObject())
                    continue;
                if (const auto id = coerceStr(e.toObject().value(u"id"_s)))
                    ids.insert(*id);
            }
            const std::optional<int> total = totalPagesOf(response.body);
            if (!total) {
                // A full page without a page count cannot be known to be the last.
                if (list.size() < serverIdPage)
                    co_return ids;
                co_return std::nullopt;
            }
            if (page >= *total)
                co_return ids;
            // An empty page before the last: the list moved under the reading (records
            // went meanwhile), so the pages read are not the whole of it.
            if (list.isEmpty())
                co_return std::nullopt;
        }
    } catch (...) {
    }
    co_return std::nullopt;
}

namespace {

// The ids of `ids` that can be asked for as a path step, in their order; an id that
// cannot (a slash, a blank) is never asked for by id.
template <class Ids>
QStringList askableOf(const Ids& ids)
{
    QStringList out;
    for (const QString& id : ids) {
        try {
            pathSegment(id);
            out.append(id);
        } catch (const std::invalid_argument&) {
        }
    }
    return out;
}

// The ids the list holds that can be asked for as a path step, greatest first (so a run
// whose first probe answers asks the same one as the run before); none when the list
// holds none.
QStringList askableIds(const QSet<QString>& listed)
{
    QStringList out = askableOf(listed);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

// How many listed records a run asks for by id before it takes the route as not served.
constexpr int probesPerRun = 3;

} // namespace

QCoro::Task<bool> SyncService::answersById(QString path, QString id)
{
    try {
        auto get = m_api.getData(path + u'/' + pathSegment(id));
        co_await std::move(get);
        co_return true;
    } catch (...) {
    }
    co_return false;
}

QStringList SyncService::takeConfirmationTurn(const QString& path, const QStringList& missing)
{
    const QStringList askable = askableOf(missing);
    // Those that have had their turn in this round go after those that have not; the
    // round ends (and a new one begins) once every missing id has had a turn.
    QSet<QString>& round = m_confirmationRound[path];
    const QSet<QString> stillMissing(askable.cbegin(), askable.cend());
    round.intersect(stillMissing);
    QStringList order;
    for (const QString& id : std::as_const(askable))
        if (!round.contains(id))
            order.append(id);
    for (const QString& id : std::as_const(askable))
        if (round.contains(id))
            order.append(id);
    const QStringList asked = order.mid(0, confirmationsPerList);
    for (const QString& id : asked)
        round.insert(id);
    if (round.size() >= stillMissing.size())
        round.clear();
    return asked;
}

QCoro::Task<int> SyncService::reconcileServerDeletions()
{
    const ScopeTicket guard{this};
    const bool online = co_await isOnline();
    if (!online)
        co_return 0;
    using R = ServerDeletionReconciler;
    struct Step {
        QString path;
        std::vector<R::Kind> kinds;
        // The server answers a record of this list by its id (404 once it is gone).
        bool readsById;
    };
    // Each server list and the local tables it stands for.
    const std::vector<Step> steps{
        {u"/accounting/invoices"_s, {{u"invoices"_s, u"Invoice"_s, std::pair{u"invoice_items"_s, u"invoice_id"_s}}}, true},
        {u"/accounting/payments"_s,
            {{u"customer_payments"_s, u"CustomerPayment"_s, std::nullopt},
                {u"supplier_payments"_s, u"SupplierPayment"_s, std::nullopt}},
            false},
        {u"/accounting/contacts"_s, {{u"customers"_s, u"Customer"_s, std::nullopt}}, false},
        {u"/inventory/products"_s, {{u"products"_s, u"Product"_s, std::nullopt}}, true},
    };
    int tried = 0;
    for (const Step& step : steps) {
        if (!guard)
            break;
        auto fetch = fetchAllServerIds(step.path);
        const std::optional<QSet<QString>> listed = co_await std::move(fetch);
        if (!guard)
            break;
        if (!listed)
            continue;
        const std::vector<R::Kind> kinds = step.kinds;
        auto read = m_db.run([kinds, listed](DbConnection& c) {
            QSet<QString> out;
            for (const R::Kind& kind : kinds)
                out.unite(R::missingFromList(c, kind, *listed));
            return out;
        });
        const QSet<QString> missingSet = co_await std::move(read);
        if (!guard)
            break;
        if (missingSet.isEmpty())
            continue;
        QStringList missing = missingSet.values();
        missing.sort();

        // A record the list lacks may still be on the server: one deleted on an earlier
        // page while the pages were read moves the later ones up a place, and one of them
        // is then on no page read. So a row goes only once the server confirms its
        // record gone.
        QSet<QString> gone;
        // A list the server holds no record of cannot show that its by-id route is served:
        // it is read again, as the lists asked for by no id are.
        const QStringList probes = step.readsById ? askableIds(*listed) : QStringList();
        if (!probes.isEmpty()) {
            // A 404 says "no such record" only from a route the server serves: one record
            // the list holds must answer first (a proxy, an older server or a wrong path
            // answers 404 to everything). Up to three are tried, and a probe that failed
            // hands its place to the next listed record for the runs after, so one record
            // whose own path keeps failing cannot hold back the list's removals for good.
            // Should every probe fail, the removals wait for the next run.
            bool served = false;
            for (int k = 0; k < std::min<int>(probesPerRun, int(probes.size())) && !served; ++k) {
                const QString probe = probes.at((m_probeTurn.value(step.path) + k) % probes.size());
                auto ask = answersById(step.path, probe);
                served = co_await std::move(ask);
                if (!guard)
                    co_return tried;
            }
            if (!served) {
                m_probeTurn[step.path] += std::min<int>(probesPerRun, int(probes.size()));
                continue;
            }
            // Asked one by one: a 404 confirms it; any other answer or a failure keeps the
            // row for the next run. The ids asked take turns between runs, so records that
            // keep answering (listed nowhere yet given by id, or failing) cannot hold back
            // the one really gone; an id that cannot be a path step is never asked and
            // takes no turn.
            const QStringList asked = takeConfirmationTurn(step.path, missing);
            for (const QString& id : asked) {
                bool notFound = false;
                try {
                    auto get = m_api.getData(step.path + u'/' + pathSegment(id));
                    co_await std::move(get);
                } catch (const ApiError& e) {
                    notFound = e.status() == 404;
                } catch (...) {
                }
                if (!guard)
                    co_return tried;
                if (notFound)
                    gone.insert(id);
            }
        } else {
            // No record of this list can be asked for by its id (or none is listed to
            // show the route served): the list is read again, and only what both
            // readings lack goes.
            auto again = fetchAllServerIds(step.path);
            const std::optional<QSet<QString>> second = co_await std::move(again);
            if (!guard)
                break;
            if (!second)
                continue;
            for (const QString& id : std::as_const(missing))
                if (!second->contains(id))
                    gone.insert(id);
        }
        if (gone.isEmpty())
            continue;
        for (const R::Kind& kind : kinds) {
            // A list stands for several tables: the service may have gone while the
            // removal from the one before ran.
            if (!guard)
                break;
            auto remove = m_db.run([kind, gone](DbConnection& c) { return R::removeGone(c, kind, gone); });
            tried += co_await std::move(remove);
        }
    }
    co_return tried;
}

} // namespace brovan
