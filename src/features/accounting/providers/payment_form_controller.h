#pragma once

#include "core/ui/form_controller.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/domain/party_dues.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace brovan {

class LiveContacts;
class PartyDuesProvider;
struct Customer;

// The receive-payment and supplier-payment form: one party (a local contact), its
// resolved due, an amount, a method, a reference and notes, recorded on the server with
// one online call (nothing is written locally; the payment comes back through the change
// log). Each payment carries a client request id kept until the server has taken it, so
// a save repeated after a lost answer records one payment; while one is in doubt the
// form shows it as it went and can only send it again; a payment in doubt to another
// party goes first, before this form sends anything of its own.
class PaymentFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QVariant partyId READ partyId WRITE setPartyId NOTIFY partyChanged)
    Q_PROPERTY(QVariant party READ party NOTIFY partyChanged)
    Q_PROPERTY(QString dueLabel READ dueLabel NOTIFY partyChanged)
    Q_PROPERTY(double due READ due NOTIFY partyChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY partyChanged)
    Q_PROPERTY(bool dueOwing READ dueOwing NOTIFY partyChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY fieldsChanged)
    Q_PROPERTY(QString method READ method WRITE setMethod NOTIFY fieldsChanged)
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY kindChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY partyChanged)
public:
    explicit PaymentFormController(QObject* parent = nullptr);
    ~PaymentFormController() override;

    // The payment methods in their order, as sent.
    static const QStringList& methodCodes();
    // A code's label; a code outside the table reads as itself.
    static QString methodLabel(const QString& code);
    // The amount the "place the rest" button puts in: the due to the nearest whole
    // number, halves up.
    static QString wholeDueText(double due);
    // The key a payment of this type to this party is held under while in doubt, and
    // the start every payment's key shares.
    static QString writeKeyPrefix();
    static QString writeKey(const QString& paymentType, const QString& contactServerId);

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    bool isCustomer() const { return m_kind != u"supplier"; }
    QString paymentType() const { return isCustomer() ? QStringLiteral("receipt") : QStringLiteral("payment"); }
    QVariant partyId() const { return m_partyId ? QVariant(*m_partyId) : QVariant(); }
    void setPartyId(const QVariant& id);
    // The chosen party among the kept contacts ({id, name, ...}), null when none.
    QVariant party() const;
    QString dueLabel() const;
    double due() const;
    QString dueText() const;
    // The due is above 0 as it shows: it is coloured as owed and can be placed.
    bool dueOwing() const;
    QString amountText() const { return m_amount; }
    void setAmountText(const QString& text);
    QString method() const { return m_method; }
    void setMethod(const QString& code);
    QString reference() const { return m_reference; }
    void setReference(const QString& text);
    QString notes() const { return m_notes; }
    void setNotes(const QString& text);
    QVariantList methods() const;
    // A payment to this party is in doubt: the form sends it again as it went.
    bool locked() const;

    // Takes a party picked in the chooser (its local id under "id").
    Q_INVOKABLE void chooseParty(const QVariant& party);
    Q_INVOKABLE void placeTheRest();
    Q_INVOKABLE void save() { saveNow(); }
    QCoro::Task<bool> saveNow();

signals:
    void kindChanged();
    void partyChanged();
    void fieldsChanged();
    void saveSucceeded();

private:
    const Customer* keptContact() const;
    const Customer* anyContact(qint64 id) const;
    std::optional<QString> heldKey() const;
    void takeHeld();
    // Off the form: what the payment the server took was made of, and its party.
    void clearSent();
    // The setter of one typed field: nothing changes while the party is locked.
    void setField(QString& field, const QString& text);

    QString m_kind = QStringLiteral("customer");
    std::optional<qint64> m_partyId;
    QString m_amount, m_method = QStringLiteral("cash"), m_reference, m_notes;
    LiveContacts* m_contacts = nullptr;
    std::unique_ptr<PartyDuesProvider> m_dues;
};

} // namespace brovan
