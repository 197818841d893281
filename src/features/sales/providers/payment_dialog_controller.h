#pragma once

#include "core/utils/typed_number.h"
#include "features/sales/providers/pricing_rows_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

// The payment dialog's state: the tenders (method and amount text each), their sum
// against the total, the shortfall or change, and the advance flag. It opens with one
// cash leg of the exact total (two decimals), so confirming the default never records
// a fractional sale short. Change and shortfall below half a paisa are none: a total of
// 107.4893 opened at 107.49 is paid exactly, with no change and no advance to offer.
class PaymentDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
    // Per leg: method, amountText.
    Q_PROPERTY(QVariantList legs READ legs NOTIFY changed)
    // The same legs as rows that change in place, for the view: a field keeps its focus
    // and cursor while its own amount is typed.
    Q_PROPERTY(PricingRowsModel* legRows READ legRows CONSTANT)
    Q_PROPERTY(double tendered READ tendered NOTIFY changed)
    Q_PROPERTY(double shortAmount READ shortAmount NOTIFY changed)
    Q_PROPERTY(double change READ change NOTIFY changed)
    Q_PROPERTY(bool showShort READ showShort NOTIFY changed)
    Q_PROPERTY(bool showChange READ showChange NOTIFY changed)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changed)
    Q_PROPERTY(QString shortText READ shortText NOTIFY changed)
    Q_PROPERTY(bool keepExcess READ keepExcess WRITE setKeepExcess NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // Why a leg's amount is refused ("৫০০" is 500; "abc" or "-5" is no amount), or empty.
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
public:
    explicit PaymentDialogController(QObject* parent = nullptr);

    double total() const { return m_total; }
    // Starts again with one cash leg of the total.
    void setTotal(double total);
    QVariantList legs() const;
    double tendered() const;
    double shortAmount() const;
    double change() const;
    PricingRowsModel* legRows() { return &m_legRows; }
    static constexpr double tolerance = 0.005;
    bool showShort() const { return shortAmount() > tolerance; }
    // The change line and the advance choice.
    bool showChange() const { return change() > tolerance; }
    // Both to the paisa, grouped, in the interface's digits, without the currency sign.
    QString changeText() const;
    QString shortText() const;
    bool keepExcess() const { return m_keepExcess; }
    void setKeepExcess(bool on);
    // Something is tendered and every leg's text is an amount.
    bool canConfirm() const;
    QString amountError() const;

    Q_INVOKABLE void setMethod(int index, const QString& method);
    Q_INVOKABLE void setAmountText(int index, const QString& text);
    Q_INVOKABLE void addLeg();
    Q_INVOKABLE void removeLeg(int index);
    // The legs whose amount is above 0, in order: {method, amount}.
    Q_INVOKABLE QVariantList result() const;

    // The amount field's start text of a total: two decimals.
    static QString startText(double total);

signals:
    void changed();

private:
    struct Leg {
        QString method;
        QString amountText;
    };
    static TypedNumber checked(const QString& text);
    static double amountOf(const QString& text);
    void legsMoved();
    double m_total = 0;
    std::vector<Leg> m_legs;
    bool m_keepExcess = false;
    PricingRowsModel m_legRows{{QStringLiteral("method"), QStringLiteral("amountText")}};
};

} // namespace brovan
