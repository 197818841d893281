#include "core/database/db_scope.h"
#include "db_test_env.h"

#include <QCryptographicHash>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace db_scope_test {

struct SameFileCase {
    const char16_t* serverA;
    std::optional<QString> tenantA;
    const char16_t* serverB;
    std::optional<QString> tenantB;
};

class ScopeSameFileTest : public ::testing::TestWithParam<SameFileCase> { };

TEST_P(ScopeSameFileTest, GiveTheSameFileName)
{
    const auto& p = GetParam();
    const DbScope a(QString::fromUtf16(p.serverA), p.tenantA);
    const DbScope b(QString::fromUtf16(p.serverB), p.tenantB);
    EXPECT_EQ(a.fileName(), b.fileName());
    EXPECT_EQ(a.fileName().size(), 34);
    EXPECT_TRUE(a.fileName().startsWith(u"brovan_erp_"_s));
    EXPECT_TRUE(a.fileName().endsWith(u".sqlite"_s));
}

INSTANTIATE_TEST_SUITE_P(Scopes, ScopeSameFileTest,
    ::testing::Values(SameFileCase{u"https://a.test/api", std::nullopt, u"https://a.test/api", u""_s},
        SameFileCase{u"https://a.test/api", u"  "_s, u"https://a.test/api", u"(anonymous)"_s},
        SameFileCase{u"https://A.test/API/", u"Shop"_s, u"  https://a.test/api///  ", u" shop "_s},
        SameFileCase{u"https://a.test/api", u"a|b"_s, u"https://a.test/api", u"a_b"_s},
        SameFileCase{u"https://a.test|x", u"t"_s, u"https://a.test_x", u"t"_s}));

TEST(ScopeTest, DigestIsTheStartOfTheSha256)
{
    // SHA-256("https://a.test/api|shop")
    const DbScope s(u"https://a.test/api"_s, u"shop"_s);
    const QByteArray expected
        = QCryptographicHash::hash("https://a.test/api|shop", QCryptographicHash::Sha256).toHex().left(16);
    EXPECT_EQ(s.digest(), QString::fromLatin1(expected));
    EXPECT_NE(s.fileName(), DbScope(u"https://a.test/api"_s, u"other"_s).fileName());
    EXPECT_EQ(s.toString(), u"DbScope(server: https://a.test/api, tenant: shop)"_s);
    EXPECT_EQ(DbScope(u"x"_s, std::nullopt).toString(), u"DbScope(server: x, tenant: (anonymous))"_s);
    EXPECT_EQ(s, DbScope(u"https://a.test/api"_s, u"shop"_s));
    EXPECT_FALSE(s == DbScope(u"https://a.test/api"_s, std::nullopt));
}

class LegacyAdoptionTest : public test::DbTest {
protected:
    QString legacy() const { return QDir(documents()).filePath(u"brovan_erp.sqlite"_s); }
    void writeLegacy()
    {
        QFile f(legacy());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("legacy");
    }
};

TEST_F(LegacyAdoptionTest, EmptyTenantAdoptsTheLegacyFile)
{
    writeLegacy();
    const DbScope scope(server, u""_s);
    const QString file = resolveDbFile(documents(), scope);
    EXPECT_EQ(file, QDir(documents()).filePath(scope.fileName()));
    EXPECT_FALSE(QFile::exists(legacy()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("legacy"));
}

TEST_F(LegacyAdoptionTest, AbsentTenantLeavesItAlone)
{
    writeLegacy();
    const DbScope scope(server, std::nullopt);
    const QString file = resolveDbFile(documents(), scope);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(legacy()));
}

TEST_F(LegacyAdoptionTest, ExistingScopedFileLeavesItAlone)
{
    writeLegacy();
    const DbScope scope(server, u"shop"_s);
    QFile own(QDir(documents()).filePath(scope.fileName()));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("own");
    own.close();
    EXPECT_EQ(resolveDbFile(documents(), scope), own.fileName());
    EXPECT_TRUE(QFile::exists(legacy()));
}

TEST_F(LegacyAdoptionTest, TheFileIsChosenOnceAtTheFirstStatement)
{
    AppDatabase& db = open();
    const QString first = db.filePath();
    EXPECT_EQ(first, scopedPath());
    tenant = u"shop-two"_s;
    test::await(db.scalar(u"SELECT 1"_s));
    EXPECT_EQ(db.filePath(), first);
}

} // namespace db_scope_test
} // namespace brovan
