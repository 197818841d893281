/*
 * Backs the settings pages that read and change the tenant document on the server. The form pages
 * copy the document into a map of values once, let the page edit that map, and on save check it
 * and send the body built from it. The other kind keeps no form: it sends each change by itself
 * and lays what was sent over the document until a finished read replaces it. Both patch the same
 * "/settings" path and invalidate the shared document after a success. Both also compare document
 * pointers, because the held document can be replaced by another company's while the page is open.
 */
#include "features/settings/providers/settings_tenant_forms.h"

#include <utility>

#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/ui/remote_value.h"
#include "core/ui/text_limits.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/settings/domain/settings_values.h"
#include "features/settings/providers/tenant_settings_provider.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace settings_tenant_forms {

QString trimmedOf(const QVariantMap& values, const QString& key)
{
    return values.value(key).toString().trimmed();
}

// Each key's text within its limit, the reasons by key.
void checkLengths(const QVariantMap& values, std::initializer_list<std::pair<const char16_t*, int>> limits, QVariantMap& errors)
{
    // A length reason replaces one already stored under the same key, so a caller that adds its
    // own reasons first may lose them here.
    for (const auto& [key, max] : limits) {
        const QString k = QString::fromUtf16(key);
        if (const QString e = SettingsRead::lengthError(values.value(k).toString(), max); !e.isEmpty())
            errors.insert(k, e);
    }
}

} // namespace settings_tenant_forms


TenantDocumentPage::TenantDocumentPage(QObject* parent) : SettingsPageController(parent)
{
    m_document.hold([](QObject* watcher) { return tenantSettingsProvider(watcher); });
}

bool TenantDocumentPage::failedFirst() const
{
    // A failure counts only while there is no value: when a later read fails, the page keeps
    // showing the document it already has.
    return !m_document->hasValue() && m_document->state() == RemoteValue::State::Failed;
}

bool TenantDocumentPage::loading() const
{
    // With no value, the page is either loading or failed, never both; once a value has arrived, a
    // further read does not bring the loading state back.
    return !m_document->hasValue() && !failedFirst();
}

QString TenantDocumentPage::loadError() const
{
    return failedFirst() ? m_document->error() : QString();
}

TenantSettingsForm::TenantSettingsForm(QObject* parent) : TenantDocumentPage(parent)
{
    // Another company's file: what the form shows and holds was the last company's, and
    // is filled again from the next company's document (a save would send it there).
    connect(&m_document, &HeldServerValue::changed, this, &TenantSettingsForm::take);
    // The first delivery comes after the subclass is made.
    QMetaObject::invokeMethod(this, &TenantSettingsForm::take, Qt::QueuedConnection);
}

void TenantSettingsForm::take()
{
    // A pointer other than the one the form was filled from means a different document. Edits not
    // yet saved are dropped with the mark, and the old values stay in the map until the new
    // document has a value; until then m_loaded is false and saveAsync refuses.
    if (m_loaded && m_document.get() != m_filledFrom) {
        m_loaded = false;
        if (std::exchange(m_dirty, false))
            emit dirtyChanged();
    }
    // The form is filled once for each document. Later reads of the same one, such as the read
    // after a save, do not overwrite what the user is typing.
    if (!m_loaded && m_document->hasValue()) {
        loadFrom(tenantDocumentOf(m_document));
        m_loaded = true;
        m_filledFrom = m_document.get();
        emit valuesChanged();
    }
    // Sent on each call, filled or not, since loading and the error text are worked out from the
    // document's state and can change without a new value.
    emit documentChanged();
}

void TenantSettingsForm::set(const QString& key, const QVariant& value)
{
    // The value is stored before the signal, so a handler that reads the map back gets the new
    // one. Setting an equal value still marks the form dirty.
    m_values.insert(key, value);
    emit valuesChanged();
    markDirty();
}

void TenantSettingsForm::markDirty()
{
    if (m_dirty)
        return;
    m_dirty = true;
    emit dirtyChanged();
}

