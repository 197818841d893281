/*
 * Finds the text for a purchase status: a table maps the lower-cased status to a translation key,
 * and a status the table lacks goes to the general status labels.
 */
#include "features/purchases/domain/purchase_status.h"

#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString purchaseStatusKey(const QString& status)
{
    static const QHash<QString, QString> keys{
        {u"draft"_s, u"ui_purchases.po_status_draft"_s},
        {u"pending"_s, u"ui_purchases.po_status_pending"_s},
        {u"sent"_s, u"ui_purchases.po_status_sent"_s},
        {u"approved"_s, u"ui_purchases.po_status_approved"_s},
        {u"partial"_s, u"ui_purchases.po_status_partial"_s},
        {u"received"_s, u"ui_purchases.po_status_received"_s},
        {u"completed"_s, u"ui_purchases.po_status_completed"_s},
        {u"cancelled"_s, u"ui_purchases.po_status_cancelled"_s},
    };
    // "PARTIAL" finds the key of "partial"; an unlisted status gives an empty string, which
    // purchaseStatusLabel takes as "not known". Blanks are not trimmed, so " draft" is not found.
    return keys.value(status.toLower());
}

QString purchaseStatusLabel(const QString& status)
{
    const QString key = purchaseStatusKey(status);
    return key.isEmpty() ? StatusLabels::of(status) : Localization::instance().t(key);
}

} // namespace brovan
