#pragma once

#include "features/ai/domain/ai_text.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QJsonValue>
#include <QString>
#include <QVariantMap>

#include <functional>

// What the voice assistant's parts share: its texts, its figures, the reading of a tool's
// argument, and the test seam of its waits.
namespace brovan::voice_agent_detail {

// A figure on a confirmation card: the exact number the action records (amounts to the
// paisa, quantities to three places), grouped and in the page's digits, as the card is
// read and spoken in the page's language.
inline QString cardFigure(double v, int decimals = 2)
{
    return Fmt::qty(Rounding::halfUp(v, decimals));
}

inline QString textOf(const QJsonValue& v)
{
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}

// The waits before a retry, recorded and skipped while set (tests).
std::function<void(int)>& retryWaitSeam();

} // namespace brovan::voice_agent_detail