QCoro::Task<bool> TenantSettingsForm::saveAsync()
{
    // Before the first fill the map holds only the constructor's starting values; saving then
    // would write those over the company's real settings.
    if (busy() || !m_loaded || refuseWithout(manageKey))
        co_return false;
    const QVariantMap errors = check();
    // Called with an empty map too: that clears the reasons left from an earlier refused save.
    if (refused(m_errors, errors, &TenantSettingsForm::valuesChanged))
        co_return false;
    // The body is fixed here, before the request, so the request and the effect work from the same
    // values even if the user edits on while it runs.
    const QJsonObject sent = body();
    // Must be built before the request goes out: the regional page takes its session ticket inside
    // this call, and a ticket taken after the answer would belong to whichever session is current
    // by then.
    const std::function<void()> effect = savedEffect(sent);
    co_return co_await runWrite([sent] { return ApiClient::instance().patchData(u"/settings"_s, sent); },
        {.success = t(savedKey()),
            .afterSuccess =
                [effect] {
                    // This step captures the effect and not the page; what touches the page's own
                    // state is kept in the done step.
                    invalidateTenantSettings();
                    if (effect)
                        effect();
                },
            .done =
                [this] {
                    m_dirty = false;
                    emit dirtyChanged();
                }});
}

// --- company ---

CompanySettingsController::CompanySettingsController(QObject* parent) : TenantSettingsForm(parent)
{
    // These keys and starting values mirror the fallbacks in loadFrom, so the page has something
    // to bind to before the document arrives. A field added here also needs its place in loadFrom,
    // body and, if it is text, check.
    for (const char16_t* key : {u"name", u"phone", u"email", u"website", u"address", u"tinNumber", u"tradeLicense"})
        m_values.insert(QString::fromUtf16(key), QString());
    m_values.insert(u"businessType"_s, u"general"_s);
    m_values.insert(u"businessSells"_s, u"products"_s);
    m_values.insert(u"tradeType"_s, u"retail"_s);
}

void CompanySettingsController::loadFrom(const QJsonObject& d)
{
    for (const char16_t* key : {u"name", u"phone", u"email", u"website", u"address", u"tinNumber", u"tradeLicense"}) {
        const QString k = QString::fromUtf16(key);
        m_values.insert(k, SettingsRead::text(d.value(k)));
    }
    m_values.insert(u"businessType"_s, SettingsRead::text(d.value(u"businessType"_s), u"general"_s));
    m_values.insert(u"businessSells"_s, SettingsRead::text(d.value(u"businessSells"_s), u"products"_s));
    m_values.insert(u"tradeType"_s, SettingsRead::text(d.value(u"tradeType"_s), u"retail"_s));
}

QJsonObject CompanySettingsController::body() const
{
    // A choice left empty goes out as its starting value, so an empty businessType is sent as
    // "general". The plain text fields have no such fallback: a cleared phone is sent as empty
    // text, not left out.
    const auto choice = [&](const QString& key, const QString& start) {
        const QString v = m_values.value(key).toString();
        return v.isEmpty() ? start : v;
    };
    return {{u"name"_s, settings_tenant_forms::trimmedOf(m_values, u"name"_s)}, {u"businessType"_s, choice(u"businessType"_s, u"general"_s)},
        {u"businessSells"_s, choice(u"businessSells"_s, u"products"_s)},
        {u"tradeType"_s, choice(u"tradeType"_s, u"retail"_s)}, {u"phone"_s, settings_tenant_forms::trimmedOf(m_values, u"phone"_s)},
        {u"email"_s, settings_tenant_forms::trimmedOf(m_values, u"email"_s)}, {u"website"_s, settings_tenant_forms::trimmedOf(m_values, u"website"_s)},
        {u"address"_s, settings_tenant_forms::trimmedOf(m_values, u"address"_s)}, {u"tinNumber"_s, settings_tenant_forms::trimmedOf(m_values, u"tinNumber"_s)},
        {u"tradeLicense"_s, settings_tenant_forms::trimmedOf(m_values, u"tradeLicense"_s)}};
}

