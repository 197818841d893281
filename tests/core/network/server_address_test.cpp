// Which server addresses the program accepts: https anywhere, plain http only on this
// machine, so that the bearer token never crosses a network in clear.
#include "core/network/session_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace server_address_test {

using namespace brovan::test;

struct AddressCase {
    const char* url;
    bool accepted;
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> { };

TEST_P(ServerAddress, PlainHttpOnlyOnLoopback)
{
    const QString url = QString::fromLatin1(GetParam().url);
    const QString refusal = ApiConfig::refusalOf(url);
    EXPECT_EQ(refusal.isEmpty(), GetParam().accepted) << GetParam().url << ": " << refusal.toStdString();
    if (!GetParam().accepted)
        EXPECT_TRUE(refusal.contains(QUrl(url).toString(QUrl::RemoveUserInfo))) << "the message names the address";
}

TEST(ServerAddressRefusal, NeverShowsAPasswordInTheAddress)
{
    for (const char* url : {"http://owner:s3cret-pw@192.168.1.5:8080", "http://owner:s3cret-pw@127.0.0.1/?x=1",
             "ftp://owner:s3cret-pw@127.0.0.1", "http://owner:s3cret-pw@[::1"}) {
        const QString refusal = ApiConfig::refusalOf(QString::fromLatin1(url));
        EXPECT_FALSE(refusal.isEmpty()) << url;
        EXPECT_FALSE(refusal.contains(u"s3cret"_s)) << url << ": " << refusal.toStdString();
    }
    EXPECT_TRUE(ApiConfig::refusalOf(u"http://owner:s3cret-pw@192.168.1.5:8080"_s).contains(u"http://192.168.1.5:8080"_s));
}

INSTANTIATE_TEST_SUITE_P(Addresses, ServerAddress,
    ::testing::Values(AddressCase{"https://erp.example.com", true}, AddressCase{"https://192.168.1.5:8443", true},
        AddressCase{"http://127.0.0.1:18080", true}, AddressCase{"http://127.4.5.6", true},
        AddressCase{"http://[::1]:9000", true}, AddressCase{"http://localhost:3000", true},
        AddressCase{"HTTP://LocalHost", true}, AddressCase{"http://192.168.1.5:8080", false},
        AddressCase{"http://erp.example.com", false}, AddressCase{"http://127.0.0.1.example.com", false},
        AddressCase{"http://localhost.example.com", false}, AddressCase{"http://[::ffff:10.0.0.1]", false},
        AddressCase{"ftp://127.0.0.1", false}, AddressCase{"127.0.0.1:8080", false}, AddressCase{"", false},
        // The host is what follows the user info, not what precedes it.
        AddressCase{"http://127.0.0.1@evil.com", false}, AddressCase{"http://evil.com@127.0.0.1", true},
        AddressCase{"http://localhost.evil.com", false}, AddressCase{"http://127.1", true},
        AddressCase{"http://[::ffff:127.0.0.1]", true},
        // A fragment or query is no part of a server address.
        AddressCase{"http://127.0.0.1#@evil.com", false}, AddressCase{"https://erp.example.com?next=x", false}));

class RefusedServer : public SessionTest { };

TEST_F(RefusedServer, NeverGetsTheBearerToken)
{
    signIn();
    ApiConfig::setServerUrl(u"http://192.168.1.5:8080"_s);
    EXPECT_FALSE(ApiConfig::configuredRefusal().isEmpty());
    EXPECT_FALSE(ApiConfig::isConfiguredServer(QUrl(u"http://192.168.1.5:8080/api/auth/me"_s)));
    ApiConfig::setServerUrl(server.baseUrl());
    EXPECT_TRUE(ApiConfig::configuredRefusal().isEmpty());
    EXPECT_TRUE(ApiConfig::isConfiguredServer(server.url(u"/api/auth/me"_s)));
}

} // namespace server_address_test
} // namespace brovan
