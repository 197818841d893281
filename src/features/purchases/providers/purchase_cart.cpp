/*
 * Puts one process-wide purchase cart behind a lock and hands its edits to the shared line cart. A
 * save brackets its work with beginSave and endSave; the cart is locked in between, and also while
 * a purchase sent from it is in doubt. clearCart is refused under that lock, so it can empty the
 * cart only after endSave. The supplier refresh and the drop for a new database pass the lock.
 */
#include "features/purchases/providers/purchase_cart.h"

#include "core/database/db_epoch.h"
#include "core/utils/assign.h"
#include "core/network/money_write.h"
#include "features/sales/providers/document_cart.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

std::unique_ptr<PurchaseCartNotifier>& purchaseCartSlot()
{
    static std::unique_ptr<PurchaseCartNotifier> slot;
    return slot;
}

} // namespace

PurchaseCartNotifier::PurchaseCartNotifier()
{
    // Local contact and product ids mean nothing in another company's file.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &PurchaseCartNotifier::dropForNewDatabase);
}

// Returns true even when nothing changed, so a caller reads false as "locked" and not as "no
// effect"; only the signal depends on the change.
bool PurchaseCartNotifier::announce(bool changedState)
{
    if (changedState)
        emit changed();
    return true;
}

bool PurchaseCartNotifier::addProduct(const Product& product, double unitCost)
{
    return !locked() && announce(m_cart.add(product, 1, unitCost));
}

bool PurchaseCartNotifier::updateQuantity(qint64 productId, double quantity)
{
    return !locked() && announce(m_cart.updateQuantity(productId, quantity));
}

bool PurchaseCartNotifier::updateUnitPrice(qint64 productId, double unitCost)
{
    return !locked() && announce(m_cart.updateUnitPrice(productId, unitCost));
}

bool PurchaseCartNotifier::removeProduct(qint64 productId)
{
    return !locked() && announce(m_cart.removeProduct(productId));
}

bool PurchaseCartNotifier::setSupplier(const Customer& supplier)
{
    return !locked() && announce(m_cart.setParty(supplier));
}

bool PurchaseCartNotifier::setSupplierFrom(const QVariantMap& party)
{
    if (locked())
        return false;
    // A map that yields no customer leaves the supplier alone and still counts as accepted.
    if (auto c = DocumentCart::customerFromMap(party))
        return setSupplier(*c);
    return true;
}

void PurchaseCartNotifier::refreshSupplier(const Customer& row)
{
    const auto& now = state().party;
    // Another id would be a change of supplier, which the lock must judge; an equal row would only
    // cause a needless signal.
    if (!now || now->id != row.id || *now == row)
        return;
    m_cart.setParty(row);
    emit changed();
}

bool PurchaseCartNotifier::setDiscount(double amount)
{
    return !locked() && announce(m_cart.setDiscount(amount));
}

bool PurchaseCartNotifier::clearCart()
{
    if (locked())
        return false;
    return announce(m_cart.clear());
}

bool PurchaseCartNotifier::beginSave()
{
    // Tests m_saving and not locked(), so a cart in doubt can still start the save that sends its
    // request again.
    if (!assignIfChanged(m_saving, true))
        return false;
    emit savingChanged();
    return true;
}

void PurchaseCartNotifier::endSave()
{
    if (assignIfChanged(m_saving, false))
        emit savingChanged();
}

QString PurchaseCartNotifier::saleKey()
{
    return u"new-purchase|cart"_s;
}

bool PurchaseCartNotifier::locked() const
{
    return m_saving || MoneyWrites::inDoubt(saleKey());
}

void PurchaseCartNotifier::dropForNewDatabase()
{
    announce(m_cart.clear());
}

PurchaseCartNotifier& purchaseCartProvider()
{
    auto& slot = purchaseCartSlot();
    // The constructor is private to this friend, so std::make_unique could not call it.
    if (!slot)
        slot.reset(new PurchaseCartNotifier());
    return *slot;
}

void resetPurchaseCartForTests()
{
    purchaseCartSlot().reset(new PurchaseCartNotifier());
}

PurchaseCartNotifier* PurchaseCartQml::create(QQmlEngine*, QJSEngine*)
{
    PurchaseCartNotifier* cart = &purchaseCartProvider();
    // The slot's unique_ptr owns the cart; without this the QML engine could delete it too.
    QJSEngine::setObjectOwnership(cart, QJSEngine::CppOwnership);
    return cart;
}

} // namespace brovan
