/*
 * Fetches the export and the audit log through ApiClient, and holds plain functions that turn the
 * settings documents into display texts or editable forms and back into request bodies. The
 * reading functions expect an answer already taken out of its envelope, except resetTotalRows,
 * which opens the envelope itself. The payment and store forms are filled by their read function,
 * edited, then written out by their body function. badChargeRow has to be asked before
 * storeRecordBody, because the body builder sends an unusable charge as 0 instead of failing.
 */
#include "features/settings/data/data_services_api.h"

#include "core/network/api_client.h"
#include "core/network/json_members.h"
#include "core/network/json_read.h"
#include "core/utils/typed_number.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::DataServices {

// Only the quoted form is understood: filename="shop.json" gives shop.json, while an unquoted
// name, a filename*= parameter or empty quotes give the fallback name.
QString exportFileName(const QByteArray& contentDisposition)
{
    static const QRegularExpression quoted(u"filename=\"([^\"]+)\""_s);
    const auto m = quoted.match(QString::fromUtf8(contentDisposition));
    return m.hasMatch() ? m.captured(1) : u"brovanbd-export.json"_s;
}

// `saveTo` is held by reference across the await, so the device must stay alive and writable until
// the task has finished.
QCoro::Task<QString> downloadExport(QIODevice& saveTo, int receiveTimeoutMs)
{
    ApiRequest request;
    request.path = u"/settings/export"_s;
    // The body goes to the device as raw bytes, so it must not be parsed as JSON on the way.
    request.decodeJson = false;
    request.receiveTimeoutMs = receiveTimeoutMs;
    request.saveBodyTo = &saveTo;
    const ApiResponse r = co_await ApiClient::instance().send(std::move(request));
    co_return exportFileName(r.header("content-disposition"));
}

// Only an absent value passes on to the next choice; a name that is present but empty is returned
// as it is.
QString AuditEntry::userShown() const
{
    if (userName)
        return *userName;
    if (userEmail)
        return *userEmail;
    return u"—"_s;
}

// Works on the text alone, without converting the zone: a time sent as T09:30:15.250Z shows as
// 09:30:15 after the day and a space. The zone mark goes only because it stands behind the
// fraction; a text with no full stop keeps everything after its seconds.
QString auditTimeForm(const QJsonValue& createdAt)
{
    if (createdAt.isUndefined() || createdAt.isNull())
        return {};
    QString t = JsonRead::textForm(createdAt);
    const qsizetype tee = t.indexOf(u'T');
    if (tee >= 0)
        t[tee] = u' ';
    const qsizetype stop = t.indexOf(u'.');
    return stop >= 0 ? t.left(stop) : t;
}

// The action is lowered first, so "CREATE" and "create" get the same tone; an action outside the
// three known ones is muted.
QString auditActionTone(const QString& action)
{
    const QString a = action.toLower();
    if (a == u"create")
        return u"success"_s;
    if (a == u"delete")
        return u"destructive"_s;
    if (a == u"update")
        return u"primary"_s;
    return u"muted"_s;
}

QList<AuditEntry> auditEntries(const QJsonValue& unwrapped)
{
    const QJsonValue v = JsonRead::dataList(unwrapped);
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw JsonFormatError(u"the audit log is not a list"_s);
    QList<AuditEntry> out;
    for (const QJsonObject& o : JsonRead::objects(v.toArray())) {
        AuditEntry e;
        readJsonMembers<LooseTextReads>(o, e,
            {{u"userName", &AuditEntry::userName}, {u"userEmail", &AuditEntry::userEmail}, {u"action", &AuditEntry::action},
                {u"entityType", &AuditEntry::entityType}, {u"description", &AuditEntry::description}});
        // The time is read apart from the table above because the entry keeps its display form,
        // not the text received.
        e.time = auditTimeForm(o.value(u"createdAt"_s));
        out << e;
    }
    return out;
}

QCoro::Task<QList<AuditEntry>> fetchAuditLog()
{
    // One request asks for at most 100 entries, and no further page is fetched.
    const ApiResponse r = co_await ApiClient::instance().getData(u"/audit/logs?limit=100"_s);
    co_return auditEntries(ApiClient::unwrap(r));
}

