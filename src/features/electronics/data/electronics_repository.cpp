/*
 * Sends the electronics shop's and the EMI contracts' requests through ApiClient and turns the
 * replies into model structs. A repository call usually copies its arguments into a lambda that
 * eleCall runs, so failures leave as ElectronicsException; lookupSerial instead chains serials()
 * and saleObject(). Lists share one path: unwrap the envelope, check for a list, build a row from
 * each object. The EmiApi functions reuse that path without eleCall, so errors keep their type for
 * paymentFailureText to sort. Building a payment body is separate from sending it, which lets a
 * caller send the same body again.
 */
#include "features/electronics/data/electronics_repository.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_put.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString eleBase = u"/electronics"_s;

// The repository's list reading: the envelope's "data" (or the body), none as empty, a
// value of another kind fails the call; members that are not objects are skipped.
QList<QJsonObject> eleListObjects(const QJsonValue& unwrapped, const QString& what)
{
    if (unwrapped.isNull() || unwrapped.isUndefined())
        return {};
    if (!unwrapped.isArray())
        throw JsonFormatError(what + u" is not a list"_s);
    return JsonRead::objects(unwrapped.toArray());
}

// T needs a static fromJson(const QJsonObject&). The rows keep the order of the objects, and an
// exception from one fromJson drops the whole list.
template <class T>
QList<T> eleRowsOf(const QList<QJsonObject>& objects)
{
    QList<T> out;
    for (const QJsonObject& o : objects)
        out << T::fromJson(o);
    return out;
}

template <class T>
QList<T> eleRows(const ApiResponse& r, const QString& what)
{
    return eleRowsOf<T>(eleListObjects(ApiClient::unwrap(r), what));
}

// Being [[noreturn]], this lets eleCall end without a co_return after its catch block.
[[noreturn]] void eleFail(std::exception_ptr failure)
{
    throw ElectronicsException::from(failure);
}

// One call of the repository: whatever it fails with reaches the caller as an
// ElectronicsException.
template <class T>
QCoro::Task<T> eleCall(std::function<QCoro::Task<T>()> call)
{
    std::exception_ptr failure;
    try {
        // `call` is taken by value, so it lives in this coroutine's frame. The lambda's captures
        // are members of that function object, not of the inner coroutine's frame; taken by
        // reference, they could dangle once the request suspends.
        co_return co_await call();
    } catch (...) {
        // Only stored here; the conversion and the new throw happen after the handler has ended.
        failure = std::current_exception();
    }
    eleFail(failure);
}

// Text that is blank after trimming leaves the key out instead of sending "": " PO-7 " goes as
// "PO-7", while "   " adds nothing.
void eleInsertTrimmed(QJsonObject& o, const QString& key, const QString& v)
{
    if (!v.trimmed().isEmpty())
        o.insert(key, v.trimmed());
}

// No status and an empty status mean the same, no filter, and give an empty query.
QUrlQuery eleStatusQuery(const std::optional<QString>& status)
{
    QUrlQuery q;
    if (status && !status->isEmpty())
        q.addQueryItem(u"status"_s, *status);
    return q;
}

} // namespace

FailureTexts ElectronicsException::texts()
{
    FailureTexts t;
    t.noConnectionKey = u"auto.no_internet_installment_connection"_s;
    t.statusKey = u"auto.request_failed_code"_s;
    t.statusArg = u"code"_s;
    return t;
}

// Built on the first call and shared from then on, bound to the one ApiClient. The constructor
// stays public, so a repository over another client can be made as well.
ElectronicsRepository& ElectronicsRepository::instance()
{
    static ElectronicsRepository repo(ApiClient::instance());
    return repo;
}

QCoro::Task<QList<EleSerial>> ElectronicsRepository::serials(QString q, std::optional<QString> status)
{
    // The method itself is no coroutine: it copies q and status into the lambda and returns
    // eleCall's task, so nothing refers to its parameters after it returns. The other eleCall
    // methods follow the same pattern.
    return eleCall<QList<EleSerial>>([client = m_client, q, status]() -> QCoro::Task<QList<EleSerial>> {
        QUrlQuery query = eleStatusQuery(status);
        if (!q.trimmed().isEmpty())
            query.addQueryItem(u"q"_s, q.trimmed());
        const ApiResponse r = co_await client->getData(eleBase + u"/serials"_s, query);
        QList<EleSerial> out;
        // Both filters are applied again to the reply, so a unit outside them is dropped even if
        // the server sent it. With status "sold" only rows whose status is exactly "sold" stay,
        // case included; without a status only the search counts.
        for (const EleSerial& s : eleRows<EleSerial>(r, u"the serial list"_s))
            if ((!status || status->isEmpty() || s.status == *status) && s.matches(q))
                out << s;
        co_return out;
    });
}

