#pragma once

#include "core/network/money_write.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace brovan {

// Each return of a document (a sale, a goods received note) is a money write of its own,
// keyed by the document and the lines it takes back. While one of them is in doubt,
// another return of the same document (other lines) must not go beside it: were the
// first booked, the goods would go back twice. So the one in doubt goes first, as it was
// sent, and the return on the screen waits.

// The part of a return's key that names what it takes back: each line by its product
// (its description when it has none) and its quantity, in the order the lines are sent.
template <class Line>
QString returnLinesKey(const QList<Line>& lines)
{
    QStringList named;
    for (const Line& l : lines)
        named << (l.productId ? QStringLiteral("p:") + *l.productId : QStringLiteral("d:") + l.description) + u'x'
                + QString::number(l.quantity, 'g', 12);
    return MoneyWrites::linesKey(named);
}

// The return of the document held in doubt that goes before this one (`key`), if one
// is: none when this return is itself the one in doubt (it goes again under its own
// key) or when nothing under `documentPrefix` is.
inline std::optional<MoneyAttempt> heldReturnFirst(const QString& key, const QString& documentPrefix)
{
    return MoneyWrites::inDoubt(key) ? std::nullopt : MoneyWrites::heldUnder(documentPrefix);
}

// Sends the held return as it went when there is one, else this return under `key`
// with the body `freshBody()` builds (built only then).
template <class T, class FreshBody>
QCoro::Task<MoneyOutcome<T>> sendReturnOrHeld(const std::optional<MoneyAttempt>& held, const QString& key,
    FreshBody freshBody, std::function<QCoro::Task<T>(QJsonObject)> post)
{
    if (held)
        return MoneyWrites::send<T>(held->key, held->body, std::move(post));
    return MoneyWrites::send<T>(key, freshBody(), std::move(post));
}

} // namespace brovan
