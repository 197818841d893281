/*
 * Reads and writes the assistant's keys, permission switches and activity log, and drives the
 * setup screen on top of them. The repository part is stateless: secrets go through the awaited
 * secure storage, switches through the preferences, the log through the company's store. The
 * controller keeps a loaded copy in `m_state`, which `load` fills and which has to exist before a
 * change is accepted. Each change goes to the store first and to the copy after it, and the
 * coroutines check that the controller still exists before touching it again.
 */
#include "features/ai/data/ai_settings_repository.h"

#include "core/ai/ai_consent_store.h"
#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <QPointer>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace ai_settings_detail {

// Each switch's preference key, its value before the user sets it, and the write tool
// it gates (none for the sales queries, which write nothing).
struct SwitchEntry {
    const char* key;
    bool fallback;
    const char16_t* tool;
};

// The enum value is the index, so the rows must stay in the order of `AiSwitch`: `CollectDue` is 2
// and finds "ai_perm_collect_due". The assertion in the header checks the count, not the order.
constexpr SwitchEntry kSwitches[aiSwitchCount] = {
    {"ai_perm_query_sales", true, nullptr},
    {"ai_perm_post_expense", false, u"post_expense"},
    {"ai_perm_collect_due", false, u"post_customer_collection"},
    {"ai_perm_create_sale", false, u"create_sale"},
    {"ai_perm_adjust_stock", false, u"adjust_stock"},
};

QCoro::Task<std::optional<QString>> readSecret(QString key)
{
    const SecureRead r = co_await Platform::secureStorage().read(key);
    // A failed read throws instead of giving none, so a store that cannot be opened is not
    // mistaken for a key that was not set.
    if (r.failed())
        throw SecureStorageFailure((u"secure storage: "_s + r.error).toStdString());
    co_return r.valueOrNone();
}

QCoro::Task<void> writeSecret(QString key, QString value)
{
    if (!co_await Platform::secureStorage().write(key, value))
        throw SecureStorageFailure("secure storage: the key could not be stored");
}

QCoro::Task<void> removeSecret(QString key)
{
    // A removal the store refused leaves the key in force: it is a failure, not a success.
    if (!co_await Platform::secureStorage().remove(key))
        throw SecureStorageFailure("secure storage: the key could not be removed");
}

} // namespace ai_settings_detail

using namespace ai_settings_detail;

bool AiSettingsRepository::isOn(AiSwitch s)
{
    const SwitchEntry& e = kSwitches[std::size_t(s)];
    return Platform::preferences().getBool(QString::fromLatin1(e.key)).value_or(e.fallback);
}

void AiSettingsRepository::setOn(AiSwitch s, bool v)
{
    Platform::preferences().setBool(QString::fromLatin1(kSwitches[std::size_t(s)].key), v);
}

