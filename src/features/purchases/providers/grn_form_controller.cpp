/*
 * Drives the goods-received-note form over a cart shared by the whole process. Edits go to the
 * cart, whose change signal comes back here to tidy the typed texts and refresh the view. The form
 * itself holds just those texts and a revision counter, so a field can show something other than
 * the cart's quantity while it is half typed. Saving checks a copy of the cart, locks the cart,
 * stores the note and unlocks it again, even if the form was closed meanwhile.
 */
#include "features/purchases/providers/grn_form_controller.h"

#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/purchases/providers/purchase_carts.h"
#include "features/purchases/providers/purchase_providers.h"
#include "features/sales/providers/document_cart.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The pointer leads into the cart's own list, so use it before the cart changes and do not keep
// it.
const GrnCartItem* grnFormLine(qint64 productId)
{
    for (const GrnCartItem& l : GrnCartNotifier::instance().state().items)
        if (l.productId == productId)
            return &l;
    return nullptr;
}

// A quantity as a field shows it: up to three decimals, trailing zeros dropped.
QString grnFormQtyText(double q)
{
    // 2.5 becomes "2.500" and then "2.5"; 10 becomes "10.000", then "10.", then "10". The decimal
    // point stops the loop before it eats the zero of the 10.
    QString text = QString::number(std::isfinite(q) ? q : 0.0, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A tiny negative such as -0.0004 rounds to "-0.000" and would end as "-0".
    return text == u"-0"_s ? u"0"_s : text;
}

} // namespace

GrnFormController::GrnFormController(QObject* parent) : FormController(parent)
{
    GrnCartNotifier& cart = GrnCartNotifier::instance();
    connect(&cart, &GrnCartNotifier::changed, this, [this] {
        // Without this, a product removed and added again would show the text typed for its former
        // line.
        for (auto it = m_texts.begin(); it != m_texts.end();) // lines gone (removed, stored)
            it = grnFormLine(it.key()) ? std::next(it) : m_texts.erase(it);
        // line() and quantityText() have no notify signal of their own; a binding that also reads
        // revision is evaluated again.
        ++m_revision;
        emit cartChanged();
    });
    // saving() joins the form's busy state with the cart's lock, so a change of either is
    // announced. The cart's part also covers a save begun by a form that has since closed.
    connect(&cart, &GrnCartNotifier::savingChanged, this, &GrnFormController::savingChanged);
    connect(this, &FormController::busyChanged, this, &GrnFormController::savingChanged);
}

QVariantMap GrnFormController::supplier() const
{
    const auto& s = GrnCartNotifier::instance().state().selectedSupplier;
    return s ? s->toJson().toVariantMap() : QVariantMap{};
}

int GrnFormController::itemCount() const
{
    return int(GrnCartNotifier::instance().state().items.size());
}

double GrnFormController::grandTotal() const
{
    return GrnCartNotifier::instance().state().grandTotal();
}

bool GrnFormController::saving() const
{
    return busy() || GrnCartNotifier::instance().saving();
}

QVariantMap GrnFormController::line(int index) const
{
    const auto& items = GrnCartNotifier::instance().state().items;
    if (index < 0 || size_t(index) >= items.size())
        return {};
    const GrnCartItem& l = items[size_t(index)];
    // receivedQty is the cart's number and quantityText the field's text; they can differ while a
    // quantity is half typed.
    return {{u"productId"_s, l.productId}, {u"name"_s, l.productName}, {u"receivedQty"_s, l.receivedQty},
        {u"quantityText"_s, quantityText(l.productId)}, {u"unitCost"_s, l.unitCost}, {u"total"_s, l.total},
        {u"costTotalText"_s,
            t(u"ui_purchases.cost_total_fmt"_s, {{u"cost"_s, Fmt::money(l.unitCost)}, {u"total"_s, Fmt::money(l.total)}})}};
}

QString GrnFormController::costStockText(const QVariantMap& product)
{
    const double stock = product.value(u"currentStock"_s).toDouble();
    // Stock is shown without decimals: 12.6 reads as 13.
    return t(u"ui_purchases.cost_stock_fmt"_s,
        {{u"cost"_s, Fmt::money(product.value(u"costPrice"_s).toDouble())},
            {u"stock"_s, Fmt::localiseDigits(QString::number(std::isfinite(stock) ? stock : 0.0, 'f', 0))}});
}

void GrnFormController::setSupplierFrom(const QVariantMap& party)
{
    if (const auto supplier = DocumentCart::customerFromMap(party))
        GrnCartNotifier::instance().setSupplier(*supplier);
}

void GrnFormController::addProduct(const QVariantMap& product)
{
    // Just id, name and cost are filled in; the other fields keep their defaults. A missing or
    // unreadable id reads as 0 and is refused below.
    Product row{};
    row.id = product.value(u"id"_s).toLongLong();
    if (row.id <= 0)
        return;
    row.name = product.value(u"name"_s).toString();
    // The line's cost is the product's and is not edited on the note. One below 0 would
    // take money off what is owed to the supplier, and one that is no number would be
    // booked as free goods: neither gives a line (as on the new purchase), the product's
    // cost is corrected first.
    const double cost = product.value(u"costPrice"_s).toDouble();
    // Infinity would pass cost >= 0, hence the isfinite test.
    if (!(std::isfinite(cost) && cost >= 0)) {
        showError(t(u"auto.cost_price_not_usable"_s));
        return;
    }
    row.costPrice = cost;
    GrnCartNotifier::instance().addProduct(row);
}