QVariantMap CompanySettingsController::check() const
{
    QVariantMap errors;
    // Tested after trimming, as body sends it, so a name of blanks alone counts as missing. No
    // other field is required.
    if (settings_tenant_forms::trimmedOf(m_values, u"name"_s).isEmpty())
        errors.insert(u"name"_s, t(u"settings.shop_name_required"_s));
    settings_tenant_forms::checkLengths(m_values,
        {{u"name", TextLimits::nameLength}, {u"phone", TextLimits::phoneLength}, {u"email", TextLimits::emailLength},
            {u"website", TextLimits::noteLength}, {u"address", TextLimits::noteLength},
            {u"tinNumber", TextLimits::codeLength}, {u"tradeLicense", TextLimits::codeLength}},
        errors);
    return errors;
}

// --- regional ---

RegionalSettingsController::RegionalSettingsController(QObject* parent) : TenantSettingsForm(parent)
{
    m_values = {{u"currency"_s, u"BDT"_s}, {u"priceDecimals"_s, 2}, {u"showCurrencySymbol"_s, true},
        {u"dateFormat"_s, u"dd/MM/yyyy"_s}, {u"timeFormat"_s, u"12h"_s}, {u"timezone"_s, u"Asia/Dhaka"_s},
        {u"fiscalYearStartMonth"_s, 7}};
}

void RegionalSettingsController::loadFrom(const QJsonObject& d)
{
    m_values.insert(u"currency"_s, SettingsRead::text(d.value(u"currency"_s), u"BDT"_s));
    m_values.insert(u"priceDecimals"_s, SettingsRead::integer(d.value(u"priceDecimals"_s), 2));
    m_values.insert(u"showCurrencySymbol"_s, SettingsRead::unlessFalse(d.value(u"showCurrencySymbol"_s)));
    m_values.insert(u"dateFormat"_s, SettingsRead::text(d.value(u"dateFormat"_s), u"dd/MM/yyyy"_s));
    m_values.insert(u"timeFormat"_s, SettingsRead::text(d.value(u"timeFormat"_s), u"12h"_s));
    m_values.insert(u"timezone"_s, SettingsRead::text(d.value(u"timezone"_s), u"Asia/Dhaka"_s));
    m_values.insert(u"fiscalYearStartMonth"_s, SettingsRead::integer(d.value(u"fiscalYearStartMonth"_s), 7));
}

QJsonObject RegionalSettingsController::body() const
{
    // The map can hold whatever type the page passed to set, so each value is converted to the
    // type the document uses: the text "2" becomes the number 2, and text that is no number
    // becomes 0.
    return {{u"currency"_s, m_values.value(u"currency"_s).toString()},
        {u"priceDecimals"_s, m_values.value(u"priceDecimals"_s).toInt()},
        {u"showCurrencySymbol"_s, m_values.value(u"showCurrencySymbol"_s).toBool()},
        {u"dateFormat"_s, m_values.value(u"dateFormat"_s).toString()},
        {u"timeFormat"_s, m_values.value(u"timeFormat"_s).toString()},
        {u"timezone"_s, m_values.value(u"timezone"_s).toString()},
        {u"fiscalYearStartMonth"_s, m_values.value(u"fiscalYearStartMonth"_s).toInt()}};
}

