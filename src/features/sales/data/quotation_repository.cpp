/*
 * Lists stored quotations and turns a cart into a quotation's header and line rows.
 * createQuotation takes the next "QUO" number, builds both with the static helpers and hands them
 * to the repository's createWithItems in one call.
 */
#include "features/sales/data/quotation_repository.h"

#include "core/database/app_database.h"
#include "core/utils/doc_number.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

const LocalDocumentKind<Quotation, QuotationItem> QuotationRepository::kind{.entityType = u"Quotation"_s,
    .dateKey = u"quoteDate"_s, .secondDateKey = u"validUntil"_s, .party = &Quotation::customerId,
    .secondDate = &Quotation::validUntil, .parent = &QuotationItemsCompanion::quotationId};

LiveQuery<std::vector<Quotation>>* QuotationRepository::watchQuotations(QObject* parent) const
{
    return m_db->watch(QuotationsTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

QCoro::Task<std::vector<QuotationItem>> QuotationRepository::getItemsForQuotation(qint64 quotationId) const
{
    return m_db->select(QuotationItemsTable(), u"WHERE quotation_id = ? ORDER BY id"_s, {quotationId});
}

// The amounts are all doubles and documentFigures takes them in another order (subtotal, discount,
// tax, grand total), so a swapped argument would compile unnoticed.
QuotationsCompanion QuotationService::header(const QString& number, std::optional<qint64> customerId, double discount,
    double grandTotal, double subTotal, double tax, const QDateTime& date)
{
    auto rest = documentFigures<QuotationsCompanion>(date, subTotal, discount, tax, grandTotal);
    rest.customerId = customerId;
    return QuotationsCompanion::insert(number, rest);
}

// The lines carry a discount of 0 because the cart's discount is stored once, on the header.
std::vector<QuotationItemsCompanion> QuotationService::lines(const std::vector<CartLine>& items)
{
    QuotationItemsCompanion rest;
    rest.discount = 0.0;
    return newLineRows(items, &CartLine::name, rest);
}

// The cart and date are taken by value, so the task does not depend on the caller's copies while
// it is suspended.
QCoro::Task<qint64> QuotationService::createQuotation(std::optional<qint64> customerId, std::vector<CartLine> items,
    double discount, double grandTotal, double subTotal, double tax, QDateTime date) const
{
    return m_repository.createWithItems(
        header(DocNumber::next(u"QUO"_s), customerId, discount, grandTotal, subTotal, tax, date), lines(items));
}

} // namespace brovan
