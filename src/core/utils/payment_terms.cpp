/*
 * Turns loosely written payment terms into one of four fixed tokens, and tokens into labels
 * through the position they share in two parallel lists.
 */
#include "core/utils/payment_terms.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

const QStringList& paymentTermTokens()
{
    // The order must match the labels' list, since an index found in one is used in the other.
    static const QStringList tokens{u"immediate"_s, u"net15"_s, u"net30"_s, u"net60"_s};
    return tokens;
}

const QStringList& paymentTermLabels()
{
    static const QStringList labels{u"Immediate"_s, u"Net 15 days"_s, u"Net 30 days"_s, u"Net 60 days"_s};
    return labels;
}

std::optional<QString> paymentTermsToServer(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto& labels = paymentTermLabels();
    const auto& tokens = paymentTermTokens();
    if (const auto i = labels.indexOf(t); i >= 0)
        return tokens.at(i);
    const QString lower = t.toLower();
    if (tokens.contains(lower))
        return lower;
    // Dropping white space, underscores and hyphens turns "NET-30" into "net30". "net 30 days"
    // becomes "net30days" and is refused, because labels match above only in their exact case.
    QString compact;
    for (const QChar ch : lower)
        if (!ch.isSpace() && ch != u'_' && ch != u'-')
            compact += ch;
    if (tokens.contains(compact))
        return compact;
    return std::nullopt;
}

std::optional<QString> paymentTermsToLabel(const std::optional<QString>& text)
{
    const auto token = paymentTermsToServer(text);
    if (!token)
        return std::nullopt;
    return paymentTermLabels().at(paymentTermTokens().indexOf(*token));
}

} // namespace brovan