QCoro::Task<QList<EleProduct>> ElectronicsRepository::products()
{
    return eleCall<QList<EleProduct>>([client = m_client]() -> QCoro::Task<QList<EleProduct>> {
        const ApiResponse r = co_await client->getData(eleBase + u"/products"_s);
        co_return eleRows<EleProduct>(r, u"the product list"_s);
    });
}

QCoro::Task<int> ElectronicsRepository::addSerials(
    QString productId, QList<EleSerialInput> serials, QString purchaseRef, std::optional<double> costPrice)
{
    return eleCall<int>([client = m_client, productId, serials, purchaseRef, costPrice]() -> QCoro::Task<int> {
        QJsonArray list;
        for (const EleSerialInput& s : serials)
            list.append(s.toJson());
        QJsonObject body{{u"productId"_s, productId}, {u"serials"_s, list}};
        eleInsertTrimmed(body, u"purchaseRef"_s, purchaseRef);
        insertIfSet(body, u"costPrice"_s, costPrice);
        const ApiResponse r = co_await client->postData(eleBase + u"/serials"_s, body);
        const QJsonValue v = ApiClient::unwrap(r);
        // A reply that is no list does not fail here, unlike in the list calls. For 5 units sent,
        // a list of 4 gives 4, while an object or null gives 5.
        co_return v.isArray() ? int(v.toArray().size()) : int(serials.size());
    });
}

QCoro::Task<> ElectronicsRepository::updateSerial(QString id, QString serialNumber, QString imei, QString notes)
{
    return eleCall<void>([client = m_client, id, serialNumber, imei, notes]() -> QCoro::Task<> {
        // All three keys are sent even when blank, so an empty IMEI or note goes out as "" rather
        // than being left out. A caller changing one field has to pass the current values of the
        // other two.
        const QJsonObject body{{u"serialNumber"_s, serialNumber.trimmed()}, {u"imei"_s, imei.trimmed()}, {u"notes"_s, notes.trimmed()}};
        co_await client->patchData(eleBase + u"/serials/"_s + pathSegment(id), body);
    });
}

QCoro::Task<> ElectronicsRepository::deleteSerial(QString id)
{
    return eleCall<void>([client = m_client, id]() -> QCoro::Task<> {
        co_await client->deleteData(eleBase + u"/serials/"_s + pathSegment(id));
    });
}

QCoro::Task<> ElectronicsRepository::returnSerial(QString id)
{
    return eleCall<void>([client = m_client, id]() -> QCoro::Task<> {
        co_await client->postData(eleBase + u"/serials/"_s + pathSegment(id) + u"/return"_s, QJsonObject{});
    });
}

QCoro::Task<QList<EleServiceJob>> ElectronicsRepository::serviceJobs(std::optional<QString> status)
{
    return eleCall<QList<EleServiceJob>>([client = m_client, status]() -> QCoro::Task<QList<EleServiceJob>> {
        // The status is filtered by the query alone; rows are not checked again here as serials()
        // does.
        const ApiResponse r = co_await client->getData(eleBase + u"/service"_s, eleStatusQuery(status));
        co_return eleRows<EleServiceJob>(r, u"the service job list"_s);
    });
}

// Issue, received date and warranty flag are always in the body, the date just as given. The
// remaining fields are optional, so a job without a known unit, sale or customer simply lacks
// those ids.
QJsonObject ElectronicsRepository::newJobBody(const NewJob& job)
{
    QJsonObject o{{u"issue"_s, job.issue.trimmed()}, {u"receivedDate"_s, job.receivedDate}, {u"isWarranty"_s, job.isWarranty}};
    insertIfNotBlank(o, u"serialId"_s, job.serialId);
    insertIfNotBlank(o, u"saleId"_s, job.saleId);
    insertIfNotBlank(o, u"customerId"_s, job.customerId);
    eleInsertTrimmed(o, u"productLabel"_s, job.productLabel);
    insertIfSet(o, u"charge"_s, job.charge);
    eleInsertTrimmed(o, u"technician"_s, job.technician);
    eleInsertTrimmed(o, u"notes"_s, job.notes);
    return o;
}

QCoro::Task<> ElectronicsRepository::createServiceJob(NewJob job)
{
    return eleCall<void>([client = m_client, job]() -> QCoro::Task<> {
        co_await client->postData(eleBase + u"/service"_s, newJobBody(job));
    });
}

