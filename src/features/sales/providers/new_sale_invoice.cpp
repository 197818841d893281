// The new-sale form and the server's invoice: a stored invoice read into the form for
// editing (its lines, dates, payments and customer), and the request the form sends.

#include "features/sales/providers/new_sale_controller.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/sales/providers/cart_notifier.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace NewSaleRules;

namespace {

// A member of the server's invoice as text: empty when it is null or missing.
QString newSaleText(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QString() : JsonRead::textForm(v);
}

} // namespace

QCoro::Task<void> NewSaleController::loadForEdit()
{
    QPointer guard{this};
    if (!isEdit() || m_loading)
        co_return;
    setLoading(true);
    const QString id = m_invoiceId;
    try {
        const QJsonObject detail = co_await m_repo.fetchInvoiceDetail(id);
        AppDatabase& db = databaseProvider();
        const std::vector<Product> products = co_await db.select(ProductsTable(), QString());
        const std::vector<Customer> customers = co_await db.select(CustomersTable(), QString());
        if (!guard)
            co_return;
        QHash<QString, const Product*> byRemote;
        for (const Product& p : products)
            if (p.remoteId && !p.remoteId->isEmpty())
                byRemote.insert(*p.remoteId, &p);
        const QJsonValue items = detail.value(u"items"_s);
        if (!items.isUndefined() && !items.isNull() && !items.isArray())
            throw JsonFormatError(u"the invoice's \"items\" is not a list"_s);
        for (const QJsonValue& v : items.toArray())
            if (!v.isObject())
                throw JsonFormatError(u"an invoice line is not an object"_s);

        CartNotifier& c = cart();
        c.clearCart();
        const QString contactId = newSaleText(detail.value(u"contactId"_s));
        m_loadedCustomerShown = false;
        if (!contactId.isEmpty())
            for (const Customer& row : customers)
                if (row.remoteId.value_or(QString()) == contactId) {
                    c.setCustomer(row);
                    m_loadedCustomerShown = true;
                    break;
                }
        // Every stored line comes in as the server has it (its description, price, tax
        // rate and discount): a line whose product is not on this device, or that has
        // none (a delivery charge), gets a local id below 0 and stays a line of the sale.
        std::vector<InvoiceItemData> lines;
        QSet<qint64> taken;
        qint64 offDevice = 0;
        double storedDiscount = 0;
        for (const QJsonValue& v : items.toArray()) {
            const QJsonObject line = v.toObject();
            const Product* p = byRemote.value(newSaleText(line.value(u"productId"_s)), nullptr);
            InvoiceItemData item;
            item.productId = p && !taken.contains(p->id) ? p->id : --offDevice;
            taken.insert(item.productId);
            item.name = newSaleText(line.value(u"description"_s));
            if (item.name.isEmpty())
                item.name = newSaleText(line.value(u"productName"_s));
            if (item.name.isEmpty() && p)
                item.name = p->name;
            item.quantity = JsonRead::number(line.value(u"quantity"_s));
            item.unitPrice = JsonRead::number(line.value(u"unitPrice"_s));
            item.total = item.quantity * item.unitPrice;
            item.vatRate = JsonRead::number(line.value(u"vatRate"_s));
            item.stored = line;
            storedDiscount += item.total * item.storedDiscountPct() / 100;
            lines.push_back(std::move(item));
        }
        c.loadStoredLines(std::move(lines));

        std::optional<double> tendered;
        QString firstMethod;
        try {
            const auto payments = co_await m_repo.fetchInvoicePayments(id);
            double sum = 0;
            for (const InvoicePayment& p : payments)
                sum += p.amount;
            tendered = sum;
            if (!payments.empty())
                firstMethod = payments.front().paymentMethod;
        } catch (...) {
            // The invoice's own paid amount stands in.
        }
        if (!guard)
            co_return;

        if (const auto d = JsonRead::isoDate(detail.value(u"invoiceDate"_s)))
            m_invoiceDate = d->toLocalTime();
        const auto due = JsonRead::isoDate(detail.value(u"dueDate"_s));
        m_dueDate = due ? BusinessDay::dayOf(*due) : QDate();
        m_discountType = DiscountType::Amount;
        // The stored discount (promotions included) as the lines hold it.
        const auto shownDiscount = JsonRead::optionalNumber(detail.value(u"discountAmount"_s));
        m_discountText = Fmt::localiseDigits(amountText(shownDiscount.value_or(storedDiscount)));
        m_receivedText = Fmt::localiseDigits(amountText(tendered.value_or(JsonRead::number(detail.value(u"paidAmount"_s)))));
        m_notes = newSaleText(detail.value(u"notes"_s));
        // The invoice keeps the method it was paid by: the invoice's own, else its first
        // payment's; "cash" only when neither names one.
        QString method = newSaleText(detail.value(u"paymentMethod"_s)).trimmed();
        if (method.isEmpty())
            method = firstMethod.trimmed();
        m_paymentMethod = methodOrCash(method);
        // The customer's server balance holds this invoice: while it is edited, the due
        // before it leaves its stored amount out.
        m_editedContactId = contactId;
        m_editedDue = JsonRead::number(detail.value(u"totalAmount"_s)) - JsonRead::number(detail.value(u"paidAmount"_s));
        emit formChanged();
        applyDiscount();
        m_editBase = InvoiceOnlineRepository::quickSaleBody(buildRequest(), false);
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard)
            co_return;
        showError(error);
    }
    setLoading(false);
}

