#include "features/settings/providers/tenant_settings_provider.h"

#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/ui/remote_value.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace tenant_settings_provider {

RemoteValueCache& cache()
{
    // Released with the last page that watches it: a page opened later reads the server
    // afresh. A copy kept from an earlier page would fill its form with what was changed
    // elsewhere since (another computer, the web), and its save would put that back.
    static RemoteValueCache c(RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QJsonObject document = co_await fetchTenantSettings();
        co_return QVariant::fromValue(document);
    });
    // A database replaced or emptied for another company takes its document with it.
    static const bool dropping = (QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, &c,
                                      [] {
                                          const QString scope = currentDbScope().digest();
                                          c.dropWhere([&scope](const QString& key) { return key != scope; });
                                      }),
        true);
    Q_UNUSED(dropping);
    return c;
}

QString scopeKey()
{
    return currentDbScope().digest();
}

} // namespace tenant_settings_provider

QJsonObject tenantSettingsOf(const QJsonValue& body)
{
    QJsonValue v = ApiClient::unwrap(body);
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        v = v.toObject().value(u"data"_s);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QCoro::Task<QJsonObject> fetchTenantSettings()
{
    // The document is the company's that asked: after a sign-out or a switch its zone
    // must not become the next company's (and be kept in its file). The document itself
    // is still handed back; the held values are dropped with their scope.
    const ScopeTicket session;
    const ApiResponse response = co_await ApiClient::instance().getData(u"/settings"_s);
    const QJsonObject document = tenantSettingsOf(response.body);
    if (session.holds())
        BusinessDay::applySettings(document.toVariantMap());
    co_return document;
}

RemoteValue* tenantSettingsProvider(QObject* watcher)
{
    return tenant_settings_provider::cache().watch(tenant_settings_provider::scopeKey(), watcher);
}

void invalidateTenantSettings()
{
    tenant_settings_provider::cache().invalidate(tenant_settings_provider::scopeKey());
}

void resetTenantSettingsForTests()
{
    tenant_settings_provider::cache().dropWhere([](const QString&) { return true; });
}

QJsonObject tenantDocumentOf(const RemoteValue* value)
{
    return value && value->hasValue() ? value->value().value<QJsonObject>() : QJsonObject();
}

} // namespace brovan