QJsonObject ElectronicsRepository::jobUpdateBody(
    std::optional<double> charge, std::optional<QString> deliveredDate, const QString& status, const QString& technician)
{
    QJsonObject o{{u"status"_s, status}};
    insertIfSet(o, u"charge"_s, charge);
    // Sent even when blank, unlike in newJobBody: an update that empties the technician must carry
    // "" to differ from one that does not mention it. Charge and delivery date go only when set.
    o.insert(u"technician"_s, technician.trimmed());
    insertIfSet(o, u"deliveredDate"_s, deliveredDate);
    return o;
}

QCoro::Task<> ElectronicsRepository::updateServiceJob(
    QString id, std::optional<double> charge, std::optional<QString> deliveredDate, QString status, QString technician)
{
    return eleCall<void>([client = m_client, id, charge, deliveredDate, status, technician]() -> QCoro::Task<> {
        co_await client->patchData(
            eleBase + u"/service/"_s + pathSegment(id), jobUpdateBody(charge, deliveredDate, status, technician));
    });
}

// Does not translate its own failures, so it has to be run through eleCall, as lookupSerial does.
// A reply that is no object gives an empty one.
QCoro::Task<QJsonObject> ElectronicsRepository::saleObject(QString id)
{
    const ApiResponse r = co_await m_client->getData(eleBase + u"/sales/"_s + pathSegment(id));
    const QJsonValue v = ApiClient::unwrap(r);
    co_return v.isObject() ? v.toObject() : QJsonObject{};
}

QCoro::Task<std::optional<EleWarrantyLookup>> ElectronicsRepository::lookupSerial(QString query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        co_return std::nullopt;
    // Each call below fails with its own ElectronicsException.
    const QList<EleSerial> units = co_await serials(q);
    if (units.isEmpty())
        co_return std::nullopt;
    // serials() also returns partial matches, so the first unit is only the fallback. For "123"
    // with units "A1234" and "123" in that order, the loop below picks the second; without an
    // exact match "A1234" would stay chosen.
    EleSerial chosen = units.first();
    for (const EleSerial& u : units)
        if (u.exactlyMatches(q)) {
            chosen = u;
            break;
        }
    EleWarrantyLookup out{chosen, std::nullopt};
    // The lambda holds `this`, so the repository must outlive the look-up. A unit without a sale
    // id leaves `sale` unset, whereas a sale reply that is no object sets it to an empty object.
    if (chosen.saleId)
        out.sale = co_await eleCall<QJsonObject>([this, id = *chosen.saleId] { return saleObject(id); });
    co_return out;
}

QCoro::Task<QList<EleWarrantyRow>> ElectronicsRepository::warrantyExpiring(int days)
{
    return eleCall<QList<EleWarrantyRow>>([client = m_client, days]() -> QCoro::Task<QList<EleWarrantyRow>> {
        QUrlQuery q;
        q.addQueryItem(u"days"_s, QString::number(days));
        const ApiResponse r = co_await client->getData(eleBase + u"/reports/warranty"_s, q);
        co_return eleRows<EleWarrantyRow>(r, u"the warranty report"_s);
    });
}

QCoro::Task<QList<EleSale>> ElectronicsRepository::sales(std::optional<QString> status)
{
    return eleCall<QList<EleSale>>([client = m_client, status]() -> QCoro::Task<QList<EleSale>> {
        const ApiResponse r = co_await client->getData(eleBase + u"/sales"_s, eleStatusQuery(status));
        co_return eleRows<EleSale>(r, u"the sales list"_s);
    });
}

QCoro::Task<EleSaleDetail> ElectronicsRepository::saleById(QString id)
{
    return eleCall<EleSaleDetail>([client = m_client, id]() -> QCoro::Task<EleSaleDetail> {
        const ApiResponse r = co_await client->getData(eleBase + u"/sales/"_s + pathSegment(id));
        // Parsed inside the lambda, so a schedule of the wrong kind also reaches the caller as an
        // ElectronicsException.
        co_return EleSaleDetail::fromJson(ApiClient::unwrap(r));
    });
}

QCoro::Task<QList<EleOverdueRow>> ElectronicsRepository::overdue()
{
    return eleCall<QList<EleOverdueRow>>([client = m_client]() -> QCoro::Task<QList<EleOverdueRow>> {
        const ApiResponse r = co_await client->getData(eleBase + u"/installments/overdue"_s);
        co_return eleRows<EleOverdueRow>(r, u"the overdue list"_s);
    });
}

