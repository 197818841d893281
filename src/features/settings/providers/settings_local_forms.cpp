/*
 * Holds the logic of the settings pages, which write to two places. The document, tax and
 * inventory pages edit the local settings row: the hub reads it from a live query, start() copies
 * it into the page's fields, and saveAsync() writes back that page's fields. The feature switches
 * and the marketplace send changes to the server and then invalidate the held tenant settings. A
 * feature switch moves only when a forced sync has brought the new state, while the marketplace
 * changes its own list at once and puts it back on failure.
 */
#include "features/settings/providers/settings_local_forms.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_settings_stream.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/ui/remote_value.h"
#include "core/ui/text_limits.h"
#include "features/settings/data/settings_repository.h"
#include "features/settings/domain/settings_values.h"
#include "features/settings/providers/tenant_settings_provider.h"

#include <QPointer>
#include <cmath>
#include <span>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace settings_local_forms {

// One switch of a table. The key is what is looked up and sent to the server; label and
// description are translation keys, which switchRows passes on untranslated. The pointers are to
// string literals, so they hold for the whole run.
struct Labelled {
    const char16_t* key;
    const char16_t* label;
    const char16_t* description;
};

// These keys are looked up in the stored featureFlags map, and setFlagAsync writes its key into
// the same map, so a spelling changed here would no longer find the stored flag.
const Labelled flagRows[] = {
    {u"creditAndDueDate", u"auto.credit_and_due_date", u"auto.credit_and_due_date_desc"},
    {u"multiWarehouse", u"auto.multi_warehouse", u"auto.multi_warehouse_desc"},
    {u"vatTax", u"auto.vat_tax", u"auto.vat_tax_desc"},
    {u"salesRep", u"auto.sales_rep", u"auto.sales_rep_desc"},
    {u"lowStockAlert", u"auto.low_stock_alert", u"auto.low_stock_alert_desc"},
    {u"multiCurrency", u"auto.multi_currency", u"auto.multi_currency_desc"},
    {u"tasks", u"auto.tasks_todo", u"auto.tasks_todo_desc"},
};

const Labelled addonRows[] = {
    {u"emi", u"auto.emi_sales", u"auto.emi_sales_desc"},
    {u"distribution", u"auto.distribution", u"auto.distribution_desc"},
};

// The page's switches, in table order: {key, label, description, on}, where `on` asks
// whether the key is switched on now.
QVariantList switchRows(std::span<const Labelled> rows, const std::function<bool(const QString&)>& on)
{
    QVariantList out;
    for (const Labelled& f : rows) {
        const QString key = QString::fromUtf16(f.key);
        out << QVariantMap{{u"key"_s, key}, {u"label"_s, QString::fromUtf16(f.label)},
            {u"description"_s, QString::fromUtf16(f.description)}, {u"on"_s, on(key)}};
    }
    return out;
}

// Used both to read the switch and to change it, so the two cannot drift apart.
const QString collectionKey = u"wholesale.collectionSchedule"_s;

// The cast is not checked at run time: the pointer has to be the stream from
// settingsStreamProvider(), as the hub's is.
const std::optional<AppSetting>& rowOf(const LiveQueryBase* live)
{
    return static_cast<const AppSettingsStream*>(live)->value();
}

// How a local settings save ends: the settings pages word its failure their own way.
WriteEnd localSaveEnd(const QString& successKey)
{
    // The success text is worded now, in the language of the moment the save starts; the failure
    // text is worded only if the save fails.
    return {.success = Localization::instance().t(successKey), .wordFailure = [](std::exception_ptr e) {
                return Localization::instance().t(u"ui_settings.error"_s, {{u"e"_s, failureText(e)}});
            }};
}

} // namespace settings_local_forms


// --- hub ---

SettingsHubController::SettingsHubController(QObject* parent) : QObject(parent)
{
    m_live = settingsStreamProvider();
    connect(m_live, &LiveQueryBase::changed, this, &SettingsHubController::rowChanged);
}

bool SettingsHubController::loading() const
{
    // Neither a value nor an error yet. Once an error has come the page is no longer loading, even
    // though no row was ever read.
    return !m_live->isReady() && m_live->error().isEmpty();
}

QString SettingsHubController::loadError() const
{
    return m_live->error();
}