// The comparison is exact, so "Open" is not "open". A status not listed becomes its own label in
// the muted colour, so it still shows something.
TicketStatusStyle ticketStatusStyle(const QString& status)
{
    if (status == u"open")
        return {u"auto.ticket_status_open"_s, u"#2196F3"_s};
    if (status == u"in_progress")
        return {u"auto.ticket_status_in_progress"_s, u"warning"_s};
    if (status == u"resolved")
        return {u"auto.ticket_status_resolved"_s, u"success"_s};
    if (status == u"closed")
        return {u"auto.ticket_status_closed"_s, u"muted"_s};
    return {status, u"muted"_s};
}

QString ticketTypeLabel(const QString& type)
{
    for (const char* known : {"technical", "billing", "feature", "general"})
        if (type == QLatin1StringView(known))
            return u"auto.ticket_type_"_s + type;
    return type;
}

// The moment is moved to the zone before the day is taken, which can change the day: 20:00 UTC
// belongs to the next day in a zone six hours ahead. A value that cannot be read as a date shows
// the same dash as an absent one.
QString ticketDateForm(const QJsonValue& v, const QTimeZone& zone)
{
    if (v.isUndefined() || v.isNull())
        return u"—"_s;
    const auto moment = JsonRead::isoDate(QJsonValue(JsonRead::textForm(v)));
    if (!moment)
        return u"—"_s;
    return moment->toTimeZone(zone).toString(u"dd-MM-yyyy"_s);
}

// Unlike auditEntries, an answer that is not a list gives no tickets instead of an exception.
QList<QJsonObject> ticketsFrom(const QJsonValue& unwrapped)
{
    return unwrapped.isArray() ? JsonRead::objects(unwrapped.toArray()) : QList<QJsonObject>{};
}

// An empty slug never matches; without that test, an empty field would confirm the reset.
// Otherwise case and outer spaces in the typed text do not matter: " Shop-1 " matches "shop-1".
bool resetConfirmMatches(const QString& typed, const QString& tenantSlug)
{
    return !tenantSlug.isEmpty() && typed.trimmed().toLower() == tenantSlug.toLower();
}

// Accepts the result bare or inside "data": {"totalRows": 42} and {"data": {"totalRows": 42}} both
// give "42". A null "data" counts as no envelope, and a missing count gives "0".
QString resetTotalRows(const QJsonValue& body)
{
    QJsonValue result = body;
    if (body.isObject()) {
        const QJsonValue data = body.toObject().value(u"data"_s);
        if (!data.isUndefined() && !data.isNull())
            result = data;
    }
    if (!result.isObject())
        return u"0"_s;
    const QJsonValue rows = result.toObject().value(u"totalRows"_s);
    return rows.isUndefined() || rows.isNull() ? u"0"_s : JsonRead::textForm(rows);
}

namespace {

bool flagOnlyTrue(const QJsonObject& o, const QString& key)
{
    return o.value(key).isBool() && o.value(key).toBool();
}

// The mirror of flagOnlyTrue: anything but a JSON false counts as true, even the text "false" or
// 0. It reads the sandbox flags, so a gateway that was sent leaves sandbox mode only on an
// explicit false.
bool flagOffOnlyFalse(const QJsonObject& o, const QString& key)
{
    return !(o.value(key).isBool() && !o.value(key).toBool());
}

// The store record's members: texts strictly, a flag only as a JSON boolean; an absent
// text or a flag of another kind keeps the form's default.
struct StoreRecordReads {
    // Each member kind named here has its own read overload below; a new kind needs both.
    template <typename T>
    using Member = JsonMemberOf<T, QString, bool>;
    static QString read(const QJsonObject& o, const QString& key, const QString& before)
    {
        return JsonRead::text(o, key, before);
    }
    static bool read(const QJsonObject& o, const QString& key, bool before)
    {
        const QJsonValue v = o.value(key);
        return v.isBool() ? v.toBool() : before;
    }
};

// A gateway's member: null or absent leave the form as it is; not an object fails.
std::optional<QJsonObject> gatewayMember(const QJsonObject& doc, const QString& key)
{
    const QJsonValue v = doc.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject())
        throw JsonFormatError(u"\""_s + key + u"\" is not an object"_s);
    return v.toObject();
}

} // namespace