QuickSaleRequest NewSaleController::buildRequest()
{
    const CartState& s = cart().state();
    QuickSaleRequest r;
    if (s.selectedCustomer() && s.selectedCustomer()->remoteId && !s.selectedCustomer()->remoteId->isEmpty())
        r.contactId = *s.selectedCustomer()->remoteId;
    // An edit switched to walk-in says so; an invoice whose customer this device lacks
    // (shown as walk-in from the start) keeps its customer on the server.
    r.clearContact = isEdit() && !s.selectedCustomer() && m_loadedCustomerShown;
    if (m_dueDate.isValid())
        r.dueDate = isoDay(m_dueDate);
    r.invoiceDate = isoDay(BusinessDay::dayOf(m_invoiceDate));
    const bool anyStored = std::any_of(s.items().cbegin(), s.items().cend(), [](const auto& l) { return l.asStored(); });
    // The discount stays as it was typed while lines go, so it may exceed what is left:
    // no line is taken below nothing, as the cart's own total takes none.
    const double pct = std::min(100.0, billDiscountPercent(s.discount(), s.promoDiscount(), s.subTotal()));
    // A stored line left as it was keeps its own discount; without one, every line
    // takes the bill's percent.
    const std::vector<double> pcts = anyStored || CartState::anyLinePromotion(s.items())
        ? CartState::lineDiscountPercents(s.items(), s.discount() + s.promoDiscount())
        : std::vector<double>(s.items().size(), pct);
    for (size_t i = 0; i < s.items().size(); ++i) {
        const InvoiceItemData& l = s.items()[i];
        QuickSaleItem item;
        if (const Product* p = productById(l.productId))
            item.productId = p->remoteId;
        if (const QString stored = newSaleText(l.stored.value(u"productId"_s)); !stored.isEmpty())
            item.productId = stored;
        item.description = l.name;
        item.quantity = l.quantity;
        item.unitPrice = l.unitPrice;
        item.discountPct = std::round(pcts[i] * 1000000) / 1000000;
        item.vatRate = l.vatRate;
        item.stored = l.stored;
        r.items.push_back(std::move(item));
    }
    r.editBase = m_editBase;
    // What the screen shows and the user confirmed: a choice that lapsed is not sent.
    r.keepExcessAsAdvance = effectiveExcessMode() == ExcessMode::Advance;
    r.paidAmount = received();
    r.notes = m_notes.trimmed();
    r.paymentMethod = m_paymentMethod;
    return r;
}

} // namespace brovan
