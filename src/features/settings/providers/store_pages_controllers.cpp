/*
 * Loads, edits and saves the payment gateway record and the store record, each held in a form
 * struct that its page owns. Both pages load through recordLoad(), which fetches into a copy and
 * then moves it over the form; setValue() writes single members by name, and saveAsync() turns the
 * form into a request body once the busy and refusal checks pass. The gateway page reloads after a
 * save, while the setup page can re-read only its identity fields. Delivery areas live in two
 * parallel lists, rows and keys, which must change together.
 */
#include "features/settings/providers/store_pages_controllers.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "features/settings/data/data_services_api.h"

#include <QPointer>
#include <QScopeGuard>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace store_pages_controllers {

// A page's load: its record read from the server into its form while the page is there,
// and the page marked loaded once it came; `after` follows either outcome. The answer is
// read into a copy of the form and taken only by the load that is still the latest, so an
// older answer arriving late never replaces what the page shows.
template <class Page, class Form>
LoadSteps recordLoad(Page* page, QString path, Form* form, void (*read)(const QJsonValue&, Form&), bool* loaded,
    std::function<void(bool ok)> after = {})
{
    // Shared by the fetch and store steps, which both outlive this function: fetch fills it, store
    // moves it into the form. It stays empty when the page went away during the request.
    auto answer = std::make_shared<std::optional<Form>>();
    return {.fetch =
                [guard = QPointer<Page>(page), path, form, read, answer]() -> QCoro::Task<> {
                    const ApiResponse r = co_await ApiClient::instance().getData(path);
                    // The page may be destroyed while the request runs, and `form` points into it,
                    // so the guard is tested before the form is read.
                    if (!guard)
                        co_return;
                    // Copied after the answer came, not before the request, so a member that
                    // `read` leaves alone keeps what the page holds at that moment.
                    Form copy = *form;
                    read(ApiClient::unwrap(r), copy);
                    *answer = std::move(copy);
                },
        .store =
            [form, loaded, after, answer](bool ok) {
                if (ok && *answer)
                    *form = std::move(**answer);
                if (ok)
                    *loaded = true;
                // Runs last, so on success the callback already sees the new form: the setup page
                // counts its area rows there to key them.
                if (after)
                    after(ok);
            },
        .changed = [page] { emit page->stateChanged(); }};
}

} // namespace store_pages_controllers

// ---------------------------------------------------------------- gateways

PaymentGatewayController::PaymentGatewayController(QObject* parent)
    : StorePageController(parent), m_form(std::make_unique<DataServices::PaymentGatewayForm>())
{
}

// Defined here because the header only forward-declares the form, and unique_ptr needs the
// complete type to delete it. The setup page's destructor is here for the same reason.
PaymentGatewayController::~PaymentGatewayController() = default;

QVariantMap PaymentGatewayController::form() const
{
    const auto& f = *m_form;
    // Secrets are shown only as typed in this page's fields, never from the server.
    return {{u"sslEnabled"_s, f.sslEnabled}, {u"sslSandbox"_s, f.sslSandbox}, {u"hasStorePasswd"_s, f.hasStorePasswd},
        {u"storeId"_s, f.storeId}, {u"storePasswd"_s, f.storePasswd}, {u"bkashEnabled"_s, f.bkashEnabled},
        {u"bkashSandbox"_s, f.bkashSandbox}, {u"hasAppSecret"_s, f.hasAppSecret}, {u"hasPassword"_s, f.hasPassword},
        {u"appKey"_s, f.appKey}, {u"appSecret"_s, f.appSecret}, {u"username"_s, f.username}, {u"password"_s, f.password},
        {u"nagadEnabled"_s, f.nagadEnabled}, {u"nagadSandbox"_s, f.nagadSandbox}, {u"hasMerchantKey"_s, f.hasMerchantKey},
        {u"merchantId"_s, f.merchantId}, {u"merchantKey"_s, f.merchantKey}, {u"pgPublicKey"_s, f.pgPublicKey}};
}

