#pragma once

#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

// An account as a picker offers it: its code in the page's digits, then its name in the
// page's language. For the local table's rows and the server's alike.
template <class Account>
QString accountLabel(const Account& a)
{
    return Fmt::localiseDigits(a.code) + QStringLiteral(" \u2014 ") + pageName(a.name, a.nameBn);
}

// The accounts as a picker's model: {id, name} each, the name in the page's language.
template <class Account>
QVariantList accountChoices(const std::vector<Account>& accounts)
{
    QVariantList out;
    for (const Account& a : accounts)
        out.append(QVariantMap{{QStringLiteral("id"), a.id}, {QStringLiteral("name"), pageName(a.name, a.nameBn)}});
    return out;
}

// The account with that id among those a picker offers, or none: a choice that is no
// longer offered (it lost its server id) is not sent.
template <class Account>
std::optional<Account> accountById(const std::vector<Account>& accounts, qint64 id)
{
    for (const Account& a : accounts)
        if (a.id == id)
            return a;
    return std::nullopt;
}

} // namespace brovan
