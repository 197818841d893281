#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace brovan {

// The (server, tenant) pair that owns one database file. Its file name is also the
// scope key stored in app_settings.db_scope_key.
class DbScope {
public:
    static constexpr auto legacyFileName = "brovan_erp.sqlite";

    DbScope(QString server, std::optional<QString> tenant) : m_server(std::move(server)), m_tenant(std::move(tenant)) { }

    const QString& server() const { return m_server; }
    const std::optional<QString>& tenant() const { return m_tenant; }

    // "brovan_erp_" + 16 hex digits of the scope digest + ".sqlite" (34 characters).
    QString fileName() const;
    // The first 16 hex digits of SHA-256 over "server part|tenant part".
    QString digest() const;
    QString toString() const;

    bool operator==(const DbScope& o) const { return m_server == o.m_server && m_tenant == o.m_tenant; }

private:
    QString m_server;
    std::optional<QString> m_tenant;
};

size_t qHash(const DbScope& s, size_t seed = 0);

// The server base URL and tenant slug of the running session, as the scope needs them.
struct DbScopeInputs {
    QString server;
    std::optional<QString> tenant;
};

// The one place the scope reads its inputs from: by default the API client's base URL
// (ApiConfig::baseUrl) and the token store's tenant slug; tests may point it elsewhere.
void setDbScopeInputsSource(std::function<DbScopeInputs()> source);
DbScopeInputs dbScopeInputs();

// The scope of the running session.
DbScope currentDbScope();

// The digest of the scope that owns a database file, read from its name; the current
// scope's when the name is not a scoped one. A database is emptied after a sign-out has
// forgotten the tenant, so what belongs to the emptied company is found through its file.
QString scopeDigestOfDatabaseFile(const QString& databaseFile);

// The file to open for the scope in the directory: the scoped file; or, when it does
// not exist and the scope has a tenant, the legacy unscoped file adopted into it
// (renamed, or copied when the rename fails, the legacy file then renamed with
// ".adopted" behind it). Fails when the adoption's copy fails.
QString resolveDbFile(const QString& directory, const DbScope& scope);

} // namespace brovan
