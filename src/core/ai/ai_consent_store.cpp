/*
 * Stores consent to AI services as preference entries and tells which request URLs need which
 * scope. Checking, granting and withdrawing share one key built from the scope and the current
 * tenant, so a tenant switch changes the answer at the next call with nothing to reset here.
 * Outside services are matched by host against a replaceable process-wide list, the server's own
 * endpoints by the end of their path.
 */
#include "core/ai/ai_consent_store.h"

#include "core/auth/token_store.h"
#include "core/l10n/localization.h"
#include "platform/platform.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// These names are part of the stored key: changing one would orphan the consent already given
// under it.
QString aiConsentScopeName(AiConsentScope scope)
{
    return scope == AiConsentScope::serverAi ? u"serverAi"_s : u"voiceAssistant"_s;
}

AiConsentRequiredException::AiConsentRequiredException(AiConsentScope scope)
    : m_scope(scope)
    , m_message(Localization::instance().t(
          scope == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s : u"ai_consent.blocked_server"_s))
    , m_utf8(m_message.toUtf8())
{
}

QString AiConsentStore::key(AiConsentScope scope)
{
    const QString slug = TokenStore::tenantSlug().value_or(QString());
    // Tenant "acme" gives "ai_consent_v1.serverAi.acme"; with no tenant or an empty slug the last
    // part is "_".
    return u"ai_consent_v1."_s + aiConsentScopeName(scope) + u'.' + (slug.isEmpty() ? u"_"_s : slug);
}

bool AiConsentStore::has(AiConsentScope scope)
{
    const auto v = Platform::preferences().getString(key(scope));
    // Any non-empty value counts as consent; the time that grant() writes is not parsed.
    return v.has_value() && !v->isEmpty();
}

void AiConsentStore::grant(AiConsentScope scope)
{
    Platform::preferences().setString(key(scope), Platform::clock().now().toString(Qt::ISODateWithMs));
}

void AiConsentStore::withdraw(AiConsentScope scope)
{
    Platform::preferences().remove(key(scope));
}

namespace {
QStringList& hosts()
{
    static QStringList h{u"api.groq.com"_s, u"texttospeech.googleapis.com"_s, u"translate.google.com"_s};
    return h;
}
} // namespace

QStringList AiConsentStore::externalHosts()
{
    return hosts();
}

void AiConsentStore::setExternalHosts(const QStringList& h)
{
    hosts() = h;
}

std::optional<AiConsentScope> AiConsentStore::scopeForExternalUri(const QUrl& url)
{
    // The whole host must be equal, so a subdomain of a listed host does not match.
    if (hosts().contains(url.host()))
        return AiConsentScope::voiceAssistant;
    return std::nullopt;
}

std::optional<AiConsentScope> scopeForBrovanApiUri(const QUrl& url)
{
    // Anchored at the end only: "/v1/ai/agent/" matches, "/ai/agent/run" does not.
    static const QRegularExpression pattern(u"/ai/(assistant|parse-entry|receipt-ocr|agent)/?$"_s);
    if (pattern.match(url.path()).hasMatch())
        return AiConsentScope::serverAi;
    return std::nullopt;
}

} // namespace brovan