std::function<void()> RegionalSettingsController::savedEffect(const QJsonObject& sent) const
{
    // The local format gets only 0 or 2 decimals: 0 stays 0, while 1 or 3 becomes 2. The number
    // sent to the server is not changed by this.
    const QVariantMap money{{u"priceDecimals"_s, sent.value(u"priceDecimals"_s).toInt() == 0 ? 0 : 2},
        {u"showCurrencySymbol"_s, sent.value(u"showCurrencySymbol"_s).toBool()}};
    const QVariantMap zone{{u"timezone"_s, sent.value(u"timezone"_s).toString()}};
    // Taken as the request goes out: an answer that comes after a sign-out or a switch
    // leaves the next company's format and zone alone (the zone would be kept in its file).
    const ScopeTicket session;
    return [money, zone, session] {
        if (!session.holds())
            return;
        Fmt::applySettings(QVariant(money));
        BusinessDay::applySettings(QVariant(zone));
    };
}

// --- tax ---

TaxSettingsController::TaxSettingsController(QObject* parent) : TenantSettingsForm(parent)
{
    // The rate is held twice: defaultVatRate is the number that is sent, rateText is what the
    // field shows and what check reads. The text stays empty until loadFrom writes it.
    m_values = {{u"taxEnabled"_s, true}, {u"vatRegistered"_s, false}, {u"defaultVatRate"_s, 15.0},
        {u"priceIncludesVat"_s, false}, {u"binNumber"_s, QString()}, {u"rateText"_s, QString()}};
}

void TaxSettingsController::loadFrom(const QJsonObject& d)
{
    const QJsonValue rate = d.value(u"defaultVatRate"_s);
    // Only a missing or null rate becomes 15; a stored 0 is read as a rate like any other.
    const double r = rate.isUndefined() || rate.isNull() ? 15.0 : SettingsRead::num(rate);
    // Switches that start true are read with unlessFalse and those that start false with onlyTrue,
    // to agree with the constructor.
    m_values.insert(u"taxEnabled"_s, SettingsRead::unlessFalse(d.value(u"taxEnabled"_s)));
    m_values.insert(u"vatRegistered"_s, SettingsRead::onlyTrue(d.value(u"vatRegistered"_s)));
    m_values.insert(u"defaultVatRate"_s, r);
    m_values.insert(u"priceIncludesVat"_s, SettingsRead::onlyTrue(d.value(u"priceIncludesVat"_s)));
    m_values.insert(u"binNumber"_s, SettingsRead::text(d.value(u"binNumber"_s)));
    // The text is made from the number but never read back on its own, so a save that leaves the
    // field alone sends the rate as it was loaded, without any rounding the text may have.
    m_values.insert(u"rateText"_s, Fmt::fixed(r));
}

void TaxSettingsController::setRateText(const QString& text)
{
    // The text is kept even when it is no rate, so the field does not change under the user's
    // typing; the number moves only when the text parses. After 15, typing "abc" leaves the number
    // at 15 and the text at "abc".
    m_values.insert(u"rateText"_s, text);
    if (const TypedNumber n = checkTypedNumber(text.trimmed(), NumberRule::Percent); n.ok())
        m_values.insert(u"defaultVatRate"_s, *n.value);
    emit valuesChanged();
    markDirty();
}

QVariantMap TaxSettingsController::check() const
{
    QVariantMap errors;
    // The rate as the field shows it: a text that is no rate is refused, not replaced
    // by the rate held before it.
    if (m_values.value(u"taxEnabled"_s).toBool()) {
        // Skipped while tax is off, so an unreadable text does not block the save then, and body
        // sends the last rate that did parse.
        const TypedNumber n = checkTypedNumber(m_values.value(u"rateText"_s).toString().trimmed(), NumberRule::Percent);
        if (!n.ok())
            errors.insert(u"rateText"_s, n.error());
    }
    settings_tenant_forms::checkLengths(m_values, {{u"binNumber", TextLimits::codeLength}}, errors);
    return errors;
}

QJsonObject TaxSettingsController::body() const
{
    // rateText is left out because it exists only for the field; the number set by setRateText or
    // loadFrom stands for it.
    return {{u"taxEnabled"_s, m_values.value(u"taxEnabled"_s).toBool()},
        {u"vatRegistered"_s, m_values.value(u"vatRegistered"_s).toBool()},
        {u"defaultVatRate"_s, m_values.value(u"defaultVatRate"_s).toDouble()},
        {u"binNumber"_s, settings_tenant_forms::trimmedOf(m_values, u"binNumber"_s)},
        {u"priceIncludesVat"_s, m_values.value(u"priceIncludesVat"_s).toBool()}};
}

