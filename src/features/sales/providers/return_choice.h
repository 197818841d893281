#pragma once

#include "core/l10n/localization.h"
#include "core/ui/return_steps.h"
#include "core/utils/fmt.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <cmath>
#include <optional>

namespace brovan {

// What a return screen's steps say of the looked-up document's lines (a sale's, a goods
// received note's). The steps are kept by line position; a position the document does
// not have is none of its lines and is passed over.

// Each chosen quantity with its line, in the order the lines were first touched (the
// order they are sent in). Lines stepped back to 0 come too.
template <class Lines, class F>
void forEachChosenLine(const ReturnSteps& steps, const Lines& lines, F&& f)
{
    for (const auto& [p, q] : steps.entries())
        if (p >= 0 && p < lines.size())
            f(lines[p], q);
}

// The lines to send of the looked-up document (none before a look-up): each touched
// line above 0, in the order the lines were first touched, as `make(line, quantity)`
// writes it.
template <class Out, class Document, class Make>
QList<Out> chosenReturnLines(const ReturnSteps& steps, const std::optional<Document>& doc, Make make)
{
    QList<Out> out;
    if (!doc)
        return out;
    forEachChosenLine(steps, doc->items, [&out, &make](const auto& line, double q) {
        if (q > 0)
            out.append(make(line, q));
    });
    return out;
}

// Every line of the looked-up document (none before a look-up) as the form lists it:
// description, under `whatKey` what `whatText(line)` says of it (what was sold or
// received, at what), the quantity going back, canDecrease and canIncrease.
template <class Document, class WhatText>
QVariantList returnLineRows(
    const ReturnSteps& steps, const std::optional<Document>& doc, const QString& whatKey, WhatText whatText)
{
    QVariantList out;
    if (!doc)
        return out;
    for (int i = 0; i < doc->items.size(); ++i) {
        const auto& line = doc->items[i];
        const double q = steps.quantity(i);
        out.append(QVariantMap{{QStringLiteral("description"), line.description}, {whatKey, whatText(line)},
            {QStringLiteral("quantity"), ReturnSteps::text(q)}, {QStringLiteral("canDecrease"), q > 0},
            {QStringLiteral("canIncrease"), q < line.returnable()}});
    }
    return out;
}

// A money figure of a return screen, grouped in the page's digits (the texts around it
// carry the taka sign, as every other money figure on the pages shows it); a figure that
// is not finite shows as 0.
inline QString returnMoneyText(double v)
{
    return Fmt::amount(std::isfinite(v) ? v : 0);
}

// The rate a line was charged VAT at, as it follows the line's own figures (" · VAT 5%"):
// written as the rate is, without trailing zeros, since a 7.5 % line rounded to a whole
// percent would read as charged 8 %.
inline QString lineVatNote(double rate)
{
    return QStringLiteral(" · ") + Localization::instance().t(QStringLiteral("auto.vat")) + QStringLiteral(" ")
        + Fmt::qty(rate) + QStringLiteral("%");
}

} // namespace brovan
