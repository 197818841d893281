#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/held_server_value.h"
#include "core/ui/load_slot.h"
#include "core/ui/remote_value.h"
#include "features/purchases/data/purchase_return_models.h"
#include "features/sales/providers/return_form_controller.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brovan {

// The purchase return (debit note) form: looks the goods received note up on the server
// by its server id, lets the user step how much of each received line goes back (whole
// steps, the last one stopping at the quantity received) and posts the return. Online
// only; nothing is stored locally. The return keeps its request id, keyed by the note,
// until the server has taken it, so a retry after a lost answer returns the goods once.
class PurchaseReturnController : public ReturnFormOf<GrnLookup> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString grnId READ grnId WRITE setGrnId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasGrn READ hasGrn NOTIFY changed)
    Q_PROPERTY(QString grnNumber READ grnNumber NOTIFY changed)
    Q_PROPERTY(double returnTotal READ returnTotal NOTIFY changed)
public:
    using ReturnFormOf::ReturnFormOf;

    QString grnId() const { return m_grnId; }
    void setGrnId(const QString& id);
    bool loading() const { return m_lookup.loading; }
    bool hasGrn() const { return hasDocument(); }
    const std::optional<GrnLookup>& grn() const { return m_document; }
    QString grnNumber() const { return m_document ? m_document->grnNumber : QString(); }
    // Per item: description, receivedLine, quantity, canDecrease, canIncrease.
    QVariantList items() const override;
    // The sum of quantity × unit cost × (1 + VAT / 100) over the chosen lines, unrounded.
    double returnTotal() const;
    QString submitLabel() const override;
    bool canSubmit() const override { return !busy() && returnTotal() > 0; }
    // The lines to send: touched items above 0, in the order they were first touched.
    QList<PurchaseReturnLine> returnLines() const;

    Q_INVOKABLE void load() { runLookup(); }
    QCoro::Task<> runLookup();
    QCoro::Task<bool> runSubmit() override;

    // The key a return against this note is held under while in doubt: the note and the
    // lines returned (a changed note text still settles the return the server may have).
    static QString requestKey(const QString& grnId, const QList<PurchaseReturnLine>& lines);
    // What the keys of every return of the note start with, whatever its lines.
    static QString requestKeyPrefix(const QString& grnId);

signals:
    // The server took the return: the page closes.
    void completed();

private:
    // The looked-up note (m_document) goes with what was chosen of it and the note typed.

    QString m_grnId;
    // Loading until the first look-up ends: the page opens waiting for the note.
    LoadSlot m_lookup{.loading = true};
};

// The purchase returns recorded on the server, read-only, in the server's order; every
// opening of the screen fetches the list anew.
class PurchaseReturnsListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
public:
    explicit PurchaseReturnsListController(QObject* parent = nullptr);
    int count() const { return int(m_rows.size()); }
    bool loading() const;
    QString loadError() const;
    // number, supplier (the word for supplier when none), date, amountText (no sign).
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    void rebuild();
    HeldServerValue m_value;
    QList<PurchaseReturnRow> m_rows;
};

} // namespace brovan
