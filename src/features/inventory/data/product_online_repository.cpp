/*
 * Turns catalogue calls into requests through the shared ApiClient and their answers into records.
 * The usual way is to build the path with segment(), await the client, take the value that unwrap
 * gives and pass it to the record's own reader, through objectAnswer for a single record or listOf
 * for several. Deletes and settings writes await the answer but do not read it. An image goes as a
 * multipart form, and a stock adjustment goes through MoneyWrites so that repeating it does not
 * count it twice. The object keeps nothing but the client pointer.
 */
#include "features/inventory/data/product_online_repository.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "features/inventory/data/catalogue_json.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QUrl>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString products = u"/inventory/products"_s;

// Unwraps the answer and insists on an object, so that a list, text or null becomes a
// CatalogueFormatError naming the record instead of reaching a fromJson as an empty object.
QJsonObject objectAnswer(const ApiResponse& r, const QString& what)
{
    const QJsonValue v = ApiClient::unwrap(r);
    if (!v.isObject())
        throw CatalogueFormatError(what + u" answer is not an object"_s);
    return v.toObject();
}

} // namespace

// Made on the first call and bound to the shared client for the rest of the run.
ProductOnlineRepository& ProductOnlineRepository::instance()
{
    static ProductOnlineRepository repository(ApiClient::instance());
    return repository;
}

// Without the check an empty id would turn a product's path into that of the whole collection.
// Blanks alone are refused too, but any other id is encoded as given, with its outer blanks.
// Inside a coroutine the exception reaches the caller when it awaits the task.
QString ProductOnlineRepository::segment(const QString& id)
{
    if (id.trimmed().isEmpty())
        throw std::invalid_argument("an empty id cannot name a catalogue record");
    return pathSegment(id);
}

// Both [..] and {"data": [..]} give the same list. An object whose "data" is null or missing is
// passed on itself, so listOrNull decides what becomes of it.
QJsonArray ProductOnlineRepository::listOf(const QJsonValue& unwrapped, const QString& what)
{
    QJsonValue v = unwrapped;
    if (v.isObject()) {
        const QJsonValue inner = v.toObject().value(u"data"_s);
        if (!inner.isNull() && !inner.isUndefined())
            v = inner;
    }
    return CatalogueJson::listOrNull(v, what);
}

// The coroutines here take their arguments by value because they go on after a suspension, when a
// reference to a caller's temporary would dangle.
QCoro::Task<ProductListPage> ProductOnlineRepository::fetchProducts(ProductQuery query)
{
    const ApiResponse r = co_await m_client->getData(products, query.toQuery());
    // The body goes in whole, not unwrapped, because the page also reads the "summary" and "meta"
    // members that stand beside "data".
    co_return ProductListPage::fromBody(r.body, query.page);
}

QCoro::Task<ProductModel> ProductOnlineRepository::fetchProduct(QString id)
{
    const QString path = products + u'/' + segment(id);
    const ApiResponse r = co_await m_client->getData(path);
    co_return ProductModel::fromJson(objectAnswer(r, u"product"_s));
}

QCoro::Task<ProductModel> ProductOnlineRepository::createProduct(QJsonObject body)
{
    const ApiResponse r = co_await m_client->postData(products, body);
    co_return ProductModel::fromJson(objectAnswer(r, u"product"_s));
}

QCoro::Task<ProductModel> ProductOnlineRepository::updateProduct(QString id, QJsonObject body)
{
    const QString path = products + u'/' + segment(id);
    const ApiResponse r = co_await m_client->patchData(path, body);
    co_return ProductModel::fromJson(objectAnswer(r, u"product"_s));
}

QCoro::Task<> ProductOnlineRepository::deleteProduct(QString id)
{
    const QString path = products + u'/' + segment(id);
    co_await m_client->deleteData(path);
}

QCoro::Task<> ProductOnlineRepository::setProductOnline(QString id, bool online, std::optional<double> onlinePrice)
{
    const QString path = u"/ecommerce/products/"_s + segment(id) + u"/online"_s;
    QJsonObject body{{u"displayEcommerce"_s, online}};
    // Without a price the key is left out, which differs from a price of 0: that one is sent as 0.
    if (onlinePrice)
        body.insert(u"onlinePrice"_s, *onlinePrice);
    co_await m_client->patchData(path, body);
}

// The items travel in one request, in the order given; an empty list still sends {"items": []}.
QCoro::Task<> ProductOnlineRepository::bulkEdit(QList<QJsonObject> items)
{
    QJsonArray list;
    for (const QJsonObject& item : items)
        list.append(item);
    const QJsonObject body{{u"items"_s, list}};
    const QString path = products + u"/bulk-edit"_s;
    co_await m_client->patchData(path, body);
}

