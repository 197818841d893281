#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/pull/reconcile.h"
#include "core/database/scope_ticket.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr int serverIdPage = 200;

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
            if (page >= *total || list.isEmpty())
                co_return ids;
        }
    } catch (...) {
    }
    co_return std::nullopt;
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
    };
    // Each server list and the local tables it stands for.
    const std::vector<Step> steps{
        {u"/accounting/invoices"_s, {{u"invoices"_s, u"Invoice"_s, std::pair{u"invoice_items"_s, u"invoice_id"_s}}}},
        {u"/accounting/payments"_s,
            {{u"customer_payments"_s, u"CustomerPayment"_s, std::nullopt},
                {u"supplier_payments"_s, u"SupplierPayment"_s, std::nullopt}}},
        {u"/accounting/contacts"_s, {{u"customers"_s, u"Customer"_s, std::nullopt}}},
        {u"/inventory/products"_s, {{u"products"_s, u"Product"_s, std::nullopt}}},
    };
    int tried = 0;
    for (const Step& step : steps) {
        if (!guard)
            break;
        auto fetch = fetchAllServerIds(step.path);
        const std::optional<QSet<QString>> ids = co_await std::move(fetch);
        if (!ids || !guard)
            continue;
        for (const R::Kind& kind : step.kinds) {
            // A list stands for several tables: the service may have gone while the
            // removal from the one before ran.
            if (!guard)
                break;
            auto remove = m_db.run([kind, ids](DbConnection& c) { return R::reconcile(c, kind, ids); });
            tried += co_await std::move(remove);
        }
    }
    co_return tried;
}

} // namespace brovan
