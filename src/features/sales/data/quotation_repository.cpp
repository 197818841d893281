#include "features/sales/data/quotation_repository.h"

#include "core/database/app_database.h"
#include "core/utils/doc_number.h"
#include "features/sales/data/local_document.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject QuotationRepository::payload(DbConnection& c, const Quotation& header, const std::vector<QuotationItem>& lines)
{
    return localDocumentJson(c, header, header.customerId, lines, u"quoteDate"_s, u"validUntil"_s, header.validUntil);
}

qint64 QuotationRepository::writeQuotation(
    DbConnection& c, const QuotationsCompanion& header, const std::vector<QuotationItemsCompanion>& lines)
{
    return writeLocalDocument(c, u"Quotation"_s, header, lines,
        [](QuotationItemsCompanion& line, qint64 id) { line.quotationId = id; }, &QuotationRepository::payload);
}

QCoro::Task<qint64> QuotationRepository::createQuotationWithItems(
    QuotationsCompanion header, std::vector<QuotationItemsCompanion> lines) const
{
    return m_db->transaction([header, lines](DbConnection& c) { return writeQuotation(c, header, lines); });
}

LiveQuery<std::vector<Quotation>>* QuotationRepository::watchQuotations(QObject* parent) const
{
    return m_db->watch(QuotationsTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

QCoro::Task<std::vector<QuotationItem>> QuotationRepository::getItemsForQuotation(qint64 quotationId) const
{
    return m_db->select(QuotationItemsTable(), u"WHERE quotation_id = ? ORDER BY id"_s, {quotationId});
}

QuotationsCompanion QuotationService::header(const QString& number, std::optional<qint64> customerId, double discount,
    double grandTotal, double subTotal, double tax, const QDateTime& date)
{
    auto rest = documentFigures<QuotationsCompanion>(date, subTotal, discount, tax, grandTotal);
    rest.customerId = customerId;
    return QuotationsCompanion::insert(number, rest);
}

std::vector<QuotationItemsCompanion> QuotationService::lines(const std::vector<CartLine>& items)
{
    QuotationItemsCompanion rest;
    rest.discount = 0.0;
    return newLineRows(items, &CartLine::name, rest);
}

QCoro::Task<qint64> QuotationService::createQuotation(std::optional<qint64> customerId, std::vector<CartLine> items,
    double discount, double grandTotal, double subTotal, double tax, QDateTime date) const
{
    return m_repository.createQuotationWithItems(
        header(DocNumber::next(u"QUO"_s), customerId, discount, grandTotal, subTotal, tax, date), lines(items));
}

} // namespace brovan
