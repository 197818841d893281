#include "features/inventory/providers/product_variants_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/domain/unit_library.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/inventory/data/catalogue_json.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/sales/providers/remote_list_state.h"
#include "features/inventory/domain/catalogue_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ProductVariantsController::ProductVariantsController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ProductVariantsController::accessChanged);
    // The product is a server id of the company open now, the list the cache's value of
    // its scope: in the next company's file the id names another product, or none. The
    // screen lets it go, as the employee profile does.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setProductId(QString()); });
}

bool ProductVariantsController::refuseOtherFile()
{
    if (!m_productId.isEmpty() && m_productUnder.holds())
        return false;
    showError(t(u"ui_inventory.edit_of_another_file"_s));
    return true;
}

bool ProductVariantsController::canEdit() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(editPermission));
}

bool ProductVariantsController::canAdjust() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(adjustPermission));
}

void ProductVariantsController::setProductId(const QString& id)
{
    if (!assignIfChanged(m_productId, id))
        return;
    m_productUnder = ScopeTicket();
    // The product's variants are the provider's, kept per product until a screen
    // changes them: the product page and this screen show the same list.
    delete m_watch;
    m_watch = nullptr;
    m_value = nullptr;
    if (!id.isEmpty()) {
        m_watch = new QObject(this);
        m_value = CatalogueProviders::productVariantsProvider(id, m_watch);
        connect(m_value, &RemoteValue::changed, m_watch, [this] { rebuildItems(); });
    }
    rebuildItems();
}

bool ProductVariantsController::loading() const
{
    return m_value && m_value->loading();
}

QString ProductVariantsController::loadError() const
{
    return RemoteList::error(m_value);
}

void ProductVariantsController::reload()
{
    reloadAsync();
}

QCoro::Task<> ProductVariantsController::reloadAsync()
{
    if (m_productId.isEmpty())
        co_return;
    CatalogueProviders::invalidateVariants(m_productId); // the product page shows them too
    co_await remoteValueSettled(m_value);
}

void ProductVariantsController::rebuildItems()
{
    // The previous list stays in view until the new one arrives.
    m_items.clear();
    for (const catalogue::ProductVariant& v : CatalogueProviders::variantsOf(m_value)) {
        QStringList parts;
        QVariantList attrs;
        for (const auto& [k, val] : v.attributes) {
            parts.append(k + u": "_s + val);
            attrs.append(QVariantMap{{u"name"_s, k}, {u"value"_s, val}});
        }
        QString sub = v.sku;
        if (v.barcode && !v.barcode->isEmpty())
            sub += u" · "_s + *v.barcode;
        m_items.append(QVariantMap{
            {u"id"_s, v.id},
            {u"title"_s, parts.isEmpty() ? v.sku : parts.join(u" · "_s)},
            {u"subtitle"_s, sub},
            {u"sku"_s, v.sku},
            {u"barcode"_s, v.barcode.value_or(QString())},
            {u"salePrice"_s, v.salePrice ? QVariant(*v.salePrice) : QVariant()},
            {u"salePriceText"_s, v.salePrice ? CatalogueText::oneDecimalNumber(*v.salePrice) : QString()},
            {u"costPriceText"_s, v.costPrice ? CatalogueText::oneDecimalNumber(*v.costPrice) : QString()},
            // A variant is counted in pieces; the unit's own name, not its code.
            {u"stockText"_s, Fmt::localiseDigits(QString::number(qint64(std::round(v.currentStock)))) + u' ' + CatalogueText::unitName(u"pcs"_s)},
            {u"attributes"_s, attrs},
        });
    }
    emit listChanged();
}

QString ProductVariantsController::decimalOnly(const QString& text)
{
    static const QRegularExpression re(u"^\\d*\\.?\\d*"_s);
    return re.match(text).captured(0);
}

QJsonObject ProductVariantsController::variantPayload(const QString& sku, const QString& barcode, const QString& salePrice,
    const QString& costPrice, const QVariantList& attributes)
{
    QJsonObject p;
    p.insert(u"sku"_s, sku.trimmed());
    if (!barcode.trimmed().isEmpty())
        p.insert(u"barcode"_s, barcode.trimmed());
    // The names and values; their order goes in variantBody's text, QJsonObject keeps none.
    QJsonObject attrs;
    for (const auto& [name, value] : variantAttributes(attributes))
        attrs.insert(name, value);
    p.insert(u"attributes"_s, attrs);
    // An empty price is left out; one that does not read never gets this far (the save
    // refuses it with its reason, see priceProblem).
    if (const auto v = readTypedNumber(salePrice))
        p.insert(u"salePrice"_s, *v);
    if (const auto v = readTypedNumber(costPrice))
        p.insert(u"costPrice"_s, *v);
    return p;
}

QString ProductVariantsController::priceProblem(const QString& salePrice, const QString& costPrice)
{
    for (const QString* text : {&salePrice, &costPrice}) {
        const TypedNumber n = checkTypedNumber(*text, NumberRule::NonNegative, 0.0);
        if (!n.ok())
            return n.errorKey;
    }
    return {};
}

