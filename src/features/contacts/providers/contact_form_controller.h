#pragma once

#include <QCoroTask>

#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/presentation/area_options.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The contact form (new customer, new supplier, or an edit): its fields, the area choice
// with the create-area prompt's de-duplication, and the save. An edit writes only the
// fields the user changed, onto the row as it is when the save runs (never the server
// id or synced flag of the copy loaded); a stored value the form does not offer (the
// type "both", an unknown tier, term or day) stays unless the user changes that field,
// and an edit that changed nothing writes and queues nothing. Saving needs
// "accounting.contact.manage": without it the form only shows the contact. An edit whose
// contact has not come yet or is not there (deleted meanwhile, another company's file
// open) saves nothing: what is typed into it never becomes a new contact.
class ContactFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(QString partyType READ partyType NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY changed)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY changed)
    Q_PROPERTY(QString address MEMBER m_address NOTIFY changed)
    Q_PROPERTY(QString taxId MEMBER m_taxId NOTIFY changed)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY changed)
    Q_PROPERTY(QString bankName MEMBER m_bankName NOTIFY changed)
    Q_PROPERTY(QString accountNumber MEMBER m_accountNumber NOTIFY changed)
    Q_PROPERTY(QString openingBalance MEMBER m_opening NOTIFY changed)
    Q_PROPERTY(QString creditLimit MEMBER m_credit NOTIFY changed)
    Q_PROPERTY(QString collectionDay READ collectionDay NOTIFY changed)
    Q_PROPERTY(QString tier READ tier NOTIFY changed)
    Q_PROPERTY(QString paymentTerm READ paymentTerm NOTIFY changed)
    Q_PROPERTY(int areaKey READ areaKey NOTIFY changed)
    Q_PROPERTY(QVariantList areaOptions READ areaOptions NOTIFY changed)
    Q_PROPERTY(QVariantList dayOptions READ dayOptions CONSTANT)
    Q_PROPERTY(QVariantList tierOptions READ tierOptions CONSTANT)
    Q_PROPERTY(QVariantList termOptions READ termOptions CONSTANT)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString openingError READ openingError NOTIFY changed)
    Q_PROPERTY(QString creditError READ creditError NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
public:
    explicit ContactFormController(QObject* parent = nullptr);

    static constexpr int kNoArea = -3;
    static constexpr int kNewArea = -2;

    // A new contact of the type ("supplier" starts on "Net 30 days").
    Q_INVOKABLE void startNew(const QString& partyType);
    // Loads the contact for editing.
    Q_INVOKABLE void startEdit(qint64 localId);
    QCoro::Task<void> startEditAsync(qint64 localId);
    void startWith(const Customer& contact);

    bool editing() const { return m_loaded.has_value(); }
    QString partyType() const { return m_type; }
    QString collectionDay() const { return m_day; }
    QString tier() const { return m_tier; }
    QString paymentTerm() const { return m_term; }
    int areaKey() const { return m_areaKey; }
    QVariantList areaOptions() const;
    QVariantList dayOptions() const;
    QVariantList tierOptions() const;
    QVariantList termOptions() const;
    QString nameError() const { return m_nameError; }
    QString openingError() const { return m_openingError; }
    QString creditError() const { return m_creditError; }
    // The profile may save contacts (follows profile changes).
    bool canEdit() const;
    // The form may save: the profile may, and an edit's contact is loaded.
    bool canSave() const { return canEdit() && m_pendingEdit == PendingEdit::None; }

    Q_INVOKABLE void setPartyType(const QString& type);
    Q_INVOKABLE void setCollectionDay(const QString& code);
    Q_INVOKABLE void setTier(const QString& tier);
    Q_INVOKABLE void setPaymentTerm(const QString& label);
    Q_INVOKABLE void selectArea(int key);
    // The create-area prompt's name: selects an existing area, brings a retired one back
    // or makes a new one.
    Q_INVOKABLE void addArea(const QString& name);
    QCoro::Task<void> addAreaAsync(QString name);
    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitAsync();

    // A whole number without decimals, anything else with two (1500, 1500.50).
    static QString editableAmount(double v);

signals:
    void changed();

private:
    void refreshAreas(std::vector<CustomerArea> areas);
    std::vector<AreaOption> options() const;
    // A choice set on the form: marked touched, so the save writes it over what the
    // loaded contact stores (an untouched one keeps the stored value).
    template <class T>
    void choose(T& field, bool& touched, const T& value)
    {
        field = value;
        touched = true;
        emit changed();
    }

    ContactRepository m_repo;
    LiveQuery<std::vector<CustomerArea>>* m_areasLive = nullptr;
    std::vector<CustomerArea> m_areas;
    std::optional<Customer> m_loaded;
    // An edit asked for whose contact has not come (Loading) or is not there (Missing).
    enum class PendingEdit { None, Loading, Missing };
    PendingEdit m_pendingEdit = PendingEdit::None;
    // Raised by every start: a contact that comes for an earlier start is dropped.
    quint64 m_starts = 0;
    // The session and database the loaded contact was read from: its local id names
    // another contact (or none) once a sign-out, a company switch or a reset has ended them.
    ScopeTicket m_loadedUnder;
    QString m_type = QStringLiteral("customer");
    QString m_name, m_phone, m_email, m_address, m_taxId, m_notes, m_bankName, m_accountNumber;
    QString m_opening = QStringLiteral("0"), m_credit = QStringLiteral("0");
    QString m_day, m_tier, m_term;
    bool m_typeTouched = false, m_dayTouched = false, m_tierTouched = false, m_termTouched = false;
    int m_areaKey = kNoArea;
    bool m_areaTouched = false;
    QString m_nameError, m_openingError, m_creditError;
};

} // namespace brovan
