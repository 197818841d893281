#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

namespace brovan {

// The kinds of outside AI service that business data may be sent to.
enum class AiConsentScope {
    serverAi, // the company server's AI endpoints, which pass data on to AI services
    voiceAssistant, // the outside services the voice assistant calls directly
};

QString aiConsentScopeName(AiConsentScope scope);

// Raised when a request would send data to an AI service without the user's consent.
class AiConsentRequiredException : public std::exception {
public:
    explicit AiConsentRequiredException(AiConsentScope scope);
    AiConsentScope scope() const { return m_scope; }
    // The translated "blocked" text of the scope.
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    AiConsentScope m_scope;
    QString m_message;
    QByteArray m_utf8;
};

// The user's remembered consent, one preference per scope and tenant: consent given
// under one company never carries over to another.
class AiConsentStore {
public:
    static bool has(AiConsentScope scope);
    static void grant(AiConsentScope scope);
    static void withdraw(AiConsentScope scope);
    // "ai_consent_v1.<scope>.<tenant slug or _>", from the tenant signed in now.
    static QString key(AiConsentScope scope);

    // The voice assistant's outside hosts (chat completions, cloud speech, web
    // translation speech): settings, so they can follow a provider's move.
    static QStringList externalHosts();
    static void setExternalHosts(const QStringList& hosts);
    static std::optional<AiConsentScope> scopeForExternalUri(const QUrl& url);
};

// The scope rule of the shared API client: the server's AI endpoints
// (".../ai/assistant", "parse-entry", "receipt-ocr", "agent", with at most one final "/").
std::optional<AiConsentScope> scopeForBrovanApiUri(const QUrl& url);

} // namespace brovan