QList<QPair<QString, QString>> ProductVariantsController::variantAttributes(const QVariantList& attributes)
{
    QList<QPair<QString, QString>> out;
    for (const QVariant& row : attributes) {
        const QVariantMap m = row.toMap();
        const QString name = m.value(u"name"_s).toString().trimmed();
        if (name.isEmpty())
            continue;
        const QString value = m.value(u"value"_s).toString().trimmed();
        const auto same = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == name; });
        if (same != out.end())
            same->second = value;
        else
            out.append({name, value});
    }
    return out;
}

QByteArray ProductVariantsController::variantBody(const QString& sku, const QString& barcode, const QString& salePrice,
    const QString& costPrice, const QVariantList& attributes)
{
    // The server keeps the attributes in the order the request writes them, and the
    // list reads them back in its answer's order: the user's order survives the save.
    return CatalogueJson::textWithOrderedMember(
        variantPayload(sku, barcode, salePrice, costPrice, attributes), u"attributes"_s, variantAttributes(attributes));
}

void ProductVariantsController::save(const QString& variantId, const QString& sku, const QString& barcode,
    const QString& salePrice, const QString& costPrice, const QVariantList& attributes)
{
    saveAsync(variantId, sku, barcode, salePrice, costPrice, attributes);
}

QCoro::Task<bool> ProductVariantsController::saveAsync(
    QString variantId, QString sku, QString barcode, QString salePrice, QString costPrice, QVariantList attributes)
{
    QPointer guard{this};
    if (refuseWithout(QString::fromLatin1(editPermission)) || refuseOtherFile())
        co_return false;
    if (sku.trimmed().isEmpty()) {
        showInfo(t(u"auto.enter_sku"_s));
        co_return false;
    }
    // A price that does not read is refused, not left out of the request unseen.
    if (const QString problem = priceProblem(salePrice, costPrice); !problem.isEmpty()) {
        showInfo(t(problem));
        co_return false;
    }
    if (busy())
        co_return false;
    const QByteArray payload = variantBody(sku, barcode, salePrice, costPrice, attributes);
    const bool ok = co_await runWrite(
        [productId = m_productId, variantId, payload]() -> QCoro::Task<> {
            if (variantId.isEmpty())
                co_await ProductOnlineRepository::instance().createVariant(productId, payload);
            else
                co_await ProductOnlineRepository::instance().updateVariant(productId, variantId, payload);
        },
        {.failureKey = u"ui_inventory.error_x"_s, .wordFailure = catalogueErrorText, .saved = QVariant(true)});
    if (!ok || !guard)
        co_return ok;
    co_await reloadAsync();
    co_return true;
}

void ProductVariantsController::remove(const QString& variantId)
{
    removeAsync(variantId);
}

QCoro::Task<bool> ProductVariantsController::removeAsync(QString variantId)
{
    QPointer guard{this};
    if (refuseWithout(QString::fromLatin1(editPermission)) || refuseOtherFile())
        co_return false;
    const ScopeTicket sent = m_productUnder;
    const QString failure = co_await catalogueFailureOf(ProductOnlineRepository::instance().deleteVariant(m_productId, variantId));
    // Answered after the file changed: the screen let the product go, nobody is told.
    if (!guard || !sent)
        co_return failure.isEmpty();
    const bool removed = co_await showFailureOrReload(failure);
    co_return removed;
}

QCoro::Task<bool> ProductVariantsController::showFailureOrReload(QString failure)
{
    if (!failure.isEmpty()) {
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    co_await reloadAsync();
    co_return true;
}

std::optional<double> ProductVariantsController::stockQuantity(const QString& mode, const QString& text)
{
    const std::optional<double> read = readTypedNumber(text);
    if (!read)
        return std::nullopt;
    const double q = *read;
    if (mode == u"set"_s)
        return q >= 0 ? std::optional<double>(q) : std::nullopt;
    if (mode == u"add"_s || mode == u"subtract"_s)
        return q > 0 ? std::optional<double>(q) : std::nullopt;
    return std::nullopt;
}

bool ProductVariantsController::adjustStock(const QString& variantId, const QString& mode, const QString& quantity)
{
    if (!stockQuantity(mode, quantity))
        return false;
    adjustStockAsync(variantId, mode, quantity);
    return true;
}

QCoro::Task<bool> ProductVariantsController::adjustStockAsync(QString variantId, QString mode, QString quantity)
{
    QPointer guard{this};
    if (refuseWithout(QString::fromLatin1(adjustPermission)))
        co_return false;
    const auto q = stockQuantity(mode, quantity);
    if (!q || refuseOtherFile())
        co_return false;
    const ScopeTicket under = m_productUnder;
    QString failure;
    MoneyAttempt sent;
    try {
        sent = co_await ProductOnlineRepository::instance().adjustVariantStock(m_productId, variantId, mode, *q);
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard || !under)
        co_return failure.isEmpty();
    const bool adjusted = co_await showFailureOrReload(failure);
    if (!adjusted || !guard)
        co_return adjusted;
    // The earlier change in doubt went instead of this one: say so, as the list shows it.
    if (sent.changed) {
        const QString heldMode = sent.body.value(u"mode"_s).toString();
        showError(t(u"auto.stock_change_held_sent"_s,
            {{u"mode"_s, t(u"auto.stock_"_s + heldMode)}, {u"quantity"_s, Fmt::qty(sent.body.value(u"quantity"_s).toDouble())}}));
        co_return false;
    }
    co_return true;
}

} // namespace brovan