QString GrnFormController::quantityText(qint64 productId) const
{
    if (const auto typed = m_texts.constFind(productId); typed != m_texts.constEnd())
        return Fmt::localiseDigits(*typed);
    const GrnCartItem* l = grnFormLine(productId);
    return l ? Fmt::localiseDigits(grnFormQtyText(l->receivedQty)) : QString();
}

bool GrnFormController::editReceived(qint64 productId, const QString& text)
{
    const GrnCartItem* current = grnFormLine(productId);
    // The line is gone, so there is nothing to refuse.
    if (!current)
        return true;
    if (GrnCartNotifier::instance().saving()) {
        // Forgetting the text makes the field fall back to the cart's quantity, the one being
        // saved.
        m_texts.remove(productId);
        return false;
    }
    const std::optional<double> read = readTypedNumber(text);
    if (!read) {
        // Half typed ("", "2."): the line keeps its quantity and the field its text; a
        // save refuses the field while it reads as no number.
        m_texts.insert(productId, text);
        return true;
    }
    const double typed = *read;
    if (typed < 0) {
        // With 5 in the cart and "-2" typed, the field returns to 5.
        m_texts.remove(productId);
        showError(t(u"ui_purchases.received_qty_negative"_s, {{u"name"_s, current->productName}}));
        return false;
    }
    // Stored before the cart is updated, so a listener that calls quantityText during the update
    // finds the new text.
    m_texts.insert(productId, text);
    GrnCartNotifier::instance().updateQty(productId, typed);
    return true;
}

void GrnFormController::removeProduct(qint64 productId)
{
    GrnCartNotifier::instance().removeProduct(productId);
}

void GrnFormController::save()
{
    // The task is dropped on purpose of the call: a QCoro task starts at once and runs to its end
    // without being awaited.
    saveAsync();
}

QCoro::Task<qint64> GrnFormController::saveAsync()
{
    if (busy())
        co_return 0;
    if (refuseWithout(u"purchasing.grn.create"_s))
        co_return 0;
    GrnCartNotifier* cart = &GrnCartNotifier::instance(); // process-wide: outlives this form
    // A copy, so the checks and the service work on the same items across the suspension.
    const GrnCartState snapshot = cart->state();
    if (!snapshot.selectedSupplier) {
        showInfo(t(u"auto.select_supplier"_s));
        co_return 0;
    }
    if (snapshot.items.empty()) {
        showInfo(t(u"auto.add_at_least_one_product"_s));
        co_return 0;
    }
    // !(x >= 0) also catches NaN, which x < 0 would let through. A quantity of 0 passes.
    const auto negative = std::find_if(
        snapshot.items.begin(), snapshot.items.end(), [](const GrnCartItem& l) { return !(l.receivedQty >= 0); });
    if (negative != snapshot.items.end()) {
        showError(t(u"ui_purchases.received_qty_negative"_s, {{u"name"_s, negative->productName}}));
        co_return 0;
    }
    // A field reading "2." may belong to a line that still holds 5; saving then would store a
    // quantity the user does not see. Lines without typed text are skipped.
    for (const GrnCartItem& l : snapshot.items) {
        const auto typed = m_texts.constFind(l.productId);
        if (typed == m_texts.constEnd())
            continue;
        if (!typedOrShown(*typed, NumberRule::NonNegative, t(u"ui_purchases.received_qty_of_x"_s, {{u"name"_s, l.productName}})))
            co_return 0;
    }
    // The lock is taken after the checks, so no early return leaves the cart locked. From here on
    // endSave must be reached, which is why the catch below takes every exception.
    if (!cart->beginSave()) // a save of this cart from a closed form is still running
        co_return 0;
    QPointer guard{this};
    const QString savedText = t(u"auto.grn_saved_and_stock_updated"_s);
    setBusy(true);
    qint64 id = 0;
    std::optional<QString> failure;
    try {
        id = co_await PurchaseProviders::grnServiceProvider().createGrn(snapshot.items, snapshot.selectedSupplier->id);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    // Comes before the guard test, because the cart must be released even when the form is gone.
    cart->endSave(!failure);
    // The form was destroyed during the save: no member may be touched, but the caller still gets
    // the id.
    if (!guard)
        co_return failure ? 0 : id;
    // Cleared before the messages and saved(), so their handlers find the form no longer busy.
    setBusy(false);
    if (failure) {
        showError(t(u"ui_purchases.error_x"_s, {{u"error"_s, *failure}}));
        co_return 0;
    }
    showSuccess(savedText);
    emit saved(id);
    co_return id;
}

} // namespace brovan