bool SettingsHubController::hasRow() const
{
    // The query can be ready and still hold no row, so being ready is not enough to read one.
    return m_live->isReady() && settings_local_forms::rowOf(m_live).has_value();
}

QVariantMap SettingsHubController::row() const
{
    const auto& r = settings_local_forms::rowOf(m_live);
    // An empty map stands for "no row", and start() leaves a page's fields alone when it is given
    // one.
    if (!m_live->isReady() || !r)
        return {};
    return {{u"companyName"_s, r->companyName}, {u"taxEnabled"_s, r->taxEnabled},
        {u"defaultVatRate"_s, r->defaultVatRate}, {u"invoicePrefix"_s, r->invoicePrefix},
        {u"invoiceTerms"_s, r->invoiceTerms.value_or(QString())},
        {u"preventNegativeStock"_s, r->preventNegativeStock},
        {u"lowStockAlertEnabled"_s, r->lowStockAlertEnabled}};
}

// --- the pages over the local row ---

void LocalSettingsPageController::start(const QVariantMap& row)
{
    if (row.isEmpty())
        return;
    // Each page picks its own fields out of the row in take(); the signal comes after, so the page
    // reads them all at their new values.
    take(row);
    emit valuesChanged();
}

QCoro::Task<bool> LocalSettingsPageController::saveRecord(AppSettingsCompanion record, const QString& successKey)
{
    // The record is copied into the lambda, which therefore does not depend on this method's
    // parameter.
    co_return co_await runWrite([record] { return settingsServiceProvider().save(record); },
        settings_local_forms::localSaveEnd(successKey));
}

// --- documents and tax ---

void DocumentTaxSettingsController::take(const QVariantMap& row)
{
    m_taxEnabled = row.value(u"taxEnabled"_s).toBool();
    m_storedRate = row.value(u"defaultVatRate"_s).toDouble();
    // The text is kept twice, as shown and as first shown, and the stored number beside it, so
    // that saveAsync can hand rateToWrite all three.
    m_rateText = m_startRateText = SettingsRead::rateText(m_storedRate);
    m_prefix = row.value(u"invoicePrefix"_s).toString();
    m_terms = row.value(u"invoiceTerms"_s).toString();
}

// Checks all three fields before it refuses, so the page can mark them together, and builds the
// record only from input that passed.
QCoro::Task<bool> DocumentTaxSettingsController::saveAsync()
{
    if (busy() || refuseWithout(manageKey))
        co_return false;
    QVariantMap errors;
    const TypedNumber rate = SettingsRead::rateToWrite(m_rateText, m_startRateText, m_storedRate);
    // A hidden rate field (VAT off) keeps the stored rate when the typed one is none.
    const bool keepStored = !rate.ok() && !m_taxEnabled && std::isfinite(m_storedRate) && m_storedRate >= 0
        && m_storedRate <= 100;
    // With VAT off, a stored rate of 15 and a typed one that fails, 15 is saved and no error
    // shown. With VAT on the same text is an error. A stored 120 is outside 0 to 100 and is not
    // kept, so the error appears even with VAT off.
    if (!rate.ok() && !keepStored)
        errors.insert(u"rateText"_s, rate.error());
    if (const QString e = SettingsRead::lengthError(m_prefix, TextLimits::codeLength); !e.isEmpty())
        errors.insert(u"invoicePrefix"_s, e);
    if (const QString e = SettingsRead::lengthError(m_terms, TextLimits::noteLength); !e.isEmpty())
        errors.insert(u"invoiceTerms"_s, e);
    if (refused(m_errors, errors, &DocumentTaxSettingsController::valuesChanged))
        co_return false;
    AppSettingsCompanion record;
    record.taxEnabled = m_taxEnabled;
    // rate.value may be read here because a rate that failed was either refused above or is
    // replaced by the stored one.
    record.defaultVatRate = keepStored ? m_storedRate : *rate.value;
    const QString prefix = m_prefix.trimmed();
    // A prefix of blanks only becomes "INV"; otherwise the outer blanks go, so " A- " is saved as
    // "A-".
    record.invoicePrefix = prefix.isEmpty() ? u"INV"_s : prefix;
    const QString terms = m_terms.trimmed();
    // Blank terms are saved as no value, not as an empty string; row() turns that back into empty
    // text for the page.
    record.invoiceTerms = terms.isEmpty() ? std::optional<QString>() : std::optional<QString>(terms);
    co_return co_await saveRecord(record, u"auto.documents_and_tax_settings_are"_s);
}

