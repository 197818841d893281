#include "features/purchases/providers/purchase_cart.h"

#include "core/database/db_epoch.h"
#include "features/sales/providers/document_cart.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QUuid>
#include <memory>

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

bool PurchaseCartNotifier::announce(bool changedState)
{
    if (changedState) {
        // Another purchase now: a retry of the one sent would not be this one.
        m_pending.reset();
        emit changed();
    }
    return true;
}

bool PurchaseCartNotifier::addProduct(const Product& product, double unitCost)
{
    return !m_saving && announce(m_cart.add(product, 1, unitCost));
}

bool PurchaseCartNotifier::updateQuantity(qint64 productId, double quantity)
{
    return !m_saving && announce(m_cart.updateQuantity(productId, quantity));
}

bool PurchaseCartNotifier::updateUnitPrice(qint64 productId, double unitCost)
{
    return !m_saving && announce(m_cart.updateUnitPrice(productId, unitCost));
}

bool PurchaseCartNotifier::removeProduct(qint64 productId)
{
    return !m_saving && announce(m_cart.removeProduct(productId));
}

bool PurchaseCartNotifier::setSupplier(const Customer& supplier)
{
    return !m_saving && announce(m_cart.setParty(supplier));
}

bool PurchaseCartNotifier::setSupplierFrom(const QVariantMap& party)
{
    if (m_saving)
        return false;
    if (auto c = DocumentCart::customerFromMap(party))
        return setSupplier(*c);
    return true;
}

void PurchaseCartNotifier::refreshSupplier(const Customer& row)
{
    const auto& now = state().party;
    if (!now || now->id != row.id || *now == row)
        return;
    m_cart.setParty(row);
    emit changed();
}

bool PurchaseCartNotifier::setDiscount(double amount)
{
    return !m_saving && announce(m_cart.setDiscount(amount));
}

bool PurchaseCartNotifier::clearCart()
{
    if (m_saving)
        return false;
    m_pending.reset();
    return announce(m_cart.clear());
}

bool PurchaseCartNotifier::beginSave()
{
    if (m_saving)
        return false;
    m_saving = true;
    emit savingChanged();
    return true;
}

void PurchaseCartNotifier::endSave()
{
    if (!m_saving)
        return;
    m_saving = false;
    emit savingChanged();
}

QString PurchaseCartNotifier::holdRequest(PendingPurchase sent)
{
    if (sent.request.clientRequestId.isEmpty())
        sent.request.clientRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_pending = std::move(sent);
    return m_pending->request.clientRequestId;
}

void PurchaseCartNotifier::forgetRequestId()
{
    m_pending.reset();
}

void PurchaseCartNotifier::dropForNewDatabase()
{
    // A save still on its way belongs to the company that was: its end no longer
    // matches the (forgotten) id, so it clears nothing here.
    forgetRequestId();
    announce(m_cart.clear());
}

PurchaseCartNotifier& purchaseCartProvider()
{
    auto& slot = purchaseCartSlot();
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
    QJSEngine::setObjectOwnership(cart, QJSEngine::CppOwnership);
    return cart;
}

} // namespace brovan
