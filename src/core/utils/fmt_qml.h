#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// `Fmt` for the views: the same formatting as in C++, one instance for the process.
class FmtQml final : public QObject, public CppOwnedSingleton<FmtQml> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Fmt)
    QML_SINGLETON
    Q_PROPERTY(int moneyDecimals READ moneyDecimals NOTIFY settingsChanged)
    Q_PROPERTY(bool showCurrencySymbol READ showCurrencySymbol NOTIFY settingsChanged)
public:
    static FmtQml& instance();

    int moneyDecimals() const;
    bool showCurrencySymbol() const;

    Q_INVOKABLE QString money(double v) const;
    Q_INVOKABLE QString moneyAbs(double v) const;
    Q_INVOKABLE QString moneyWhole(double v) const;
    Q_INVOKABLE QString amount(double v) const;
    Q_INVOKABLE QString qty(double v) const;
    // Fmt::fixed: Latin digits rounded half up as every shown figure, where toFixed and
    // Math.round take a hair below the half (1.15, 14.499999999999998) down.
    Q_INVOKABLE QString fixed(double v, int decimals) const;
    Q_INVOKABLE QString count(double v) const;
    Q_INVOKABLE QString date(const QVariant& t) const;
    Q_INVOKABLE QString isoDate(const QVariant& t) const;
    Q_INVOKABLE QString dateTime(const QVariant& t) const;
    Q_INVOKABLE QString dateShort(const QVariant& t) const;
    Q_INVOKABLE QString dateLong(const QVariant& t) const;
    Q_INVOKABLE QString ago(const QVariant& t) const;
    Q_INVOKABLE QString localiseDigits(const QString& text) const;
    // A code typed in either kind of digit in its stored form, Latin digits (Fmt::latinDigits).
    Q_INVOKABLE QString latinDigits(const QString& text) const;
    // What a user typed, in the page's digits whichever digits came in: Bengali on
    // Bengali pages, Latin on the others. Each digit stays one character, so a caret
    // keeps its place; the shared number reader takes either.
    Q_INVOKABLE QString typedDigits(const QString& text) const;
    // A text field's own text turned into the page's digits in place (typedDigits), the
    // caret kept where it was. For a number box whose text does not come back from a
    // controller on each key (one set by the screen, a row of a model): call it from the
    // box's text or edit handler. A binding on the box's text stays in force.
    Q_INVOKABLE void showTypedDigits(QObject* field) const;
    Q_INVOKABLE QString fileSize(double bytes) const;
    // The company's day today, as the calendar controls carry a day (the machine's
    // midnight of that date): a page's "today", whatever zone the machine runs in.
    Q_INVOKABLE QDateTime today() const;
    // The company's next day, carried the same way: the last day a calendar offers where a
    // form may be dated tomorrow (the machine's tomorrow is another day in another zone).
    Q_INVOKABLE QDateTime tomorrow() const;

signals:
    void settingsChanged();

private:
    explicit FmtQml(QObject* parent = nullptr) : QObject(parent) { }
};

} // namespace brovan