// Puts the values in as they are, without trimming or range checks.
// EleCollectController::runCollect has already refused an amount that is not positive.
QJsonObject ElectronicsRepository::collectBody(
    const QString& saleId, const QString& scheduleId, double amount, const QString& method, const QString& paymentDate)
{
    return QJsonObject{{u"saleId"_s, saleId}, {u"scheduleId"_s, scheduleId}, {u"paymentDate"_s, paymentDate},
        {u"amount"_s, amount}, {u"paymentMethod"_s, method}};
}

// Finishes with true or throws, never with false; the reply's content is not read. The bool gives
// MoneyWrites::send<bool> a result to carry.
QCoro::Task<bool> ElectronicsRepository::sendCollect(QJsonObject body)
{
    return eleCall<bool>([client = m_client, body]() -> QCoro::Task<bool> {
        co_await client->postData(eleBase + u"/installments/collect"_s, body);
        co_return true;
    });
}

QCoro::Task<EleDashboard> ElectronicsRepository::dashboard()
{
    return eleCall<EleDashboard>([client = m_client]() -> QCoro::Task<EleDashboard> {
        const ApiResponse r = co_await client->getData(eleBase + u"/dashboard"_s);
        co_return EleDashboard::fromJson(ApiClient::unwrap(r));
    });
}

namespace EmiApi {

namespace {

// A bare list, {"data": list} or {"data": {"data": list}}; null as empty; anything else fails.
QList<QJsonObject> emiListObjects(const ApiResponse& r, const QString& what)
{
    // unwrap takes off the outer envelope and dataList handles a second one, before the same list
    // check as for the electronics lists.
    return eleListObjects(JsonRead::dataList(ApiClient::unwrap(r)), what);
}

template <class T>
QList<T> emiRows(const ApiResponse& r, const QString& what)
{
    return eleRowsOf<T>(emiListObjects(r, what));
}

} // namespace

QCoro::Task<EmiDashboard> dashboard()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/emi/dashboard"_s);
    co_return EmiDashboard::fromJson(ApiClient::unwrap(r));
}

QCoro::Task<QList<EmiContract>> contracts(std::optional<QString> status)
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/emi"_s, eleStatusQuery(status));
    co_return emiRows<EmiContract>(r, u"the contract list"_s);
}

QCoro::Task<QList<EmiOverdueRow>> overdue()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/emi/overdue"_s);
    co_return emiRows<EmiOverdueRow>(r, u"the overdue list"_s);
}

QJsonObject paymentBody(const std::optional<QString>& scheduleId, const QDateTime& paymentDate, double amount, const QString& method)
{
    QJsonObject o;
    // An absent and an empty schedule id are treated alike: the key is left out, and the payment
    // names no particular instalment.
    if (scheduleId && !scheduleId->isEmpty())
        o.insert(u"scheduleId"_s, *scheduleId);
    // The moment is reduced to the day BusinessDay assigns to it, so the time of day is not sent.
    o.insert(u"paymentDate"_s, BusinessDay::dayOf(paymentDate).toString(u"yyyy-MM-dd"_s));
    o.insert(u"amount"_s, amount);
    o.insert(u"paymentMethod"_s, method);
    return o;
}

// The contract is named by the path alone, which is why paymentBody has no contract id, while
// collectBody carries the sale id in the body.
QCoro::Task<bool> sendPayment(QString contractId, QJsonObject body)
{
    co_await ApiClient::instance().postData(u"/emi/"_s + pathSegment(contractId) + u"/collect"_s, body);
    co_return true;
}

// Rethrows the failure to sort it by type, so the pointer must not be null;
// std::current_exception() inside a catch block meets that.
QString paymentFailureText(std::exception_ptr failure)
{
    auto& l10n = Localization::instance();
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        const QJsonValue body = e.body();
        if (e.status() && body.isObject()) {
            const QJsonValue m = body.toObject().value(u"message"_s);
            // For status 409, {"message": "Already paid"} gives that text, while {} or a null
            // message falls to the status text with 409.
            if (!m.isNull() && !m.isUndefined())
                return JsonRead::textForm(m);
            return l10n.t(u"auto.request_failed"_s, {{u"statusCode"_s, QString::number(*e.status())}});
        }
    } catch (...) {
    }
    // Also reached by an ApiError without a status or whose body is no object, since the try block
    // then ends without returning.
    return l10n.t(u"auto.failed_try_again"_s);
}

} // namespace EmiApi

} // namespace brovan
