#include "core/utils/doc_number.h"

#include "platform/platform.h"

#include <QRandomGenerator>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
std::mutex g_mutex;
QString g_code;
qint64 g_lastMs = 0;
} // namespace

QString DocNumber::randomCode()
{
    const QLatin1StringView letters(alphabet);
    QString code;
    for (int i = 0; i < 2; ++i)
        code += letters.at(QRandomGenerator::global()->bounded(int(letters.size())));
    return code;
}

void DocNumber::init()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_code.isEmpty())
            return;
    }
    QString code;
    auto& prefs = Platform::preferences();
    const auto stored = prefs.getString(QString::fromLatin1(preferenceKey));
    if (stored && !stored->isEmpty()) {
        code = *stored;
    } else {
        code = randomCode();
        // A failed write keeps the code for this run only; nothing is reported.
        prefs.setString(QString::fromLatin1(preferenceKey), code);
    }
    std::lock_guard lock(g_mutex);
    g_code = code;
}

QString DocNumber::deviceCode()
{
    std::lock_guard lock(g_mutex);
    return g_code;
}

QString DocNumber::next(const QString& prefix)
{
    qint64 ms = Platform::clock().nowMs();
    QString code;
    {
        std::lock_guard lock(g_mutex);
        if (ms <= g_lastMs)
            ms = g_lastMs + 1;
        g_lastMs = ms;
        code = g_code.isEmpty() ? u"XX"_s : g_code;
    }
    return prefix + u'-' + code + u'-' + QString::number(ms).mid(5);
}

void DocNumber::resetForTests()
{
    std::lock_guard lock(g_mutex);
    g_code.clear();
    g_lastMs = 0;
}

} // namespace brovan