// Looks the key up among the switches, then among the texts, and writes through the pointer found.
// A key in neither table changes nothing and emits nothing. A new form member must be added here
// and in form(), or the page cannot edit or show it.
void PaymentGatewayController::setValue(const QString& key, const QVariant& value)
{
    auto& f = *m_form;
    const std::pair<const char*, bool*> flags[] = {{"sslEnabled", &f.sslEnabled}, {"sslSandbox", &f.sslSandbox},
        {"bkashEnabled", &f.bkashEnabled}, {"bkashSandbox", &f.bkashSandbox}, {"nagadEnabled", &f.nagadEnabled},
        {"nagadSandbox", &f.nagadSandbox}};
    for (const auto& [name, member] : flags)
        if (key == QLatin1StringView(name)) {
            *member = value.toBool();
            emit stateChanged();
            return;
        }
    const std::pair<const char*, QString*> texts[] = {{"storeId", &f.storeId}, {"storePasswd", &f.storePasswd},
        {"appKey", &f.appKey}, {"appSecret", &f.appSecret}, {"username", &f.username}, {"password", &f.password},
        {"merchantId", &f.merchantId}, {"merchantKey", &f.merchantKey}, {"pgPublicKey", &f.pgPublicKey}};
    for (const auto& [name, member] : texts)
        if (key == QLatin1StringView(name)) {
            *member = value.toString();
            return; // a field's own text; redrawing it would move the caret
        }
}

QCoro::Task<void> PaymentGatewayController::loadRecord()
{
    co_await runLoad(this, &m_load,
        store_pages_controllers::recordLoad(
            this, u"/payment-settings"_s, m_form.get(), &DataServices::readPaymentSettings, &m_loaded));
}

QCoro::Task<bool> PaymentGatewayController::saveAsync()
{
    if (busy() || refuseSave())
        co_return false;
    // Set before the first suspension, so a second save started while this one waits is turned
    // away by the busy() check above.
    setBusy(true);
    QPointer<PaymentGatewayController> guard(this);
    // Built before the request, so typing during the wait does not alter what is sent.
    const QJsonObject body = DataServices::paymentSettingsBody(*m_form);
    QString failure;
    try {
        co_await ApiClient::instance().patchData(u"/payment-settings"_s, body);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    // From here on members are touched, so a destroyed page leaves now; the result still tells
    // whether the write went through.
    if (!guard)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        setBusy(false);
        showError(failure);
        co_return false;
    }
    // Emptied before the reload, because recordLoad() starts from a copy of this form and could
    // otherwise carry the typed secrets into the new one.
    m_form->storePasswd.clear();
    m_form->appSecret.clear();
    m_form->password.clear();
    m_form->merchantKey.clear();
    emit secretsCleared();
    showSuccess(t(u"auto.payment_gateways_saved"_s));
    // The page stays busy through the reload, so no other save starts in between. The value
    // returned below reports the write, not the reload.
    co_await load();
    if (guard)
        setBusy(false);
    co_return true;
}

// ---------------------------------------------------------------- store setup

StoreSetupController::StoreSetupController(QObject* parent)
    : StorePageController(parent), m_form(std::make_unique<DataServices::StoreSetupForm>())
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &StoreSetupController::stateChanged);
}

StoreSetupController::~StoreSetupController() = default;

QStringList StoreSetupController::palette() const
{
    return {u"#3b82f6"_s, u"#10b981"_s, u"#8b5cf6"_s, u"#f59e0b"_s, u"#ef4444"_s, u"#ec4899"_s, u"#0ea5e9"_s, u"#14b8a6"_s};
}