QCoro::Task<QString> ProductOnlineRepository::uploadProductImage(QString filePath)
{
    const QFileInfo info(filePath);
    ApiRequest request;
    request.method = "POST";
    request.path = products + u"/media"_s;
    request.sameChange = ApiRequest::fileChange(filePath);
    const QString mime = QMimeDatabase().mimeTypeForFile(info).name();
    // A function that builds the body, not the body itself: each call makes a new form and reads
    // the file again. It holds copies of the path, name and type, so it does not depend on this
    // coroutine's locals.
    request.multipart = [filePath, name = info.fileName(), mime]() -> QHttpMultiPart* {
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        // A double quote in the file name would end the quoted value early, so it becomes an
        // underscore: a"b.png is sent as a_b.png.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
            QString(u"form-data; name=\"file\"; filename=\""_s + QString(name).replace(u'"', u'_') + u'"'));
        part.setHeader(QNetworkRequest::ContentTypeHeader, mime);
        QFile file(filePath);
        if (file.open(QIODevice::ReadOnly))
            part.setBody(file.readAll());
        multi->append(part);
        return multi;
    };
    const ApiResponse r = co_await m_client->send(request);
    const QJsonValue v = ApiClient::unwrap(r);
    const QJsonObject o = v.isObject() ? v.toObject() : QJsonObject();
    co_return CatalogueJson::text(o, u"imageUrl"_s);
}

QCoro::Task<QList<ProductCategory>> ProductOnlineRepository::fetchCategories()
{
    QUrlQuery q;
    q.addQueryItem(u"includeInactive"_s, u"false"_s);
    const ApiResponse r = co_await m_client->getData(u"/inventory/categories"_s, q);
    QList<ProductCategory> out;
    // Elements that are not objects are passed over, so one odd entry does not fail the whole
    // list.
    for (const QJsonValue& e : listOf(ApiClient::unwrap(r), u"the category list"_s))
        if (e.isObject())
            out.append(ProductCategory::fromJson(e.toObject()));
    co_return out;
}

QCoro::Task<ProductCategory> ProductOnlineRepository::createCategory(QJsonObject body)
{
    const ApiResponse r = co_await m_client->postData(u"/inventory/categories"_s, body);
    co_return ProductCategory::fromJson(objectAnswer(r, u"category"_s));
}

QCoro::Task<> ProductOnlineRepository::deleteCategory(QString id)
{
    QUrlQuery q;
    q.addQueryItem(u"strategy"_s, u"block"_s);
    const QString path = u"/inventory/categories/"_s + segment(id);
    co_await m_client->deleteData(path, q);
}

QCoro::Task<QStringList> ProductOnlineRepository::fetchBrands(std::optional<QString> categoryId)
{
    QUrlQuery q;
    // An empty category id counts as none, and the parameter is then left out.
    if (categoryId && !categoryId->isEmpty())
        q.addQueryItem(u"categoryId"_s, *categoryId);
    const ApiResponse r = co_await m_client->getData(products + u"/brands"_s, q);
    QStringList out;
    // No element is skipped here, unlike in the record lists: each one is turned into text by
    // textForm.
    for (const QJsonValue& e : listOf(ApiClient::unwrap(r), u"the brand list"_s))
        out.append(CatalogueJson::textForm(e));
    co_return out;
}

// Sends just the brandList member to the path that the unit settings also use, so neither write
// carries the other's values.
QCoro::Task<> ProductOnlineRepository::updateBrandList(QStringList brands)
{
    const QJsonObject body{{u"brandList"_s, QJsonArray::fromStringList(brands)}};
    co_await m_client->patchData(u"/settings"_s, body);
}

QCoro::Task<ProductFormSettings> ProductOnlineRepository::fetchProductFormSettings()
{
    const ApiResponse r = co_await m_client->getData(u"/settings"_s);
    co_return ProductFormSettings::fromAnswer(ApiClient::unwrap(r));
}

QCoro::Task<> ProductOnlineRepository::updateUnitSettings(UnitSettingsData data)
{
    const QJsonObject body{{u"unitSettings"_s, data.toJson()}};
    co_await m_client->patchData(u"/settings"_s, body);
}

QCoro::Task<QList<StockLevel>> ProductOnlineRepository::fetchStockLevels()
{
    QUrlQuery q;
    q.addQueryItem(u"productType"_s, u"goods"_s);
    const ApiResponse r = co_await m_client->getData(products + u"/stock-levels"_s, q);
    QList<StockLevel> out;
    for (const QJsonValue& e : listOf(ApiClient::unwrap(r), u"the stock levels"_s))
        if (e.isObject())
            out.append(StockLevel::fromJson(e.toObject()));
    co_return out;
}

QCoro::Task<QList<StockMovementRow>> ProductOnlineRepository::fetchStockMovements(QString productId)
{
    QUrlQuery q;
    // Asks for at most 200 movements and requests no further page.
    q.addQueryItem(u"limit"_s, u"200"_s);
    const QString path = u"/inventory/stock-movements/"_s + segment(productId);
    const ApiResponse r = co_await m_client->getData(path, q);
    const QJsonValue v = ApiClient::unwrap(r);
    QJsonArray rows;
    // Stricter about where the list may be than listOf: it is the answer itself or the object's
    // "data". An answer that is neither an array nor an object gives no rows.
    if (v.isArray())
        rows = v.toArray();
    else if (v.isObject())
        rows = CatalogueJson::listOrNull(v.toObject().value(u"data"_s), u"the stock movements"_s);
    QList<StockMovementRow> out;
    for (const QJsonValue& e : rows)
        if (e.isObject())
            out.append(StockMovementRow::fromJson(e.toObject()));
    co_return out;
}

