/*
 * Builds chat links from a configurable host, read from the preferences on each call.
 */
#include "core/utils/click_to_chat.h"

#include "platform/platform.h"
#include "platform/preferences.h"

namespace brovan::ClickToChat {

QString host()
{
    const auto stored = Platform::preferences().value(QString::fromLatin1(settingKey));
    QString h = stored ? stored->toString().trimmed() : QString();
    // url adds its own slash, so trailing ones go first.
    while (h.endsWith(u'/'))
        h.chop(1);
    const QUrl u(h);
    // Digits appended after a query or fragment would not become part of the path.
    if (!u.isValid() || u.scheme() != QStringLiteral("https") || u.host().isEmpty() || u.hasQuery() || u.hasFragment())
        return QString::fromLatin1(defaultHost);
    return h;
}

QUrl url(const QString& digits)
{
    if (digits.isEmpty())
        return {};
    return QUrl(host() + u'/' + digits);
}

} // namespace brovan::ClickToChat
