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

void PurchaseCartNotifier::announce(bool changedState)
{
    if (changedState)
        emit changed();
}

void PurchaseCartNotifier::addProduct(const Product& product, double unitCost)
{
    if (!m_saving)
        announce(m_cart.add(product, 1, unitCost));
}

void PurchaseCartNotifier::updateQuantity(qint64 productId, double quantity)
{
    if (!m_saving)
        announce(m_cart.updateQuantity(productId, quantity));
}

void PurchaseCartNotifier::updateUnitPrice(qint64 productId, double unitCost)
{
    if (!m_saving)
        announce(m_cart.updateUnitPrice(productId, unitCost));
}

void PurchaseCartNotifier::removeProduct(qint64 productId)
{
    if (!m_saving)
        announce(m_cart.removeProduct(productId));
}

void PurchaseCartNotifier::setSupplier(const Customer& supplier)
{
    if (!m_saving)
        announce(m_cart.setParty(supplier));
}

void PurchaseCartNotifier::setSupplierFrom(const QVariantMap& party)
{
    if (auto c = DocumentCart::customerFromMap(party))
        setSupplier(*c);
}

void PurchaseCartNotifier::setDiscount(double amount)
{
    if (!m_saving)
        announce(m_cart.setDiscount(amount));
}

void PurchaseCartNotifier::clearCart()
{
    if (!m_saving)
        announce(m_cart.clear());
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

QString PurchaseCartNotifier::requestIdFor(const QByteArray& request)
{
    if (m_pendingRequestId.isEmpty() || m_pendingRequest != request) {
        m_pendingRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_pendingRequest = request;
    }
    return m_pendingRequestId;
}

void PurchaseCartNotifier::forgetRequestId()
{
    m_pendingRequestId.clear();
    m_pendingRequest.clear();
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