// --- inventory ---

void InventorySettingsController::take(const QVariantMap& row)
{
    m_preventNegative = row.value(u"preventNegativeStock"_s).toBool();
    m_lowStockAlert = row.value(u"lowStockAlertEnabled"_s).toBool();
}

QCoro::Task<bool> InventorySettingsController::saveAsync()
{
    if (busy() || refuseWithout(manageKey))
        co_return false;
    // Carries only this page's two fields; the document and tax fields are saved by their own
    // page.
    AppSettingsCompanion record;
    record.preventNegativeStock = m_preventNegative;
    record.lowStockAlertEnabled = m_lowStockAlert;
    co_return co_await saveRecord(record, u"auto.inventory_settings_are_saved"_s);
}

// --- features ---

QVariantList FeaturesSettingsController::flags() const
{
    // Read from the current access state at each call, so the switches show what the last sync
    // brought and not what was just pressed.
    const QJsonObject stored = AccessControlProvider::current().moduleAccess().featureFlags;
    return settings_local_forms::switchRows(
        settings_local_forms::flagRows, [&stored](const QString& key) { return SettingsRead::featureFlagOn(stored, key); });
}

QVariantList FeaturesSettingsController::addons() const
{
    const ModuleAccess m = AccessControlProvider::current().moduleAccess();
    return settings_local_forms::switchRows(settings_local_forms::addonRows, [&m](const QString& key) { return m.hasAddon(key); });
}

bool FeaturesSettingsController::collectionSchedule() const
{
    return AccessControlProvider::current().moduleAccess().hasAddonFeature(settings_local_forms::collectionKey);
}

// Copies the server's map and sets one key, since the map is sent as a whole. From {"tasks":
// true}, switching vatTax on gives {"featureFlags": {"tasks": true, "vatTax": true}}; sending
// vatTax alone would leave tasks out of the map.
QJsonObject FeaturesSettingsController::flagsBody(const QJsonObject& serverFlags, const QString& key, bool on)
{
    QJsonObject flags = serverFlags;
    flags.insert(key, on);
    return {{u"featureFlags"_s, flags}};
}

// The common frame of the three setters below: permission, the given request, then the refresh. If
// the request throws, the lines after it do not run and the failure is worded as a failed save.
QCoro::Task<bool> FeaturesSettingsController::run(std::function<QCoro::Task<void>()> action)
{
    if (busy() || refuseWithout(manageKey))
        co_return false;
    co_return co_await runWrite(
        [action = std::move(action)]() -> QCoro::Task<> {
            // The request has to finish before the held settings are invalidated, or a new fetch
            // could bring back the document from before the change.
            co_await action();
            invalidateTenantSettings();
            // The pull is forced: the switch shows the row, and the row follows only a pull.
            co_await syncControllerProvider().syncNow(false, true);
        },
        {.wordFailure = [](std::exception_ptr) { return t(u"auto.save_failed_check_internet"_s); }});
}

QCoro::Task<bool> FeaturesSettingsController::setFlagAsync(QString key, bool on)
{
    co_return co_await run([key, on]() -> QCoro::Task<void> {
        // The map is the company's that asked: after a sign-out or a switch it is not
        // built on and sent to the next company's server.
        const ScopeTicket session;
        const QJsonObject document = co_await fetchTenantSettings();
        session.check();
        // A missing or malformed map is taken as an empty one, and the body then carries this flag
        // alone.
        const QJsonValue flags = document.value(u"featureFlags"_s);
        const QJsonObject body = flagsBody(flags.isObject() ? flags.toObject() : QJsonObject(), key, on);
        co_await ApiClient::instance().patchData(u"/settings"_s, body);
    });
}

QCoro::Task<bool> FeaturesSettingsController::setAddonAsync(QString key, bool on)
{
    co_return co_await run([key, on]() -> QCoro::Task<void> {
        // Names a single add-on, so the settings need not be fetched first as they are for the
        // flags.
        co_await ApiClient::instance().patchData(u"/settings/addons"_s, QJsonObject{{u"addon"_s, key}, {u"enabled"_s, on}});
    });
}