// --- transaction ---

TransactionSettingsController::TransactionSettingsController(QObject* parent) : TenantSettingsForm(parent)
{
    m_values = {{u"defaultDateMode"_s, u"today"_s}, {u"customDate"_s, QString()}, {u"rateSource"_s, u"master"_s},
        {u"showLastRateHint"_s, false}, {u"sameProductNewLine"_s, false}, {u"warnBelowCost"_s, false},
        {u"warnCreditLimit"_s, false}, {u"warnDuplicateVoucher"_s, false}};
}

void TransactionSettingsController::loadFrom(const QJsonObject& d)
{
    const QJsonValue g = d.value(u"transactionSettings"_s);
    // A missing group reads as an empty object, so every setting below goes through its own
    // fallback.
    const QJsonObject group = g.isObject() ? g.toObject() : QJsonObject();
    m_values.insert(u"defaultDateMode"_s, SettingsRead::text(group.value(u"defaultDateMode"_s), u"today"_s));
    m_values.insert(u"customDate"_s, SettingsRead::text(group.value(u"customDate"_s)));
    m_values.insert(u"rateSource"_s, SettingsRead::text(group.value(u"rateSource"_s), u"master"_s));
    for (const char16_t* key :
        {u"showLastRateHint", u"sameProductNewLine", u"warnBelowCost", u"warnCreditLimit", u"warnDuplicateVoucher"}) {
        const QString k = QString::fromUtf16(key);
        m_values.insert(k, SettingsRead::onlyTrue(group.value(k)));
    }
}

QJsonObject TransactionSettingsController::body() const
{
    const QString mode = m_values.value(u"defaultDateMode"_s).toString();
    const QString date = m_values.value(u"customDate"_s).toString();
    // The date is sent only in custom mode with a date present, otherwise as an explicit null.
    // With mode "today" and "2024-05-01" held, null goes out, but the map keeps the date, so
    // switching back to custom still shows it.
    QJsonObject group{{u"defaultDateMode"_s, mode},
        {u"customDate"_s, mode == u"custom" && !date.isEmpty() ? QJsonValue(date) : QJsonValue(QJsonValue::Null)},
        {u"rateSource"_s, m_values.value(u"rateSource"_s).toString()}};
    for (const char16_t* key :
        {u"showLastRateHint", u"sameProductNewLine", u"warnBelowCost", u"warnCreditLimit", u"warnDuplicateVoucher"}) {
        const QString k = QString::fromUtf16(key);
        group.insert(k, m_values.value(k).toBool());
    }
    // The group goes out whole under its one key, whichever of its settings was edited.
    return {{u"transactionSettings"_s, group}};
}

QDate TransactionSettingsController::pickerStart() const
{
    const QDate d = QDate::fromString(m_values.value(u"customDate"_s).toString(), Qt::ISODate);
    // Both end dates are allowed: 2020-01-01 is kept, 2019-12-31 opens the picker at today. An
    // empty or unreadable text gives an invalid date and also ends at today; the held text itself
    // is not changed.
    if (!d.isValid() || d < QDate(2020, 1, 1) || d > QDate(2100, 1, 1))
        return BusinessDay::today();
    return d;
}

QDateTime TransactionSettingsController::pickerStartValue() const
{
    return BusinessDay::pickerValue(pickerStart());
}

void TransactionSettingsController::pickDate(const QDate& date)
{
    // An invalid date formats as empty text, which would wipe the date already picked. The format
    // used below is the ISO form pickerStart parses.
    if (!date.isValid())
        return;
    set(u"customDate"_s, date.toString(u"yyyy-MM-dd"_s));
}

