#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>

namespace brovan {

// The assistant's permission switches, each a preference of its own.
enum class AiSwitch { QuerySales, PostExpense, CollectDue, CreateSale, AdjustStock };
inline constexpr std::size_t aiSwitchCount = 5;
static_assert(aiSwitchCount == std::size_t(AiSwitch::AdjustStock) + 1, "a switch without its place in the table");

// The assistant's settings: two keys of outside services in secure storage, five
// permission switches and the log of the actions it recorded in the preference store.
// Nothing is cached: every call reads the store afresh, so a switch changed on the setup
// screen counts from the agent's next check. The log is kept per company (database
// scope): one company's actions never show under another.
class AiSettingsRepository {
public:
    static constexpr auto apiKeyKey = "groq_api_key";
    static constexpr auto legacyApiKeyKey = "gemini_api_key";
    static constexpr auto ttsKeyKey = "gcp_tts_api_key";
    static constexpr auto logKeyBase = "ai_activity_log";
    static constexpr int logLimit = 60;

    static bool isOn(AiSwitch s);
    static void setOn(AiSwitch s, bool v);
    static bool canQuerySales() { return isOn(AiSwitch::QuerySales); }
    static bool canPostExpense() { return isOn(AiSwitch::PostExpense); }
    static bool canCollectDue() { return isOn(AiSwitch::CollectDue); }
    static bool canCreateSale() { return isOn(AiSwitch::CreateSale); }
    static bool canAdjustStock() { return isOn(AiSwitch::AdjustStock); }
    static void setCanQuerySales(bool v) { setOn(AiSwitch::QuerySales, v); }
    static void setCanPostExpense(bool v) { setOn(AiSwitch::PostExpense, v); }
    static void setCanCollectDue(bool v) { setOn(AiSwitch::CollectDue, v); }
    static void setCanCreateSale(bool v) { setOn(AiSwitch::CreateSale, v); }
    static void setCanAdjustStock(bool v) { setOn(AiSwitch::AdjustStock, v); }
    // The switch that gates a write tool; none for a name without one.
    static std::optional<bool> writeSwitchFor(const QString& tool);

    // The chat key; a key stored under the legacy name is moved to the new one.
    // A failing store (a read, a write or a removal it refused) throws
    // SecureStorageFailure (its text holds no secret).
    static QCoro::Task<std::optional<QString>> getApiKey();
    static QCoro::Task<void> saveApiKey(QString key);
    static QCoro::Task<void> deleteApiKey();
    static QCoro::Task<std::optional<QString>> getGoogleCloudTtsApiKey();
    static QCoro::Task<void> saveGoogleCloudTtsApiKey(QString key);

    // A failure of the calls above as the screen shows it: the translated store message
    // for a refusing credential store, else "Error: ..." with the failure's text.
    static QString failureText(std::exception_ptr failure);

    // Newest first, at most 60 entries {"ts", "type", "summary"}.
    static void logActivity(const QString& type, const QString& summary);
    static QList<QJsonObject> getActivityLog();
    static void clearActivityLog();
    // "ai_activity_log.<scope digest>".
    static QString logKey();
    // Local time "yyyy-MM-ddTHH:mm:ss.zzz", with three more digits of microseconds when
    // they are not zero (the clock gives milliseconds, so never here).
    static QString timestampText(const QDateTime& at);
};

// The loaded settings the setup screen shows.
struct AiSettingsState {
    std::optional<QString> apiKey; // "" once removed through the controller
    std::optional<QString> gcpTtsApiKey;
    // By AiSwitch; as a fresh install has them: sales questions on, every write off.
    std::array<bool, aiSwitchCount> switches{true, false, false, false, false};
};

// The setup screen's controller (QML `AiSettingsController`, one per screen): loads the
// settings once (`loading` until then, `errorText` when a store fails) and changes them
// only after that. Keys are stored trimmed; an empty chat key removes it. The keys are
// never a property: only whether one is set, and the stored text to fill an empty
// masked field. A failed key save leaves the loaded settings on screen and is reported
// through `keysSaveFailed`; "saved" is said only once both keys are stored. It also
// holds the consent map of the screen (`voiceConsent`, `serverConsent`, read afresh by
// `reloadConsent`).
class AiSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY changed)
    Q_PROPERTY(bool hasTtsKey READ hasTtsKey NOTIFY changed)
    Q_PROPERTY(bool canQuerySales READ canQuerySales WRITE setCanQuerySales NOTIFY changed)
    Q_PROPERTY(bool canPostExpense READ canPostExpense WRITE setCanPostExpense NOTIFY changed)
    Q_PROPERTY(bool canCollectDue READ canCollectDue WRITE setCanCollectDue NOTIFY changed)
    Q_PROPERTY(bool canCreateSale READ canCreateSale WRITE setCanCreateSale NOTIFY changed)
    Q_PROPERTY(bool canAdjustStock READ canAdjustStock WRITE setCanAdjustStock NOTIFY changed)
    Q_PROPERTY(bool savingKeys READ savingKeys NOTIFY changed)
    Q_PROPERTY(bool consentLoaded READ consentLoaded NOTIFY consentChanged)
    Q_PROPERTY(bool voiceConsent READ voiceConsent NOTIFY consentChanged)
    Q_PROPERTY(bool serverConsent READ serverConsent NOTIFY consentChanged)