void readPaymentSettings(const QJsonValue& unwrapped, PaymentGatewayForm& form)
{
    const QJsonObject doc = unwrapped.isNull() || unwrapped.isUndefined() ? QJsonObject() : JsonRead::object(unwrapped, u"the payment settings"_s);
    // Work is done on a copy that is stored only at the end, so a bad second gateway does not
    // leave the first one half applied. Starting from `form` also keeps the secrets typed so far,
    // which nothing here sets.
    PaymentGatewayForm next = form;
    if (const auto g = gatewayMember(doc, u"sslcommerz"_s)) {
        next.sslEnabled = flagOnlyTrue(*g, u"enabled"_s);
        next.sslSandbox = flagOffOnlyFalse(*g, u"sandbox"_s);
        next.hasStorePasswd = flagOnlyTrue(*g, u"hasStorePasswd"_s);
        next.storeId = JsonRead::text(*g, u"storeId"_s);
    }
    if (const auto g = gatewayMember(doc, u"bkash"_s)) {
        next.bkashEnabled = flagOnlyTrue(*g, u"enabled"_s);
        next.bkashSandbox = flagOffOnlyFalse(*g, u"sandbox"_s);
        next.hasAppSecret = flagOnlyTrue(*g, u"hasAppSecret"_s);
        next.hasPassword = flagOnlyTrue(*g, u"hasPassword"_s);
        next.appKey = JsonRead::text(*g, u"appKey"_s);
        next.username = JsonRead::text(*g, u"username"_s);
    }
    if (const auto g = gatewayMember(doc, u"nagad"_s)) {
        next.nagadEnabled = flagOnlyTrue(*g, u"enabled"_s);
        next.nagadSandbox = flagOffOnlyFalse(*g, u"sandbox"_s);
        next.hasMerchantKey = flagOnlyTrue(*g, u"hasMerchantKey"_s);
        next.merchantId = JsonRead::text(*g, u"merchantId"_s);
        next.pgPublicKey = JsonRead::text(*g, u"pgPublicKey"_s);
    }
    form = next;
}

// A secret made of spaces alone counts as not typed, and its key is left out. The has... flags are
// for display and are not sent.
QJsonObject paymentSettingsBody(const PaymentGatewayForm& f)
{
    QJsonObject ssl{{u"enabled"_s, f.sslEnabled}, {u"storeId"_s, f.storeId.trimmed()}, {u"sandbox"_s, f.sslSandbox}};
    if (!f.storePasswd.trimmed().isEmpty())
        ssl.insert(u"storePasswd"_s, f.storePasswd.trimmed());
    QJsonObject bkash{{u"enabled"_s, f.bkashEnabled}, {u"appKey"_s, f.appKey.trimmed()}, {u"username"_s, f.username.trimmed()},
        {u"sandbox"_s, f.bkashSandbox}};
    if (!f.appSecret.trimmed().isEmpty())
        bkash.insert(u"appSecret"_s, f.appSecret.trimmed());
    if (!f.password.trimmed().isEmpty())
        bkash.insert(u"password"_s, f.password.trimmed());
    QJsonObject nagad{{u"enabled"_s, f.nagadEnabled}, {u"merchantId"_s, f.merchantId.trimmed()},
        {u"pgPublicKey"_s, f.pgPublicKey.trimmed()}, {u"sandbox"_s, f.nagadSandbox}};
    if (!f.merchantKey.trimmed().isEmpty())
        nagad.insert(u"merchantKey"_s, f.merchantKey.trimmed());
    return {{u"sslcommerz"_s, ssl}, {u"bkash"_s, bkash}, {u"nagad"_s, nagad}};
}

QList<DeliveryArea> defaultDeliveryAreas()
{
    return {{u"ঢাকা"_s, u"60"_s}, {u"ঢাকার বাইরে"_s, u"120"_s}};
}

// Whole charges lose their decimals: 60.0 gives "60" and 60.5 stays "60.5". The 9.0e15 bound keeps
// the cast to qint64 in range and within the whole numbers a double holds exactly. Larger values
// take the general form, so 1e16 gives "1e+16".
QString chargeText(double charge)
{
    if (!std::isfinite(charge))
        return u"0"_s;
    if (charge == std::floor(charge) && std::fabs(charge) < 9.0e15)
        return QString::number(qint64(charge));
    return QString::number(charge, 'g', 15);
}