// --- pages that send each change ---

TenantSettingsPatchController::TenantSettingsPatchController(QObject* parent) : TenantDocumentPage(parent)
{
    // What this page sent was the last company's.
    connect(&m_document, &HeldServerValue::changed, this, &TenantSettingsPatchController::documentMoved);
}

// The pointer test covers a change of company: what was sent over one document must not be laid
// over another, whatever state the new one is in.
void TenantSettingsPatchController::documentMoved()
{
    // Only a read that has come back holds what was sent (a later send invalidates again,
    // so an older read never arrives); a read still running or failed does not.
    if (m_document->state() == RemoteValue::State::Ready || m_document.get() != m_sentOver)
        m_sent = {};
    emit documentChanged();
}

QJsonObject TenantSettingsPatchController::shown() const
{
    QJsonObject document = tenantDocumentOf(m_document);
    // Sent keys replace whole top-level values and are not merged: a sent object hides the
    // document's object under that key, including members it does not carry.
    for (auto it = m_sent.constBegin(); it != m_sent.constEnd(); ++it)
        document.insert(it.key(), it.value());
    return document;
}

QString TenantSettingsPatchController::loadError() const
{
    if (!failedFirst())
        return {};
    // A failure of the request itself is worded as a need for internet; other failures keep the
    // document's own text.
    return m_document->failedOnRequest() ? t(u"auto.internet_required_settings"_s) : m_document->error();
}

QVariantMap TenantSettingsPatchController::document() const
{
    return shown().toVariantMap();
}

QVariantList TenantSettingsPatchController::fieldsOf(const QString& key) const
{
    return SettingsRead::fieldsOf(shown().value(key)).toVariantList();
}

void TenantSettingsPatchController::retry()
{
    // There is no request of its own here: the shared document is invalidated, so its other
    // readers are affected too.
    invalidateTenantSettings();
}

// The partial is taken by value because it is read again after the wait, when the caller's own
// object may be gone.
QCoro::Task<bool> TenantSettingsPatchController::sendAsync(QJsonObject partial)
{
    if (partial.isEmpty() || refuseWithout(manageKey))
        co_return false;
    // The page can be destroyed while the request runs, so no member may be touched after the wait
    // without asking this guard.
    QPointer guard{this};
    // The change is the company's of the press: answered after its session ended, the
    // next session is told nothing and its document gets none of it.
    const ScopeTicket ticket;
    // Sends may overlap, as busy is not checked above, so they are counted: with two running, the
    // first answer brings the count to 1 and the page stays busy until the second brings it to 0.
    ++m_running;
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await ApiClient::instance().patchData(u"/settings"_s, partial);
    } catch (...) {
        // Kept for later instead of leaving here, so a failed send also reaches the count at the
        // end; otherwise the page would stay busy.
        failure = std::current_exception();
    }
    const bool here = ticket.holds();
    if (!failure && here) {
        // What was sent is recorded before the invalidation, so the page goes on showing the
        // change while the document is read again. The invalidation itself needs no page and runs
        // even if this one is gone.
        if (guard)
            for (auto it = partial.constBegin(); it != partial.constEnd(); ++it) {
                m_sent.insert(it.key(), it.value());
                m_sentOver = m_document.get();
            }
        invalidateTenantSettings();
    }
    // The caller still gets the true outcome when the page is gone; its count and busy state went
    // with it.
    if (!guard)
        co_return here && !failure;
    // Both messages need the ticket to hold, and a page without a success key succeeds silently.
    if (here && failure)
        showError(t(u"auto.save_failed"_s, {{u"error"_s, errorTextOf(failure)}}));
    else if (here && !m_successKey.isEmpty())
        showSuccess(t(m_successKey));
    // Done whether or not the session still holds, since the count belongs to the page and not to
    // the session.
    if (--m_running == 0)
        setBusy(false);
    co_return here && !failure;
}

} // namespace brovan
