#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "core/domain/line_cart.h"
#include "features/sales/data/local_document_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

// Quotations written on this device: the header, its lines and the "Quotation" CREATE
// in one transaction; the list and one quotation's lines for the list and the view.
class QuotationRepository : public LocalDocumentRepository<QuotationRepository, Quotation, QuotationItem> {
public:
    using LocalDocumentRepository::LocalDocumentRepository;
    static const LocalDocumentKind<Quotation, QuotationItem> kind;

    // All quotations, newest first (created time, then id).
    LiveQuery<std::vector<Quotation>>* watchQuotations(QObject* parent) const;
    QCoro::Task<std::vector<QuotationItem>> getItemsForQuotation(qint64 quotationId) const;
};

// Turns the quotation cart into the rows to write; the amounts are the cart's, as given.
class QuotationService {
public:
    explicit QuotationService(QuotationRepository repository) : m_repository(repository) { }

    // The quotation is dated with the date picked on the form. Gives the new local id.
    QCoro::Task<qint64> createQuotation(std::optional<qint64> customerId, std::vector<CartLine> items, double discount,
        double grandTotal, double subTotal, double tax, QDateTime date) const;
    static QuotationsCompanion header(const QString& number, std::optional<qint64> customerId, double discount,
        double grandTotal, double subTotal, double tax, const QDateTime& date);
    static std::vector<QuotationItemsCompanion> lines(const std::vector<CartLine>& items);

private:
    QuotationRepository m_repository;
};

} // namespace brovan
