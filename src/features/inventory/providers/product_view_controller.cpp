#include "features/inventory/providers/product_view_controller.h"

#include "core/access/access_control_provider.h"
#include "core/domain/unit_library.h"
#include "core/network/api_config.h"
#include "core/utils/fmt.h"
#include "features/inventory/data/category_tree.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/providers/product_list_controller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using CatalogueText::oneDecimalNumber;

namespace {
// A figure as the view shows it: one decimal place kept, in the interface's digits.
QString shown(double v)
{
    return Fmt::localiseDigits(oneDecimalNumber(v));
}
} // namespace

} // namespace

ProductViewController::ProductViewController(QObject* parent)
    : FormController(parent), m_repo(ProductRepository::forCurrentDatabase())
{
}

bool ProductViewController::canDelete() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(ProductListController::deletePermission));
}

void ProductViewController::setProductId(qint64 id)
{
    if (id == m_id)
        return;
    m_id = id;
    delete m_live;
    delete m_liveMovements;
    m_loading = true;
    m_live = m_repo.watchProduct(id, this);
    connect(m_live, &LiveQueryBase::changed, this, &ProductViewController::onProduct);
    m_liveMovements = m_repo.watchMovements(id, this);
    connect(m_liveMovements, &LiveQueryBase::changed, this, [this] {
        double in = 0, out = 0;
        m_movements = ledger(m_liveMovements->value(), &in, &out);
        m_totalIn = shown(in);
        m_totalOut = shown(out);
        m_movementsLoading = false;
        emit movementsChanged();
    });
    emit productChanged();
}

void ProductViewController::onProduct()
{
    m_loading = false;
    m_row = m_live->value();
    m_found = m_row.has_value();
    m_product = m_row ? describe(*m_row, m_categoryLabel) : QVariantMap();
    emit productChanged();
    if (!m_row)
        return;
    const QString category = m_row->categoryId.value_or(QString());
    if (!category.isEmpty() && category != m_categoryFor) {
        m_categoryFor = category;
        loadCategory(category);
    }
    const QString remote = m_row->remoteId.value_or(QString());
    if (!remote.isEmpty() && remote != m_variantsFor) {
        m_variantsFor = remote;
        loadVariants();
    }
}

QVariantMap ProductViewController::describe(const Product& p, const QString& categoryLabel)
{
    const QJsonObject attrs = QJsonDocument::fromJson(p.customAttributes.toUtf8()).object();
    QString image;
    if (const QJsonValue imgs = attrs.value(u"images"_s); imgs.isArray() && !imgs.toArray().isEmpty())
        image = CatalogueText::loadableImageUrl(imgs.toArray().first().toString(), ApiConfig::baseUrl());
    const double profit = p.salePrice - p.costPrice;
    const double margin = p.salePrice > 0 ? profit / p.salePrice * 100 : 0;
    return {
        {u"localId"_s, p.id},
        {u"remoteId"_s, p.remoteId.value_or(QString())},
        {u"name"_s, p.name},
        {u"sku"_s, p.sku.value_or(QString()).isEmpty() ? u"N/A"_s : *p.sku},
        {u"barcode"_s, p.barcode.value_or(QString())},
        {u"brand"_s, p.brand.value_or(QString())},
        {u"category"_s, categoryLabel},
        {u"isActive"_s, p.isActive},
        {u"description"_s, p.description.value_or(QString())},
        {u"unit"_s, p.unit},
        // Unit codes ("pcs") shown by their names.
        {u"purchaseUnit"_s, unitLabel(p.purchaseUnit)},
        {u"saleUnit"_s, unitLabel(p.saleUnit)},
        {u"trackInventory"_s, p.trackInventory},
        {u"stockText"_s, shown(p.currentStock) + u' ' + unitLabel(p.unit)},
        {u"stockState"_s, CatalogueText::stockState(p.trackInventory, p.currentStock, p.reorderLevel)},
        {u"reorderText"_s, p.reorderLevel > 0 ? shown(p.reorderLevel) + u' ' + unitLabel(p.unit) : QString()},
        {u"vatText"_s, p.vatRate > 0 ? shown(p.vatRate) + u'%' : QString()},
        {u"costPrice"_s, p.costPrice},
        {u"salePrice"_s, p.salePrice},
        {u"wholesalePrice"_s, p.wholesalePrice},
        {u"profit"_s, profit},
        {u"marginText"_s, Fmt::localiseDigits(QString::number(margin, 'f', 1)) + u'%'},
        {u"imageUrl"_s, image},
        {u"synced"_s, p.isSynced},
    };
}

