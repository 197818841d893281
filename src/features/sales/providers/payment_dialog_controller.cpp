#include "features/sales/providers/payment_dialog_controller.h"

#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"

#include <QVariantMap>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PaymentDialogController::PaymentDialogController(QObject* parent) : QObject(parent)
{
    m_legs.push_back({u"cash"_s, startText(0)});
    legsMoved();
}

void PaymentDialogController::legsMoved()
{
    QList<QVariantMap> rows;
    for (const Leg& l : m_legs)
        rows.append(QVariantMap{{u"method"_s, l.method}, {u"amountText"_s, l.amountText}});
    m_legRows.setRows(std::move(rows));
    emit changed();
}

QString PaymentDialogController::startText(double total)
{
    // In the interface's digits, as every other figure of the dialog; the shared parser
    // reads them back.
    return Fmt::localiseDigits(Fmt::fixed(Rounding::halfUp(total, 2)));
}

void PaymentDialogController::setTotal(double total)
{
    // The sale is charged and stored to the paisa: the change and the shortfall are
    // worked out from that amount, so the dialog says what the receipt will.
    m_total = std::isfinite(total) ? Rounding::halfUp(total, 2) : 0;
    m_legs = {{u"cash"_s, startText(m_total)}};
    m_keepExcess = false;
    legsMoved();
}

TypedNumber PaymentDialogController::checked(const QString& text)
{
    // A leg left blank tenders nothing; any other text must be an amount of 0 or more.
    return checkTypedNumber(text, NumberRule::NonNegative, 0.0);
}

double PaymentDialogController::amountOf(const QString& text)
{
    return checked(text).value.value_or(0);
}

QString PaymentDialogController::amountError() const
{
    for (const Leg& l : m_legs)
        if (const TypedNumber n = checked(l.amountText); !n.ok())
            return n.error();
    return {};
}

bool PaymentDialogController::canConfirm() const
{
    return amountError().isEmpty() && tendered() > 0;
}

QVariantList PaymentDialogController::legs() const
{
    QVariantList out;
    for (const QVariantMap& row : m_legRows.rows())
        out.append(row);
    return out;
}

double PaymentDialogController::tendered() const
{
    double sum = 0;
    for (const Leg& l : m_legs)
        sum += amountOf(l.amountText);
    return sum;
}

double PaymentDialogController::shortAmount() const
{
    return std::max(0.0, m_total - tendered());
}

double PaymentDialogController::change() const
{
    return std::max(0.0, tendered() - m_total);
}

// To the paisa, as the receipt and the stored sale say it: a change of 77.87 is not 78.
QString PaymentDialogController::changeText() const
{
    return Fmt::amount(change());
}

QString PaymentDialogController::shortText() const
{
    return Fmt::amount(shortAmount());
}

void PaymentDialogController::setKeepExcess(bool on)
{
    if (assignIfChanged(m_keepExcess, on))
        emit changed();
}

void PaymentDialogController::setMethod(int index, const QString& method)
{
    if (index < 0 || index >= int(m_legs.size()) || m_legs[size_t(index)].method == method)
        return;
    m_legs[size_t(index)].method = method;
    legsMoved();
}

void PaymentDialogController::setAmountText(int index, const QString& text)
{
    if (index < 0 || index >= int(m_legs.size()) || m_legs[size_t(index)].amountText == text)
        return;
    m_legs[size_t(index)].amountText = text;
    legsMoved();
}

void PaymentDialogController::addLeg()
{
    m_legs.push_back({u"cash"_s, QString()});
    legsMoved();
}

void PaymentDialogController::removeLeg(int index)
{
    if (m_legs.size() < 2 || index < 0 || index >= int(m_legs.size()))
        return;
    m_legs.erase(m_legs.begin() + index);
    legsMoved();
}

QVariantList PaymentDialogController::result() const
{
    QVariantList out;
    for (const Leg& l : m_legs)
        if (const double amount = amountOf(l.amountText); amount > 0)
            out.append(QVariantMap{{u"method"_s, l.method}, {u"amount"_s, amount}});
    return out;
}

} // namespace brovan