QCoro::Task<QList<catalogue::ProductVariant>> ProductOnlineRepository::fetchVariants(QString productId)
{
    const QString path = products + u'/' + segment(productId) + u"/variants"_s;
    const ApiResponse r = co_await m_client->getData(path);
    QList<catalogue::ProductVariant> out;
    for (const QJsonValue& e : listOf(ApiClient::unwrap(r), u"the variant list"_s))
        if (e.isObject())
            out.append(catalogue::ProductVariant::fromJson(e.toObject()));
    // The parsed objects sorted the attribute names; the answer's text still has the
    // server's order. Each variant takes the next order of the same names.
    const QList<QStringList> orders = CatalogueJson::memberKeyOrders(r.raw, u"attributes"_s);
    // Where the search for the next order begins. It moves only forward, so variants with the same
    // names take their orders in turn: with orders [size, color] and [color, size], the first
    // variant takes the first and the second variant the other.
    qsizetype next = 0;
    for (catalogue::ProductVariant& v : out) {
        // A variant without attributes has nothing to order and leaves the position where it is.
        if (v.attributes.isEmpty())
            continue;
        QStringList names;
        for (const auto& a : v.attributes)
            names.append(a.first);
        // Both sides are compared sorted, so the match depends on which names there are and not on
        // their order.
        names.sort();
        // When no order matches, next stays put: the variant keeps its parsed order and the
        // following one searches from the same place.
        for (qsizetype i = next; i < orders.size(); ++i) {
            QStringList sorted = orders[i];
            sorted.sort();
            if (sorted == names) {
                v.attributes = CatalogueJson::inKeyOrder(v.attributes, orders[i]);
                next = i + 1;
                break;
            }
        }
    }
    co_return out;
}

QCoro::Task<catalogue::ProductVariant> ProductOnlineRepository::createVariant(QString productId, QByteArray body)
{
    ApiRequest req;
    req.method = "POST";
    req.path = products + u'/' + segment(productId) + u"/variants"_s;
    // The bytes go out untouched. Parsing them into a QJsonObject on the way would sort the
    // attribute names and lose the order the caller wrote.
    req.rawBody = std::move(body);
    req.contentType = "application/json";
    const ApiResponse r = co_await m_client->send(std::move(req));
    co_return catalogue::ProductVariant::fromJson(objectAnswer(r, u"variant"_s));
}

QCoro::Task<catalogue::ProductVariant> ProductOnlineRepository::updateVariant(QString productId, QString variantId, QByteArray body)
{
    ApiRequest req;
    req.method = "PATCH";
    req.path = products + u'/' + segment(productId) + u"/variants/"_s + segment(variantId);
    req.rawBody = std::move(body);
    req.contentType = "application/json";
    const ApiResponse r = co_await m_client->send(std::move(req));
    co_return catalogue::ProductVariant::fromJson(objectAnswer(r, u"variant"_s));
}

QCoro::Task<> ProductOnlineRepository::deleteVariant(QString productId, QString variantId)
{
    const QString path = products + u'/' + segment(productId) + u"/variants/"_s + segment(variantId);
    co_await m_client->deleteData(path);
}

// Names the variant and not the change: quantity and mode are left out, so adding 5 and a later,
// different change of the same variant share one key. That is how the later one meets the earlier
// one still in doubt.
QString ProductOnlineRepository::variantStockKey(const QString& productId, const QString& variantId)
{
    return u"variant-stock|"_s + productId + u'|' + variantId;
}

QCoro::Task<MoneyAttempt> ProductOnlineRepository::adjustVariantStock(QString productId, QString variantId, QString mode, double quantity)
{
    const QString path = products + u'/' + segment(productId) + u"/variants/"_s + segment(variantId) + u"/stock"_s;
    // "Add 5" done twice is 10: the change carries a request id, and while an earlier one
    // is in doubt that one goes again as it went.
    // It goes once the request is kept in the file: a session ended meanwhile sends
    // nothing under the next session's token: a change never sent is dropped, one held
    // from before stays in doubt for its own company.
    ApiClient* client = m_client;
    // Taken before the first suspension, so it stands for the session that asked. Made inside the
    // sender below, it would stand for whichever session is current by then, and the check would
    // prove nothing.
    const SessionTicket session;
    const auto outcome = co_await MoneyWrites::send<ApiResponse>(variantStockKey(productId, variantId),
        QJsonObject{{u"quantity"_s, quantity}, {u"mode"_s, mode}}, [client, path, session](QJsonObject body) {
            // The check stands directly before the post, and the post uses the body handed in,
            // since that one carries the request id.
            session.check();
            return client->postData(path, body);
        });
    co_return outcome.attempt;
}

// The shared wording for catalogue calls; catalogueFailureOf gets its text here too.
QString catalogueErrorText(std::exception_ptr error)
{
    // A malformed answer words itself like any other failure.
    return failureText(error);
}

} // namespace brovan