QVariantList ProductViewController::ledger(const std::vector<StockMovement>& rows, double* in, double* out)
{
    QVariantList list;
    *in = 0;
    *out = 0;
    for (const StockMovement& m : rows) {
        QString tone = u"out"_s, sign = u"-"_s;
        if (m.movementType == u"in"_s) {
            tone = u"in"_s;
            sign = u"+"_s;
            *in += m.quantity;
        } else if (m.movementType == u"adjustment"_s) {
            tone = u"adjustment"_s;
            sign.clear();
        } else {
            *out += m.quantity;
        }
        list.append(QVariantMap{
            {u"date"_s, Fmt::date(m.date)},
            {u"type"_s, m.referenceType.toUpper()},
            {u"reference"_s, m.referenceNo.isEmpty() ? u"—"_s : m.referenceNo},
            {u"qty"_s, sign + shown(m.quantity)},
            {u"tone"_s, tone},
            {u"stockAfter"_s, shown(m.stockAfter)},
        });
    }
    return list;
}

QCoro::Task<> ProductViewController::loadCategory(QString categoryId)
{
    QPointer guard{this};
    QString label;
    try {
        const QList<ProductCategory> list = co_await ProductOnlineRepository::instance().fetchCategories();
        const CategoryTree::Index index = CategoryTree::indexById(list);
        if (const auto it = index.constFind(categoryId); it != index.cend())
            label = CategoryTree::breadcrumb(*it, u"bn"_s, index);
    } catch (...) {
        // Without the server the category chip is left out.
    }
    if (!guard)
        co_return;
    m_categoryLabel = label;
    if (m_row)
        m_product = describe(*m_row, m_categoryLabel);
    emit productChanged();
}

void ProductViewController::reloadVariants()
{
    loadVariants();
}

QCoro::Task<> ProductViewController::loadVariants()
{
    QPointer guard{this};
    const QString remote = m_variantsFor;
    if (remote.isEmpty())
        co_return;
    m_variantsLoading = true;
    m_variantsError.clear();
    emit variantsChanged();
    QVariantList out;
    QString failure;
    try {
        const QList<catalogue::ProductVariant> list = co_await ProductOnlineRepository::instance().fetchVariants(remote);
        for (const catalogue::ProductVariant& v : list) {
            QStringList values;
            for (const auto& [k, val] : v.attributes)
                if (!val.isEmpty())
                    values.append(val);
            out.append(QVariantMap{{u"title"_s, values.isEmpty() ? v.sku : values.join(u" / "_s)},
                {u"line"_s, v.sku + u" · "_s + Fmt::localiseDigits(CatalogueText::viewNumber(v.currentStock)) + u' ' + unitLabel(u"pcs"_s)},
                {u"isActive"_s, v.isActive}});
        }
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return;
    m_variantsLoading = false;
    m_variants = out;
    m_variantsError = failure;
    emit variantsChanged();
}

void ProductViewController::deleteProduct()
{
    deleteProductAsync();
}

QCoro::Task<bool> ProductViewController::deleteProductAsync()
{
    QPointer guard{this};
    if (!canDelete()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    if (busy() || m_id <= 0)
        co_return false;
    setBusy(true);
    QString failure;
    try {
        co_await m_repo.deleteProduct(m_id);
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty()) {
        showError(t(u"auto.delete_failed"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    showSuccess(t(u"auto.product_deleted"_s));
    emit closed();
    co_return true;
}

} // namespace brovan
