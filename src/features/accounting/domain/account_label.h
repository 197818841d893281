#pragma once

#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"

#include <QString>

namespace brovan {

// An account as a picker offers it: its code in the page's digits, then its name in the
// page's language. For the local table's rows and the server's alike.
template <class Account>
QString accountLabel(const Account& a)
{
    return Fmt::localiseDigits(a.code) + QStringLiteral(" \u2014 ") + pageName(a.name, a.nameBn);
}

} // namespace brovan