QCoro::Task<bool> FeaturesSettingsController::setCollectionScheduleAsync(bool on)
{
    co_return co_await run([on]() -> QCoro::Task<void> {
        co_await ApiClient::instance().patchData(u"/settings/addon-features"_s,
            QJsonObject{{u"feature"_s, settings_local_forms::collectionKey}, {u"enabled"_s, on}});
    });
}

// --- marketplace ---

MarketplaceController::MarketplaceController(QObject* parent) : TenantDocumentPage(parent)
{
    // Another company's file: its add-ons are taken from its own document.
    connect(&m_document, &HeldServerValue::companyChanging, this, [this] { m_loaded = false; });
    // The signal tells only of later changes; the direct call after it takes up a document that is
    // already held when the page opens.
    connect(&m_document, &HeldServerValue::changed, this, &MarketplaceController::take);
    take();
}

// Fills the list of add-ons once per company. Later changes of the document only send
// documentChanged, so a refresh does not overwrite a toggle the user has just made.
void MarketplaceController::take()
{
    if (!m_loaded && m_document->hasValue()) {
        // A document without an addons array gives an empty array, which reads as no add-ons
        // enabled.
        const QJsonValue addons = tenantDocumentOf(m_document).value(u"addons"_s);
        m_enabled.clear();
        for (const QJsonValue& v : addons.toArray())
            m_enabled << (v.isString() ? v.toString() : SettingsRead::text(v));
        m_loaded = true;
        emit enabledChanged();
    }
    emit documentChanged();
}

// Translation keys are put together from the add-on's key, so "emi" needs auto.addon_emi_title,
// auto.addon_emi_desc and auto.addon_emi_add1 to add3. Adding an entry means adding those five
// texts.
QVariantList MarketplaceController::catalogue() const
{
    const auto entry = [](const QString& key, const QString& icon, bool selfService) {
        const QString base = u"auto.addon_"_s + key;
        return QVariantMap{{u"key"_s, key}, {u"icon"_s, icon}, {u"title"_s, t(base + u"_title"_s)},
            {u"description"_s, t(base + u"_desc"_s)},
            {u"adds"_s, QStringList{t(base + u"_add1"_s), t(base + u"_add2"_s), t(base + u"_add3"_s)}},
            {u"selfService"_s, selfService}};
    };
    return {entry(u"emi"_s, u"calendar_month"_s, true), entry(u"distribution"_s, u"local_shipping"_s, true),
        entry(u"ecommerce"_s, u"storefront"_s, false)};
}

QCoro::Task<bool> MarketplaceController::toggleAsync(QString key)
{
    // One toggle at a time for the whole page, whichever add-on it is. Before the list is loaded
    // it is empty, and an add-on that is on would be taken for one that is off.
    if (!m_busyKey.isEmpty() || !m_loaded || key == u"ecommerce" || refuseWithout(manageKey))
        co_return false;
    QPointer guard{this};
    const bool enable = !m_enabled.contains(key);
    // Kept so that a failure can restore the list as it was, order included.
    const QStringList before = m_enabled;
    if (enable)
        m_enabled << key;
    else
        m_enabled.removeAll(key);
    m_busyKey = key;
    // The page shows the new state before the server has answered, with m_busyKey marking the
    // add-on that is waiting.
    emit enabledChanged();
    bool ok = true;
    try {
        co_await ApiClient::instance().patchData(u"/settings/addons"_s, QJsonObject{{u"addon"_s, key}, {u"enabled"_s, enable}});
    } catch (...) {
        ok = false;
    }
    // Done before the guard test, because the held settings are out of date after a success even
    // if the page has closed.
    if (ok)
        invalidateTenantSettings();
    if (!guard)
        co_return ok;
    if (ok) {
        showSuccess(t(enable ? u"auto.addon_enabled"_s : u"auto.addon_disabled"_s));
    } else {
        m_enabled = before;
        showError(t(u"auto.addon_save_failed"_s));
    }
    // Cleared after success and failure alike, and before the signal, so the page reads the final
    // list and a free toggle together.
    m_busyKey.clear();
    emit enabledChanged();
    co_return ok;
}

} // namespace brovan