void readStoreRecord(const QJsonValue& unwrapped, StoreSetupForm& form)
{
    if (unwrapped.isNull() || unwrapped.isUndefined()) {
        form.areas = defaultDeliveryAreas();
        return;
    }
    const QJsonObject o = JsonRead::object(unwrapped, u"the store"_s);
    // Every member is read, each from the form's defaults rather than what it held.
    StoreSetupForm next;
    readJsonMembers<StoreRecordReads>(o, next,
        {{u"name", &StoreSetupForm::name}, {u"slug", &StoreSetupForm::slug}, {u"description", &StoreSetupForm::description},
            {u"logoUrl", &StoreSetupForm::logoUrl}, {u"bannerUrl", &StoreSetupForm::bannerUrl},
            {u"phone", &StoreSetupForm::phone}, {u"email", &StoreSetupForm::email}, {u"address", &StoreSetupForm::address},
            {u"notifyPhone", &StoreSetupForm::notifyPhone}, {u"primaryColor", &StoreSetupForm::primaryColor},
            {u"codEnabled", &StoreSetupForm::codEnabled}, {u"onlinePaymentEnabled", &StoreSetupForm::onlinePaymentEnabled},
            {u"isActive", &StoreSetupForm::isActive}});
    const QJsonValue areas = o.value(u"deliveryAreas"_s);
    if (!areas.isUndefined() && !areas.isNull()) {
        if (!areas.isArray())
            throw JsonFormatError(u"\"deliveryAreas\" is not a list"_s);
        for (const QJsonValue& a : areas.toArray()) {
            if (!a.isObject())
                throw JsonFormatError(u"a delivery area is not an object"_s);
            const QJsonObject area = a.toObject();
            const QJsonValue charge = area.value(u"charge"_s);
            // A charge may come as a number or as text: 60 and "60" both end as "60". An absent,
            // null or unreadable charge becomes 0 and does not fail the record, while an area that
            // is not an object does.
            double value = 0;
            if (charge.isDouble())
                value = charge.toDouble();
            else if (!charge.isUndefined() && !charge.isNull())
                value = readTypedNumber(JsonRead::textForm(charge)).value_or(0);
            next.areas.append({JsonRead::text(area, u"name"_s), chargeText(value)});
        }
    }
    // An empty list is treated like an absent one, so the form opens with at least one area.
    if (next.areas.isEmpty())
        next.areas = defaultDeliveryAreas();
    form = next;
}

// Trims as storeRecordBody does, so the text tested is the text sent. " my-shop " passes; "My
// shop" and an empty slug fail.
bool slugValid(const QString& slug)
{
    static const QRegularExpression pattern(u"^[a-z0-9-]+$"_s);
    return pattern.match(slug.trimmed()).hasMatch();
}

// The index counts from 0, so test the optional for a value and not the number: row 0 is a real
// answer. An empty list of areas has no bad row.
std::optional<int> badChargeRow(const StoreSetupForm& form)
{
    for (int i = 0; i < form.areas.size(); ++i)
        if (!checkTypedNumber(form.areas[i].charge.trimmed(), NumberRule::NonNegative, 0.0).ok())
            return i;
    return std::nullopt;
}

// Each charge is trimmed and checked by the same rule as in badChargeRow, then sent as a number.
// No row is dropped, so an area without a name goes out with an empty one.
QJsonObject storeRecordBody(const StoreSetupForm& f)
{
    QJsonArray areas;
    for (const DeliveryArea& a : f.areas)
        areas.append(QJsonObject{{u"name"_s, a.name.trimmed()},
            {u"charge"_s, checkTypedNumber(a.charge.trimmed(), NumberRule::NonNegative, 0.0).value.value_or(0)}});
    return {{u"slug"_s, f.slug.trimmed()}, {u"name"_s, f.name.trimmed()}, {u"description"_s, f.description.trimmed()},
        {u"logoUrl"_s, f.logoUrl.trimmed()}, {u"bannerUrl"_s, f.bannerUrl.trimmed()}, {u"phone"_s, f.phone.trimmed()},
        {u"notifyPhone"_s, f.notifyPhone.trimmed()}, {u"email"_s, f.email.trimmed()}, {u"address"_s, f.address.trimmed()},
        {u"primaryColor"_s, f.primaryColor}, {u"codEnabled"_s, f.codEnabled},
        {u"onlinePaymentEnabled"_s, f.onlinePaymentEnabled}, {u"isActive"_s, f.isActive}, {u"deliveryAreas"_s, areas}};
}

} // namespace brovan::DataServices
