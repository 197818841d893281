/*
 * Derives the database file from a server and tenant pair and finds it on disk. The session's
 * inputs pass through dbScopeInputs into a DbScope, whose digest forms the file name;
 * resolveDbFile then picks the scoped file or adopts the legacy one, and scopeDigestOfDatabaseFile
 * reads the digest back out of a name.
 */
#include "core/database/db_scope.h"

#include "core/auth/token_store.h"
#include "core/database/database_error.h"
#include "core/network/api_config.h"
#include "platform/platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QtDebug>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString DbScope::digest() const
{
    // Differences in spelling must not split one company over two files: " Server/A// " and
    // "server/a" both become "server/a".
    QString server = m_server.trimmed().toLower();
    while (server.endsWith(u'/'))
        server.chop(1);
    // The bar separates the two parts, so none may remain inside them: "a|b" with "c" gives
    // "a_b|c", but "a" with "b|c" gives "a|b_c".
    server.replace(u'|', u'_');
    QString tenant = m_tenant.value_or(QString()).trimmed().toLower();
    if (tenant.isEmpty())
        tenant = u"(anonymous)"_s;
    tenant.replace(u'|', u'_');
    const QByteArray hash = QCryptographicHash::hash((server + u'|' + tenant).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

QString DbScope::fileName() const
{
    return u"brovan_erp_"_s + digest() + u".sqlite"_s;
}

QString DbScope::toString() const
{
    return u"DbScope(server: "_s + m_server + u", tenant: "_s + m_tenant.value_or(u"(anonymous)"_s) + u')';
}

size_t qHash(const DbScope& s, size_t seed)
{
    // A missing tenant and an empty one are hashed apart, as operator== tells them apart, though
    // both give the same digest.
    return qHashMulti(seed, s.server(), s.tenant().has_value(), s.tenant().value_or(QString()));
}

namespace {
std::function<DbScopeInputs()>& source()
{
    static std::function<DbScopeInputs()> s;
    return s;
}
} // namespace

void setDbScopeInputsSource(std::function<DbScopeInputs()> s)
{
    source() = std::move(s);
}

DbScopeInputs dbScopeInputs()
{
    if (source())
        return source()();
    return {ApiConfig::baseUrl(), TokenStore::tenantSlug()};
}

DbScope currentDbScope()
{
    auto in = dbScopeInputs();
    return DbScope(std::move(in.server), std::move(in.tenant));
}

QString scopeDigestOfDatabaseFile(const QString& databaseFile)
{
    static const QRegularExpression scoped(u"^brovan_erp_([0-9a-f]{16})\\.sqlite$"_s);
    const QRegularExpressionMatch m = scoped.match(QFileInfo(databaseFile).fileName());
    return m.hasMatch() ? m.captured(1) : currentDbScope().digest();
}

QString resolveDbFile(const QString& directory, const DbScope& scope)
{
    const QDir dir(directory);
    const QString scoped = dir.filePath(scope.fileName());
    if (QFile::exists(scoped))
        return scoped;
    const QString legacy = dir.filePath(QString::fromLatin1(DbScope::legacyFileName));
    // Without a tenant the legacy file stays where it is, so an anonymous session does not claim a
    // company's data.
    if (!scope.tenant() || !QFile::exists(legacy))
        return scoped;
    QFile file(legacy);
    if (file.rename(scoped))
        return scoped;
    qWarning().noquote() << u"db scope adoption could not rename, copying instead: "_s + file.errorString();
    if (!QFile::copy(legacy, scoped))
        throw DatabaseError(DatabaseError::Kind::Engine, u"cannot copy the legacy database into its scope"_s);
    // With its old name gone, the legacy file is not adopted a second time by another tenant's
    // scope.
    QFile::rename(legacy, legacy + u".adopted"_s);
    return scoped;
}

} // namespace brovan
