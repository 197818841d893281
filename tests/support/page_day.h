#pragma once

// A page's own reading of a day a controller hands it: the date of the JavaScript value on
// the machine's calendar, as the calendar controls read it, "2026-3-5". And a page's write
// of a day picked on a calendar, the machine's midnight of that date.
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QString>

#include <string>

namespace brovan::test {

inline QString evaluateOn(QQmlEngine& engine, QObject* scope, const QString& expression)
{
    QQmlContext* context = QQmlEngine::contextForObject(scope);
    QQmlExpression e(context ? context : engine.rootContext(), scope, expression);
    const QVariant value = e.evaluate();
    return e.hasError() ? QStringLiteral("error: ") + e.error().toString() : value.toString();
}

inline std::string pageDay(QQmlEngine& engine, QObject* scope, const QString& value)
{
    return evaluateOn(engine, scope,
        QStringLiteral("(function(d) { return d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() })(%1)")
            .arg(value))
        .toStdString();
}

// Writes `new Date(year, month, day)` (the month from 1) into the scope's property.
inline void pickDay(QQmlEngine& engine, QObject* scope, const QString& property, int year, int month, int day)
{
    evaluateOn(engine, scope, QStringLiteral("%1 = new Date(%2, %3, %4)").arg(property).arg(year).arg(month - 1).arg(day));
}

} // namespace brovan::test