QVariantMap StoreSetupController::form() const
{
    const auto& f = *m_form;
    return {{u"name"_s, f.name}, {u"slug"_s, f.slug}, {u"description"_s, f.description}, {u"logoUrl"_s, f.logoUrl},
        {u"bannerUrl"_s, f.bannerUrl}, {u"phone"_s, f.phone}, {u"email"_s, f.email}, {u"address"_s, f.address},
        {u"notifyPhone"_s, f.notifyPhone}, {u"primaryColor"_s, f.primaryColor}, {u"codEnabled"_s, f.codEnabled},
        {u"onlinePaymentEnabled"_s, f.onlinePaymentEnabled}, {u"isActive"_s, f.isActive}};
}

QVariantList StoreSetupController::areas() const
{
    QVariantList out;
    // Key i belongs to row i. value() gives 0 where a key is missing, and since keys start at 1, a
    // 0 never matches a row in removeArea() or setArea().
    for (int i = 0; i < m_form->areas.size(); ++i)
        out << QVariantMap{{u"key"_s, m_areaKeys.value(i)}, {u"name"_s, m_form->areas[i].name}, {u"charge"_s, m_form->areas[i].charge}};
    return out;
}

// Gives every row a new key and never reuses an old one: three rows keyed 1, 2, 3 become 4, 5, 6
// after a reload. An edit still carrying key 2 then finds no row, instead of landing on a
// different area.
void StoreSetupController::keyAreas()
{
    m_areaKeys.clear();
    for (int i = 0; i < m_form->areas.size(); ++i)
        m_areaKeys << m_nextAreaKey++;
    emit areasChanged();
}

void StoreSetupController::setValue(const QString& key, const QVariant& value)
{
    auto& f = *m_form;
    const std::pair<const char*, bool*> flags[] = {
        {"codEnabled", &f.codEnabled}, {"onlinePaymentEnabled", &f.onlinePaymentEnabled}, {"isActive", &f.isActive}};
    for (const auto& [name, member] : flags)
        if (key == QLatin1StringView(name)) {
            *member = value.toBool();
            emit stateChanged();
            return;
        }
    // A text, but kept out of the table below because choosing a colour must notify the page,
    // while typed texts are stored silently.
    if (key == u"primaryColor") {
        f.primaryColor = value.toString();
        emit stateChanged();
        return;
    }
    const std::pair<const char*, QString*> texts[] = {{"name", &f.name}, {"slug", &f.slug}, {"description", &f.description},
        {"logoUrl", &f.logoUrl}, {"bannerUrl", &f.bannerUrl}, {"phone", &f.phone}, {"email", &f.email},
        {"address", &f.address}, {"notifyPhone", &f.notifyPhone}};
    for (const auto& [name, member] : texts)
        if (key == QLatin1StringView(name)) {
            *member = value.toString();
            return;
        }
}

void StoreSetupController::addArea()
{
    m_form->areas.append({QString(), u"0"_s});
    m_areaKeys << m_nextAreaKey++;
    emit areasChanged();
}

// Removes the key and the row at the same index, which keeps the two lists aligned. With keys 1,
// 2, 3, removing 2 leaves 1, 3: the last row moves to index 1 but is still found by key 3. An
// unknown key is ignored.
void StoreSetupController::removeArea(int key)
{
    const qsizetype at = m_areaKeys.indexOf(key);
    if (at < 0)
        return;
    m_areaKeys.removeAt(at);
    m_form->areas.removeAt(at);
    emit areasChanged();
}

void StoreSetupController::setArea(int key, const QString& field, const QString& text)
{
    const qsizetype at = m_areaKeys.indexOf(key);
    if (at < 0)
        return;
    // Any field other than "name" writes the charge. It is kept as typed text and checked only
    // when saving; no signal is emitted for either.
    if (field == u"name")
        m_form->areas[at].name = text;
    else
        m_form->areas[at].charge = text;
}

