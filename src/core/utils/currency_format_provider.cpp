#include "core/utils/currency_format_provider.h"

#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"

#include <QJsonObject>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The session whose format was asked for, none before the first read, and the company
// (its database file's name: server and tenant) whose format is applied.
std::optional<quint64> s_session;
std::optional<QString> s_company;
} // namespace

bool CurrencyFormatProvider::started()
{
    return s_session.has_value();
}

void CurrencyFormatProvider::resetForTests()
{
    s_session.reset();
    s_company.reset();
}

void CurrencyFormatProvider::ensureLoaded()
{
    if (s_session == ScopeTicket::currentSession())
        return;
    load();
}

QCoro::Task<> CurrencyFormatProvider::load()
{
    const quint64 session = ScopeTicket::currentSession();
    if (s_session == session)
        co_return;
    // Another company may count in whole taka or without the sign: its format is not this
    // one's, whether or not this one's answer comes. The same company signed in again
    // keeps its own until the answer.
    const QString company = currentDbScope().fileName();
    if (s_company && *s_company != company) {
        Fmt::setMoneyDecimals(2);
        Fmt::setShowCurrencySymbol(true);
    }
    s_session = session;
    s_company = company;
    QJsonValue settings;
    bool ok = false;
    try {
        const ApiResponse response = co_await ApiClient::instance().getData(u"/settings"_s);
        settings = ApiClient::unwrap(response);
        ok = true;
    } catch (const std::exception&) {
        // No connection, an error status, a refused guard: the format stays as it is.
    }
    // The session, not the database scope: the file re-keyed for the new company while
    // the answer was on its way is still this session's own.
    if (ok && settings.isObject() && session == ScopeTicket::currentSession()) {
        Fmt::applySettings(settings.toObject().toVariantMap());
        BusinessDay::applySettings(settings.toObject().toVariantMap());
    }
}

} // namespace brovan