public:
    explicit AiSettingsController(QObject* parent = nullptr);

    QCoro::Task<void> load();
    bool loading() const { return !m_state.has_value() && m_error.isEmpty(); }
    QString errorText() const { return m_error; }
    const std::optional<AiSettingsState>& state() const { return m_state; }
    bool hasApiKey() const { return m_state && m_state->apiKey && !m_state->apiKey->isEmpty(); }
    bool hasTtsKey() const { return m_state && m_state->gcpTtsApiKey && !m_state->gcpTtsApiKey->isEmpty(); }
    // Off until the settings are loaded; a change before that is not stored.
    bool isOn(AiSwitch s) const { return m_state && m_state->switches[std::size_t(s)]; }
    void setOn(AiSwitch s, bool v);
    bool canQuerySales() const { return isOn(AiSwitch::QuerySales); }
    bool canPostExpense() const { return isOn(AiSwitch::PostExpense); }
    bool canCollectDue() const { return isOn(AiSwitch::CollectDue); }
    bool canCreateSale() const { return isOn(AiSwitch::CreateSale); }
    bool canAdjustStock() const { return isOn(AiSwitch::AdjustStock); }
    void setCanQuerySales(bool v) { setOn(AiSwitch::QuerySales, v); }
    void setCanPostExpense(bool v) { setOn(AiSwitch::PostExpense, v); }
    void setCanCollectDue(bool v) { setOn(AiSwitch::CollectDue, v); }
    void setCanCreateSale(bool v) { setOn(AiSwitch::CreateSale, v); }
    void setCanAdjustStock(bool v) { setOn(AiSwitch::AdjustStock, v); }
    // Only to fill an empty key field, which shows it masked: no property carries a key.
    Q_INVOKABLE QString storedApiKey() const { return m_state && m_state->apiKey ? *m_state->apiKey : QString(); }
    Q_INVOKABLE QString storedTtsKey() const { return m_state && m_state->gcpTtsApiKey ? *m_state->gcpTtsApiKey : QString(); }
    bool savingKeys() const { return m_savingKeys; }
    // Each: "" when stored, else the failure's text ("Error: ..."); the loaded state
    // changes only on success.
    QCoro::Task<QString> saveApiKey(QString text);
    QCoro::Task<QString> saveGoogleCloudTtsApiKey(QString text);
    // Both keys, one after the other; then `keysSaved` or `keysSaveFailed`.
    QCoro::Task<void> saveKeys(QString apiKey, QString ttsKey);
    Q_INVOKABLE void saveKeysAsync(const QString& apiKey, const QString& ttsKey) { saveKeys(apiKey, ttsKey); }

    bool consentLoaded() const { return m_consentLoaded; }
    bool voiceConsent() const { return m_voiceConsent; }
    bool serverConsent() const { return m_serverConsent; }
    Q_INVOKABLE void reloadConsent();
    // The scope as `AiConsentPrompt.Scope`; the map is read again after.
    Q_INVOKABLE void withdrawConsent(int scope);

signals:
    void changed();
    void keysSaved();
    void keysSaveFailed(const QString& error);
    void consentChanged();

private:
    // A key written to secure storage (`write`), then held as `field` of the state: the
    // failure's words, or an empty text once it went through.
    QCoro::Task<QString> storeKey(QString key, std::optional<QString> AiSettingsState::*field, std::function<QCoro::Task<void>()> write);

    std::optional<AiSettingsState> m_state;
    QString m_error;
    bool m_savingKeys = false;
    bool m_consentLoaded = false;
    bool m_voiceConsent = false;
    bool m_serverConsent = false;
};

} // namespace brovan
