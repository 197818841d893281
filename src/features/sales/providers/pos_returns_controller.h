#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/pricing_rows_model.h"

#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// Goods back at the counter against a past sale: the sale looked up by number, a
// quantity per line (kept between 0 and what is left to return: sold less what earlier
// returns took, as the server's sale says, else as the returns made here say), the
// refund method and mode, and the return posted online under a client request id. The
// id belongs to the looked-up sale (its number) and is kept process-wide, per database
// scope, until a return of that sale succeeds: a retry after a lost answer carries it
// whatever was edited since (note, method, quantities) and from a screen opened anew,
// so the server refunds once. That retry goes whatever the cap says: the server's
// look-up already counts the return whose answer was lost, so nothing may be left to
// type for it. "credit" needs a sale with a contact: a sale without one turns the mode
// back to "cash", so a credit note is never sent for nobody.
class PosReturnsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    Q_PROPERTY(bool hasSale READ hasSale NOTIFY stateChanged)
    Q_PROPERTY(bool saleHasContact READ saleHasContact NOTIFY stateChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
    // Per sale line: index, description, soldText, qtyText (the stored return quantity).
    Q_PROPERTY(QVariantList items READ items NOTIFY stateChanged)
    // The sale's lines for the view (index, description, soldText): rows made anew
    // only by a look-up or a finished return, never by typing a quantity, so the field
    // typed in keeps its focus and its text as typed.
    Q_PROPERTY(PricingRowsModel* itemRows READ itemRows CONSTANT)
    Q_PROPERTY(QString refundMethod READ refundMethod WRITE setRefundMethod NOTIFY stateChanged)
    Q_PROPERTY(QString refundMode READ refundMode WRITE setRefundMode NOTIFY stateChanged)
    Q_PROPERTY(double refundTotal READ refundTotal NOTIFY stateChanged)
    // What of the refund goes back in cash: never more than was paid on the sale (and not
    // given back yet); the rest comes off what is still owed on it.
    Q_PROPERTY(double cashRefund READ cashRefund NOTIFY stateChanged)
    // The split in words when not all of the refund goes back in cash, else empty.
    Q_PROPERTY(QString refundSplitText READ refundSplitText NOTIFY stateChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    // A return of the looked-up sale is in doubt: the press sends it again as it went.
    Q_PROPERTY(bool returnInDoubt READ returnInDoubt NOTIFY stateChanged)
    // Why a typed return quantity is refused (the first such line), or empty.
    Q_PROPERTY(QString quantityError READ quantityError NOTIFY stateChanged)
    // Bumped after a successful return: the page empties its two fields.
    Q_PROPERTY(int clearedCount READ clearedCount NOTIFY cleared)
public:
    explicit PosReturnsController(QObject* parent = nullptr);

    bool lookingUp() const { return m_lookingUp; }
    bool submitting() const { return m_submitting; }
    bool hasSale() const { return m_sale.has_value(); }
    bool saleHasContact() const { return m_sale && m_sale->contactId; }
    QString heading() const;
    QVariantList items() const;
    PricingRowsModel* itemRows() { return &m_itemRows; }
    // A return quantity field's start text: the stored quantity when above 0, else none.
    Q_INVOKABLE QString returnQuantityText(int index) const;
    QString refundMethod() const { return m_method; }
    void setRefundMethod(const QString& method);
    QString refundMode() const { return m_mode; }
    void setRefundMode(const QString& mode);
    double refundTotal() const;
    double cashRefund() const;
    QString refundSplitText() const;
    bool canSubmit() const
    {
        return !m_submitting && (returnInDoubt() || (m_errors.isEmpty() && refundTotal() > 0));
    }
    bool returnInDoubt() const;
    QString quantityError() const;
    int clearedCount() const { return m_cleared; }

    // Enter or the search button; a blank number, or a look-up already running, does nothing.
    Q_INVOKABLE void lookup(const QString& invoiceNumber);
    // The return quantity field's text, kept to 0..what is left; blank is 0, no number is refused.
    Q_INVOKABLE void setReturnQuantity(int index, const QString& text);
    Q_INVOKABLE void submit(const QString& note);

    QCoro::Task<> lookupNow(QString invoiceNumber);
    QCoro::Task<> submitNow(QString note);
    // The request the return would send now (its id apart).
    std::optional<PosReturnRequest> currentRequest(const QString& note) const;
    double storedQuantity(int index) const { return m_quantities.value(index, 0); }
    // The key a return is held under while in doubt: its sale and its lines, as the
    // sales-return screen names it too.
    static QString writeKeyFor(const PosReturnRequest& request);

signals:
    void stateChanged();
    void cleared();

private:
    // The looked-up sale goes with the quantities typed for it and their refusals.
    void dropSale();

    std::optional<LookedUpSale> m_sale;
    QHash<int, double> m_quantities;
    QHash<int, QString> m_errors; // per line index, the reason its typed quantity is refused
    QString m_method = QStringLiteral("cash");
    QString m_mode = QStringLiteral("cash");
    bool m_lookingUp = false;
    bool m_submitting = false;
    int m_cleared = 0;
    PricingRowsModel m_itemRows{{QStringLiteral("index"), QStringLiteral("description"), QStringLiteral("soldText")}};
};

} // namespace brovan