std::optional<bool> AiSettingsRepository::writeSwitchFor(const QString& tool)
{
    // "create_sale" matches row 3 and gives that switch's value. A name that matches no row gives
    // nullopt, which a caller must not confuse with a switch that is off.
    for (std::size_t i = 0; i < aiSwitchCount; ++i)
        if (kSwitches[i].tool && tool == QStringView(kSwitches[i].tool))
            return isOn(AiSwitch(i));
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> AiSettingsRepository::getApiKey()
{
    const auto current = co_await readSecret(QString::fromLatin1(apiKeyKey));
    // An empty stored text counts as no key, so the legacy name is still tried.
    if (current && !current->isEmpty())
        co_return current;
    const auto legacy = co_await readSecret(QString::fromLatin1(legacyApiKeyKey));
    if (!legacy || legacy->isEmpty())
        co_return std::nullopt;
    // The order protects the key: if the write throws, the legacy entry is still there for the
    // next read. If only the removal throws, the next call finds the key under its new name.
    co_await writeSecret(QString::fromLatin1(apiKeyKey), *legacy);
    co_await removeSecret(QString::fromLatin1(legacyApiKeyKey));
    co_return legacy;
}

QCoro::Task<void> AiSettingsRepository::saveApiKey(QString key)
{
    co_await writeSecret(QString::fromLatin1(apiKeyKey), key);
}

QCoro::Task<void> AiSettingsRepository::deleteApiKey()
{
    co_await removeSecret(QString::fromLatin1(apiKeyKey));
    // A key of the old name would come back as the chat key at the next read.
    co_await removeSecret(QString::fromLatin1(legacyApiKeyKey));
}

QString AiSettingsRepository::failureText(std::exception_ptr failure)
{
    // Rethrowing is the way to get back the type behind an `exception_ptr`, so that the handlers
    // can sort it.
    try {
        std::rethrow_exception(failure);
    } catch (const SecureStorageFailure&) {
        return Localization::instance().t(u"auth_keyring.store_failed"_s);
    } catch (const std::exception& e) {
        return u"Error: "_s + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return u"Error"_s;
}

QCoro::Task<std::optional<QString>> AiSettingsRepository::getGoogleCloudTtsApiKey()
{
    co_return co_await readSecret(QString::fromLatin1(ttsKeyKey));
}

QCoro::Task<void> AiSettingsRepository::saveGoogleCloudTtsApiKey(QString key)
{
    co_await writeSecret(QString::fromLatin1(ttsKeyKey), key);
}

QString AiSettingsRepository::logKey()
{
    return QString::fromLatin1(logKeyBase) + u'.' + currentDbScope().digest();
}

QString AiSettingsRepository::timestampText(const QDateTime& at)
{
    return at.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

void AiSettingsRepository::logActivity(const QString& type, const QString& summary)
{
    QStringList list = companyStore().getStringList(logKey()).value_or(QStringList());
    const QJsonObject entry{{u"ts"_s, timestampText(Platform::clock().now())}, {u"type"_s, type}, {u"summary"_s, summary}};
    // The store holds a list of strings, so each entry is packed as one line of JSON.
    list.prepend(QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
    // With 60 entries stored, the new one makes 61 and the oldest, at the end, is dropped.
    while (list.size() > logLimit)
        list.removeLast();
    companyStore().setStringList(logKey(), list);
}

QList<QJsonObject> AiSettingsRepository::getActivityLog()
{
    QList<QJsonObject> out;
    for (const QString& s : companyStore().getStringList(logKey()).value_or(QStringList())) {
        const auto doc = QJsonDocument::fromJson(s.toUtf8());
        // An unreadable or empty entry is skipped, so it does not hide the others.
        if (doc.isObject() && !doc.object().isEmpty())
            out << doc.object();
    }
    return out;
}

void AiSettingsRepository::clearActivityLog()
{
    companyStore().remove(logKey());
}

// ---- the setup screen's controller ----

AiSettingsController::AiSettingsController(QObject* parent) : QObject(parent)
{
    reloadConsent();
    // Runs up to its first real wait and then continues on its own; the end is announced by
    // `changed`, not by the constructor returning.
    load();
}

QCoro::Task<void> AiSettingsController::load()
{
    // The screen may close while the store is being read, so everything is gathered in locals and
    // the members are touched only after this pointer has been checked.
    QPointer<AiSettingsController> self(this);
    AiSettingsState s;
    QString error;
    try {
        s.apiKey = co_await AiSettingsRepository::getApiKey();
        s.gcpTtsApiKey = co_await AiSettingsRepository::getGoogleCloudTtsApiKey();
    } catch (...) {
        error = AiSettingsRepository::failureText(std::current_exception());
    }
    if (!self)
        co_return;
    // On a first load `m_state` stays empty here, so `setOn` and the key saves keep refusing.
    if (!error.isEmpty()) {
        m_error = error;
        emit changed();
        co_return;
    }
    for (std::size_t i = 0; i < aiSwitchCount; ++i)
        s.switches[i] = AiSettingsRepository::isOn(AiSwitch(i));
    m_state = s;
    emit changed();
}

void AiSettingsController::setOn(AiSwitch s, bool v)
{
    if (!m_state)
        return;
    AiSettingsRepository::setOn(s, v);
    m_state->switches[std::size_t(s)] = v;
    emit changed();
}

QCoro::Task<QString> AiSettingsController::storeKey(
    QString key, std::optional<QString> AiSettingsState::*field, std::function<QCoro::Task<void>()> write)
{
    QPointer<AiSettingsController> self(this);
    QString error;
    try {
        // `write` is a coroutine lambda whose captures live in the closure, not in its own frame.
        // Taking it by value keeps the closure, and the key in it, alive until this wait ends.
        co_await write();
    } catch (...) {
        error = AiSettingsRepository::failureText(std::current_exception());
    }
    // After a failure the state keeps the former key. If the controller is gone, the result is
    // still returned but no member is touched.
    if (error.isEmpty() && self && m_state) {
        (*m_state).*field = key;
        emit changed();
    }
    co_return error;
}

QCoro::Task<QString> AiSettingsController::saveApiKey(QString text)
{
    if (!m_state)
        co_return u"Error: the settings are not loaded"_s;
    const QString key = text.trimmed();
    co_return co_await storeKey(key, &AiSettingsState::apiKey, [key]() -> QCoro::Task<void> {
        // Clearing the field removes the chat key under both names instead of storing an empty
        // text.
        if (key.isEmpty())
            co_await AiSettingsRepository::deleteApiKey();
        else
            co_await AiSettingsRepository::saveApiKey(key);
    });
}

QCoro::Task<QString> AiSettingsController::saveGoogleCloudTtsApiKey(QString text)
{
    if (!m_state)
        co_return u"Error: the settings are not loaded"_s;
    const QString key = text.trimmed();
    // An emptied field is stored here as an empty text, which `hasTtsKey` reports as not set.
    co_return co_await storeKey(key, &AiSettingsState::gcpTtsApiKey,
        [key]() -> QCoro::Task<void> { co_await AiSettingsRepository::saveGoogleCloudTtsApiKey(key); });
}

QCoro::Task<void> AiSettingsController::saveKeys(QString apiKey, QString ttsKey)
{
    // A second call during a running save returns without a signal of its own; the running save
    // will report.
    if (!m_state || m_savingKeys)
        co_return;
    QPointer<AiSettingsController> self(this);
    m_savingKeys = true;
    emit changed();
    QString error = co_await saveApiKey(apiKey);
    if (!self)
        co_return;
    // The second key is stored even when the first failed: each field is its own choice.
    const QString ttsError = co_await saveGoogleCloudTtsApiKey(ttsKey);
    if (!self)
        co_return;
    // When both saves fail, the chat key's error is the one reported.
    if (error.isEmpty())
        error = ttsError;
    // Cleared before the result is signalled, so a handler already sees `savingKeys` false and can
    // start another save.
    m_savingKeys = false;
    emit changed();
    if (error.isEmpty())
        emit keysSaved();
    else
        emit keysSaveFailed(error);
}

void AiSettingsController::reloadConsent()
{
    m_voiceConsent = AiConsentStore::has(AiConsentScope::voiceAssistant);
    m_serverConsent = AiConsentStore::has(AiConsentScope::serverAi);
    m_consentLoaded = true;
    emit consentChanged();
}

void AiSettingsController::withdrawConsent(int scope)
{
    AiConsentStore::withdraw(AiConsentScope(scope));
    // The flags are read back from the store instead of being set here, so the screen shows what
    // is in force.
    reloadConsent();
}

} // namespace brovan
