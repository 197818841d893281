/*
 * Lists the counter's tender codes and turns a known one into its translated label, while any
 * other string comes back untranslated and unchanged.
 */
#include "features/sales/data/payment_methods.h"

#include "core/l10n/localization.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QStringList paymentMethodCodes()
{
    return {u"cash"_s, u"card"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"bank_transfer"_s, u"cheque"_s};
}

QString paymentMethodLabel(const QString& code)
{
    if (!paymentMethodCodes().contains(code))
        return code;
    return Localization::instance().t(u"ui_sales.pm_"_s + code);
}

} // namespace brovan
