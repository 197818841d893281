/*
 * Turns the shared live query of quotations into rows ready to draw for one list view. The
 * constructor subscribes to access changes and database changes, then watch() binds to the current
 * query. A change in the query's value, in the search text or of the database ends in rebuild(),
 * which filters, formats and announces the rows. One signal, rowsChanged, covers the rows, count,
 * search, loading and error properties.
 */
#include "features/sales/providers/quotation_list_controller.h"

#include "core/utils/assign.h"
#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/utils/fmt.h"
#include "features/sales/providers/quotation_providers.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QuotationListController::QuotationListController(QObject* parent) : QObject(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &QuotationListController::accessChanged);
    // The shared query belongs to one database: another company's file has its own.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &QuotationListController::watch);
    // The first binding is made by hand, because the epoch signal only reports later changes.
    watch();
}

void QuotationListController::watch()
{
    // Only the connections to this controller are cut, as other readers share the query. Without
    // this, a query still alive would keep calling rebuild(), and one handed out again would be
    // connected twice.
    if (m_live)
        disconnect(m_live, nullptr, this, nullptr);
    m_live = QuotationProviders::quotationsStreamProvider();
    if (m_live) {
        connect(m_live, &LiveQueryBase::changed, this, &QuotationListController::rebuild);
        connect(m_live, &LiveQueryBase::errorChanged, this, &QuotationListController::rowsChanged);
    }
    rebuild();
}

bool QuotationListController::loading() const
{
    // An error ends the loading state just as a first value does.
    return m_live && !m_live->isReady() && m_live->error().isEmpty();
}

QString QuotationListController::loadError() const
{
    return m_live ? m_live->error() : QString();
}

int QuotationListController::totalCount() const
{
    // Counted before the search: with 12 quotations and 3 matches this stays 12 while the rows
    // number 3.
    return m_live ? int(m_live->value().size()) : 0;
}

void QuotationListController::setSearch(const QString& text)
{
    if (assignIfChanged(m_search, text))
        rebuild();
}

bool QuotationListController::canCreate() const
{
    return AccessControlProvider::instance().can(u"sales.quotation.manage"_s);
}

void QuotationListController::retry()
{
    QuotationProviders::invalidateQuotationsStream();
}

std::vector<Quotation> QuotationListController::applyFilter(const std::vector<Quotation>& all, const QString& search)
{
    // Both sides are lower-cased, so " inv-7 " finds "INV-70".
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return all;
    std::vector<Quotation> out;
    for (const Quotation& q : all)
        if (q.quotationNo.toLower().contains(needle))
            out.push_back(q);
    return out;
}

QString QuotationListController::statusTone(const QString& status)
{
    if (status == u"accepted")
        return u"success"_s;
    if (status == u"rejected")
        return u"destructive"_s;
    if (status == u"sent")
        return u"primary"_s;
    return u"warning"_s;
}

QString QuotationListController::formatDate(const QDateTime& date)
{
    return Fmt::date(BusinessDay::dayOf(date));
}

void QuotationListController::rebuild()
{
    // The tone is taken from the stored status, not the upper-cased text: "ACCEPTED" would match
    // no case and fall to "warning".
    m_rows.clear();
    if (m_live)
        for (const Quotation& q : applyFilter(m_live->value(), m_search))
            m_rows.append(QVariantMap{{u"id"_s, q.id}, {u"number"_s, q.quotationNo}, {u"dateText"_s, formatDate(q.date)},
                {u"totalText"_s, Fmt::money(q.grandTotal)}, {u"status"_s, q.status.toUpper()},
                {u"tone"_s, statusTone(q.status)}});
    emit rowsChanged();
}

} // namespace brovan
