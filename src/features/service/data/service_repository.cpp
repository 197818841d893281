/*
 * Talks to the server's service-job endpoints and turns the answers into job cards and dashboard
 * figures. A repository call hands a request coroutine to guardKeyed together with the texts from
 * ServiceException::texts(), so a failure is worded in one place. Reading goes through the two
 * fromJson functions, writing through bodies built by newJobBody and statusBody. The status table
 * is separate from the network: it fixes which moves a card offers and how a status is labelled.
 */
#include "features/service/data/service_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/network/trade_list.h"
#include "core/utils/typed_number.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QCoro::Task<ServiceDashboard> fetchServiceDashboard(ApiClient* api)
{
    const ApiResponse response = co_await api->getData(u"/service-jobs/dashboard"_s);
    co_return ServiceDashboard::fromJson(ApiClient::unwrap(response));
}

// The body is taken by value because the coroutine can still be waiting after the caller's own
// object is gone. The reply is dropped, so a caller learns only that the call finished or threw.
QCoro::Task<> postServiceJob(ApiClient* api, QJsonObject body)
{
    co_await api->postData(u"/service-jobs"_s, body);
}

QCoro::Task<> patchServiceStatus(ApiClient* api, QString id, QJsonObject body)
{
    co_await api->patchData(u"/service-jobs/"_s + pathSegment(id) + u"/status"_s, body);
}

} // namespace

const FailureTexts& ServiceException::texts()
{
    // Built once, on the first call, and alive until the program ends, so the reference stays
    // valid while a guarded task is suspended.
    static const FailureTexts t{QString(), u"auto.no_internet_job_card_needs_connection"_s,
        u"auto.request_failed_with_code"_s, u"code"_s};
    return t;
}

ServiceJob ServiceJob::fromJson(const QJsonObject& o)
{
    ServiceJob j;
    readJsonMembers<LooseReads>(o, j,
        {{u"id", &ServiceJob::id}, {u"jobNumber", &ServiceJob::jobNumber}, {u"customerName", &ServiceJob::customerName},
            {u"customerPhone", &ServiceJob::customerPhone}, {u"itemType", &ServiceJob::itemType},
            {u"itemBrand", &ServiceJob::itemBrand}, {u"itemModel", &ServiceJob::itemModel},
            {u"problemDescription", &ServiceJob::problemDescription}, {u"technicianName", &ServiceJob::technicianName},
            {u"status", &ServiceJob::status}, {u"quotedAmount", &ServiceJob::quotedAmount},
            {u"finalAmount", &ServiceJob::finalAmount}, {u"advancePaid", &ServiceJob::advancePaid}});
    const QString received = JsonRead::looseText(o.value(u"receivedDate"_s));
    // Keeps what stands before the "T", the day as the server wrote it, with no time zone
    // conversion. A text without a "T" is kept whole.
    j.receivedDate = received.section(u'T', 0, 0);
    if (const auto promised = JsonRead::looseTextOrNone(o.value(u"promisedDate"_s)))
        j.promisedDate = promised->section(u'T', 0, 0);
    return j;
}

QString ServiceJob::itemLabel() const
{
    // The type comes first and absent parts add no extra space: type "Phone", no brand and model
    // "A12" give "Phone A12".
    QStringList parts{itemType};
    if (itemBrand)
        parts << *itemBrand;
    if (itemModel)
        parts << *itemModel;
    return parts.join(u' ');
}

ServiceDashboard ServiceDashboard::fromJson(const QJsonValue& v)
{
    const QJsonObject o = v.toObject(); // not an object: three zeros
    // The values fill the struct by position, so their order must match its fields: active, ready,
    // todayDelivered.
    return {JsonRead::wholeNumber(tradeMember(o, u"activeCount"_s, u"active"_s)),
        JsonRead::wholeNumber(tradeMember(o, u"readyCount"_s, u"ready"_s)),
        JsonRead::wholeNumber(o.value(u"todayDelivered"_s))};
}

