#include "core/utils/doc_number.h"

#include "platform/platform.h"

#include <QRandomGenerator>
#include <mutex>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
std::mutex g_mutex;
QString g_code;
// The last eight-digit serial handed out; none until it is loaded or first made.
std::optional<qint64> g_lastSerial;

constexpr qint64 kSerials = 100'000'000; // eight digits

// The serial kept in the preferences beside the device code, when there is one.
std::optional<qint64> storedSerial()
{
    const auto v = Platform::preferences().getInt(QString::fromLatin1(DocNumber::serialKey));
    if (!v || *v < 0 || *v >= kSerials)
        return std::nullopt;
    return v;
}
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
    const std::optional<qint64> serial = storedSerial();
    std::lock_guard lock(g_mutex);
    g_code = code;
    if (serial)
        g_lastSerial = serial;
}

QString DocNumber::deviceCode()
{
    std::lock_guard lock(g_mutex);
    return g_code;
}

QString DocNumber::next(const QString& prefix)
{
    QString code;
    qint64 serial = 0;
    {
        std::lock_guard lock(g_mutex);
        // The eight digits count on from the last number of this installation, so no
        // clock decides them: not one set back, not a restart, not the same digits
        // coming round again 100,000,000 ms later. The first number of an installation
        // starts where the clock's digits stand, as numbers always looked.
        if (!g_lastSerial)
            g_lastSerial = storedSerial();
        serial = g_lastSerial ? (*g_lastSerial + 1) % kSerials
                              : QString::number(Platform::clock().nowMs()).mid(5).toLongLong() % kSerials;
        g_lastSerial = serial;
        code = g_code.isEmpty() ? u"XX"_s : g_code;
        // Kept before the number is used: a number handed out is never handed out again
        // after a restart. A store that fails keeps the count for this run only.
        Platform::preferences().setInt(QString::fromLatin1(serialKey), serial);
    }
    return prefix + u'-' + code + u'-' + QString::number(serial).rightJustified(8, u'0');
}

void DocNumber::resetForTests()
{
    std::lock_guard lock(g_mutex);
    g_code.clear();
    g_lastSerial.reset();
}

} // namespace brovan
