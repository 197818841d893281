/*
 * Keeps the customer, lines, discount and tax of a sales document being written, and signals the
 * page when they change. Each edit first gives way to a running save, then hands the line cart's
 * answer, whether anything changed, to one place that emits the signal. The customer is held
 * twice, as a typed record in the cart state and as a map for the page, so both are set together.
 */
#include "features/sales/providers/document_cart.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

DocumentCart::DocumentCart(QObject* parent) : SavableCart(parent) {}

QVariantMap DocumentCart::customer() const
{
    // The party in the state decides; the map only supplies the fields to show.
    return state().party ? m_customerMap : QVariantMap{};
}

QVariantList DocumentCart::lines() const
{
    QVariantList out;
    for (const CartLine& l : state().items)
        out.append(QVariantMap{{u"productId"_s, l.productId}, {u"name"_s, l.name}, {u"quantity"_s, l.quantity},
            {u"unitPrice"_s, l.unitPrice}, {u"total"_s, l.total}});
    return out;
}

void DocumentCart::announce(bool changedState)
{
    if (changedState)
        emit changed();
}

void DocumentCart::drop()
{
    // Unlike the edits, this does not ask saving(). The signal goes last, when cart and map are
    // both empty.
    const bool had = m_cart.clear();
    m_customerMap.clear();
    announce(had);
}

void DocumentCart::addItemWithDetails(const Product& product, double quantity, double unitPrice)
{
    if (saving())
        return;
    announce(m_cart.add(product, quantity, unitPrice));
}

void DocumentCart::updateQuantity(qint64 productId, double quantity)
{
    if (saving())
        return;
    announce(m_cart.updateQuantity(productId, quantity));
}

void DocumentCart::updateUnitPrice(qint64 productId, double unitPrice)
{
    if (saving())
        return;
    announce(m_cart.updateUnitPrice(productId, unitPrice));
}

void DocumentCart::removeProduct(qint64 productId)
{
    if (saving())
        return;
    announce(m_cart.removeProduct(productId));
}

void DocumentCart::setCustomer(std::optional<Customer> customer)
{
    if (!customer || saving())
        return;
    // Set before the signal, because a page reading customer() on it would otherwise get the
    // previous customer's fields.
    m_customerMap = customer->toJson().toVariantMap();
    announce(m_cart.setParty(std::move(customer)));
}

void DocumentCart::setCustomerFrom(const QVariantMap& party)
{
    auto c = customerFromMap(party);
    if (!c || saving())
        return;
    m_customerMap = party;
    announce(m_cart.setParty(std::move(c)));
}

bool DocumentCart::setDiscount(double amount)
{
    if (saving())
        return false;
    announce(m_cart.setDiscount(amount));
    // True means accepted, even when the amount was already the same and no signal went out.
    return true;
}

bool DocumentCart::setTax(double amount)
{
    if (saving())
        return false;
    announce(m_cart.setTax(amount));
    return true;
}

std::optional<Customer> DocumentCart::customerFromMap(const QVariantMap& party)
{
    // A missing or non-numeric id reads as 0 and is refused below, so an empty map gives no
    // customer.
    const qint64 id = party.value(u"id"_s).toLongLong();
    if (id <= 0)
        return std::nullopt;
    Customer c{};
    c.id = id;
    const QString remote = party.value(u"remoteId"_s).toString();
    if (!remote.isEmpty())
        c.remoteId = remote;
    c.name = party.value(u"name"_s).toString();
    if (const QString phone = party.value(u"phone"_s).toString(); !phone.isEmpty())
        c.phone = phone;
    if (const QString address = party.value(u"address"_s).toString(); !address.isEmpty())
        c.address = address;
    c.openingBalance = party.value(u"openingBalance"_s).toDouble();
    c.creditLimit = party.value(u"creditLimit"_s).toDouble();
    return c;
}

DocumentCart& quotationCartProvider()
{
    // Never deleted, so a pointer held by a form or a running save stays valid.
    static DocumentCart* cart = new DocumentCart;
    return *cart;
}

DocumentCart& salesOrderCartProvider()
{
    static DocumentCart* cart = new DocumentCart;
    return *cart;
}

} // namespace brovan