const QList<ServiceStatus>& serviceStatuses()
{
    // Each code under next needs its own row, or its button shows the bare code. in_progress and
    // waiting_parts lead to each other, delivered is offered only from ready, and no row offers
    // cancelled. The controller tests for "delivered" by its text, so renaming that code means
    // changing both.
    static const QList<ServiceStatus> table{
        {u"received"_s, u"auto.status_received"_s, u"primary"_s, {u"diagnosing"_s, u"in_progress"_s}},
        {u"diagnosing"_s, u"auto.status_diagnosing"_s, u"primary"_s, {u"in_progress"_s, u"waiting_parts"_s}},
        {u"in_progress"_s, u"auto.status_in_progress"_s, u"primary"_s, {u"waiting_parts"_s, u"ready"_s}},
        {u"waiting_parts"_s, u"auto.status_waiting_parts"_s, u"warning"_s, {u"in_progress"_s, u"ready"_s}},
        {u"ready"_s, u"auto.status_ready"_s, u"success"_s, {u"delivered"_s}},
        {u"delivered"_s, u"auto.status_delivered"_s, u"mutedForeground"_s, {}},
        {u"cancelled"_s, u"auto.cancel"_s, u"destructive"_s, {}},
    };
    return table;
}

ServiceStatus serviceStatusOf(const QString& code)
{
    for (const ServiceStatus& s : serviceStatuses())
        if (s.code == code)
            return s;
    // The empty label key makes the controller show the code itself.
    return {code, QString(), u"primary"_s, {}};
}

ServiceRepository ServiceRepository::shared()
{
    // Returned by value: the methods pass on the client pointer, not the repository, so a task
    // does not depend on this object.
    return ServiceRepository(ApiClient::instance());
}

QCoro::Task<QList<ServiceJob>> ServiceRepository::jobs(std::optional<QString> status) const
{
    return guardKeyed<ServiceException>(
        fetchTradeList<ServiceJob>(m_api, u"/service-jobs"_s, u"service-jobs"_s, std::move(status)),
        ServiceException::texts());
}

QCoro::Task<ServiceDashboard> ServiceRepository::dashboard() const
{
    return guardKeyed<ServiceException>(fetchServiceDashboard(m_api), ServiceException::texts());
}

QCoro::Task<> ServiceRepository::create(QJsonObject body) const
{
    return guardKeyed<ServiceException>(postServiceJob(m_api, std::move(body)), ServiceException::texts());
}

QCoro::Task<> ServiceRepository::updateStatus(
    QString id, QString status, std::optional<QString> completedDate, std::optional<double> finalAmount) const
{
    return guardKeyed<ServiceException>(
        patchServiceStatus(m_api, std::move(id), statusBody(status, completedDate, finalAmount)), ServiceException::texts());
}

// Takes a finished body, so the request id added for a final bill reaches the server unchanged;
// updateStatus builds its own body without one.
QCoro::Task<> ServiceRepository::sendStatus(QString id, QJsonObject body) const
{
    return guardKeyed<ServiceException>(patchServiceStatus(m_api, std::move(id), std::move(body)), ServiceException::texts());
}

// Name, item and problem are written even when blank, so the caller must check them first, as the
// controller does. The controller also compares this body with a held one, so a changed key, value
// or day makes it count as another card.
QJsonObject ServiceRepository::newJobBody(const QString& customerName, const QString& phone, const QString& item,
    const QString& brand, const QString& problem, const QString& estimate, const QString& advance,
    const QString& technician, const QDate& today)
{
    QJsonObject b{{u"customerName"_s, customerName.trimmed()}};
    if (!phone.trimmed().isEmpty())
        b.insert(u"customerPhone"_s, phone.trimmed());
    b.insert(u"itemType"_s, item.trimmed());
    if (!brand.trimmed().isEmpty())
        b.insert(u"itemBrand"_s, brand.trimmed());
    b.insert(u"problemDescription"_s, problem.trimmed());
    if (!technician.trimmed().isEmpty())
        b.insert(u"technicianName"_s, technician.trimmed());
    // The shared reader, as the form checked them (0 or more there).
    if (const auto quoted = readTypedNumber(estimate); quoted && *quoted >= 0)
        b.insert(u"quotedAmount"_s, *quoted);
    // An amount read as 0 passes and is sent as 0, while -5 leaves the key out.
    if (const auto paid = readTypedNumber(advance); paid && *paid >= 0)
        b.insert(u"advancePaid"_s, *paid);
    b.insert(u"receivedDate"_s, today.toString(u"yyyy-MM-dd"_s));
    return b;
}

QJsonObject ServiceRepository::statusBody(
    const QString& status, const std::optional<QString>& completedDate, const std::optional<double>& finalAmount)
{
    QJsonObject b{{u"status"_s, status}};
    if (completedDate)
        b.insert(u"completedDate"_s, *completedDate);
    // Tests presence, not value: a final amount of 0 is still written. The controller relies on
    // the key being missing when no bill was typed.
    if (finalAmount)
        b.insert(u"finalAmount"_s, *finalAmount);
    return b;
}

} // namespace brovan