QCoro::Task<void> StoreSetupController::loadRecord()
{
    co_await runLoad(this, &m_load,
        store_pages_controllers::recordLoad(this, u"/ecommerce/store"_s, m_form.get(), &DataServices::readStoreRecord,
            &m_loaded, [this](bool ok) {
                // After a failed load an empty list is filled with the default areas, but rows
                // already there stay. This does not mark the record loaded, so after a failed
                // first load the defaults cannot be saved.
                if (!ok && m_form->areas.isEmpty())
                    m_form->areas = DataServices::defaultDeliveryAreas();
                keyAreas();
            }));
}

void StoreSetupController::designClosed()
{
    // Not awaited: a QCoro task starts at once and runs on after its Task object is dropped.
    refreshIdentity();
}

QCoro::Task<void> StoreSetupController::refreshIdentity()
{
    QPointer<StoreSetupController> guard(this);
    // A save before the fresh record arrives would still post the stale logo.
    m_refreshing = true;
    emit stateChanged();
    // Runs on every way out, including the early returns, and after the catch block. On failure
    // m_loaded is therefore already false when m_refreshing drops, so canSave() does not turn true
    // in between.
    const auto done = qScopeGuard([guard] {
        if (guard) {
            guard->m_refreshing = false;
            emit guard->stateChanged();
        }
    });
    try {
        const ApiResponse r = co_await ApiClient::instance().getData(u"/ecommerce/store"_s);
        if (!guard)
            co_return;
        // Read into a separate form, since the whole record arrives but only three of its members
        // are taken over.
        DataServices::StoreSetupForm fresh;
        DataServices::readStoreRecord(ApiClient::unwrap(r), fresh);
        // Only what the editor writes: the page's other unsaved edits stay.
        m_form->logoUrl = fresh.logoUrl;
        m_form->name = fresh.name;
        m_form->slug = fresh.slug;
        emit stateChanged();
    } catch (...) {
        if (!guard)
            co_return;
        // Without a fresh record the page would post a stale logo: no save until a reload.
        m_loaded = false;
        // Worded when read; the page is told of each switch of language (its constructor
        // connects it for its fields' errors), so this error follows one too.
        m_load.error.setFailure(std::current_exception(), &errorTextOf);
        emit stateChanged();
    }
}

// Stores both findings before returning, so a missing name and a bad slug show together. A name of
// spaces alone counts as missing. setValue() does not check again, so an error stays until the
// next call.
bool StoreSetupController::validate()
{
    m_nameMissing = m_form->name.trimmed().isEmpty();
    m_slugInvalid = !DataServices::slugValid(m_form->slug);
    emit stateChanged();
    return !m_nameMissing && !m_slugInvalid;
}

QString StoreSetupController::nameError() const
{
    if (!m_nameMissing)
        return {};
    QString label = t(u"auto.store_name_star"_s);
    // The label carries the star of a required field, which does not belong inside a sentence:
    // "Name *" becomes "Name".
    label.remove(u'*');
    return t(u"auto.field_required"_s, {{u"label"_s, label.trimmed()}});
}

QString StoreSetupController::slugError() const
{
    return m_slugInvalid ? t(u"auto.slug_pattern_hint"_s) : QString();
}

QCoro::Task<bool> StoreSetupController::saveAsync()
{
    // m_refreshing is tested here as well as in canSave(), because save() reaches this method
    // without asking canSave().
    if (busy() || m_refreshing || refuseSave())
        co_return false;
    if (!validate())
        co_return false;
    // The result is an index into the areas, so the message can name the row whose charge was
    // refused; nothing has been sent yet.
    if (const auto bad = DataServices::badChargeRow(*m_form)) {
        showError(t(u"auto.delivery_charge_invalid"_s, {{u"area"_s, m_form->areas[*bad].name.trimmed()}}));
        co_return false;
    }
    // The body is built when the lambda is made, so later edits to the form do not reach this
    // write.
    co_return co_await runWrite([body = DataServices::storeRecordBody(*m_form)] {
        return ApiClient::instance().postData(u"/ecommerce/store"_s, body);
    },
        {.success = t(u"auto.store_settings_saved"_s)});
}

} // namespace brovan
