/*
 * Holds what a trade form keeps beside its cart and passes edits on. A new discount goes to the
 * subclass's applyDiscount, while notes and payment method are only announced. Products arrive in
 * a chain: watchProducts starts the watch, its changes call the subclass's refreshProducts, and
 * showProducts fills search and index; it reads through the watch, so watchProducts has to come
 * first.
 */
#include "features/sales/providers/trade_form_controller.h"

#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/inventory/providers/active_products_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

TradeFormController::TradeFormController(LineActions lineActions, QObject* parent)
    : FormController(parent)
    , m_lines(new LineRowsModel(std::move(lineActions), this))
    , m_productMatches(new ProductSearchModel(this))
    // The figures the form writes into its fields are in the interface's digits, as the
    // user would type them; the shared reader takes either.
    , m_discountText(Fmt::localiseDigits(u"0"_s))
{
    connect(m_lines, &LineRowsModel::refused, this, [this](const QString& key) { showError(t(key)); });
}

void TradeFormController::setDiscountType(const QString& type)
{
    m_discountType = NewSaleRules::discountTypeFrom(type);
    emit formChanged();
    applyDiscount(); // the text stays; it is read the new way
}

void TradeFormController::setDiscountText(const QString& text)
{
    if (!assignIfChanged(m_discountText, text))
        return;
    emit formChanged();
    applyDiscount();
    emit figuresChanged(); // the discount's refusal, when the amount itself stays
}

void TradeFormController::setNotes(const QString& text)
{
    if (assignIfChanged(m_notes, text))
        emit formChanged();
}

void TradeFormController::setPaymentMethod(const QString& key)
{
    if (assignIfChanged(m_paymentMethod, NewSaleRules::methodOrCash(key)))
        emit formChanged();
}

QString TradeFormController::discountError() const
{
    return NewSaleRules::amountError(m_discountText, t(u"auto.discount"_s));
}

void TradeFormController::watchProducts()
{
    m_products = new ActiveProductsWatch(this);
    connect(m_products, &ActiveProductsWatch::changed, this, &TradeFormController::refreshProducts);
}

void TradeFormController::showProducts()
{
    const auto& all = m_products->products();
    m_productIndex.clear();
    m_productIndex.reserve(qsizetype(all.size()));
    for (size_t i = 0; i < all.size(); ++i)
        m_productIndex.insert(all[i].id, int(i));
    m_productMatches->setProducts(all);
}

const Product* TradeFormController::productById(qint64 id) const
{
    // The index holds positions in the watch's list, so it must be rebuilt by showProducts
    // whenever that list changes; the pointer must not be kept past such a change.
    const auto it = m_productIndex.constFind(id);
    return it == m_productIndex.constEnd() ? nullptr : &m_products->products()[size_t(*it)];
}

bool TradeFormController::takePendingFocus(qint64 productId)
{
    // With nothing pending the optional equals no id, so the answer is false.
    if (m_pendingFocus != productId)
        return false;
    m_pendingFocus.reset();
    return true;
}

void TradeFormController::focusLine(qint64 productId)
{
    // Stored before the signal, so a row already drawn can take it while the signal is handled and
    // a later one when it is made.
    m_pendingFocus = productId;
    emit focusLineRequested(productId);
}

} // namespace brovan
