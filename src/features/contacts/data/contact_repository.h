#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// A refusal of the contact store that the user reads: its text is the translation key.
class ContactStoreError : public std::runtime_error {
public:
    explicit ContactStoreError(const QString& key) : std::runtime_error(key.toStdString()), m_key(key) { }
    const QString& key() const { return m_key; }

private:
    QString m_key;
};

// What the contact screens say for a failure, always from the translations: the
// store's own refusal, a request's ready text, else a plain "could not be stored"
// (the exception's words go to the log, never into a Bengali sentence).
QString contactFailureText(std::exception_ptr error);

// The local store of customers and suppliers (one table, told apart by contact_type)
// and of their collection areas. Every write and its outbox row are one transaction,
// written through SyncHelpers, so a contact never exists here without its way to the
// server, nor an outbox row without its contact.
class ContactRepository {
public:
    explicit ContactRepository(AppDatabase& db) : m_db(&db) { }
    static ContactRepository forCurrentDatabase();

    // Every contact, by name in byte order (BINARY: upper-case Latin before lower-case,
    // Latin before Bengali).
    LiveQuery<std::vector<Customer>>* watchContacts(QObject* parent) const;
    // The same list made once per run and shared with whoever keeps it, so a delivery
    // hands a pointer on instead of the rows.
    LiveQuery<std::shared_ptr<const std::vector<Customer>>>* watchContactsShared(QObject* parent) const;
    // Every area, active and retired, in the table's natural order.
    LiveQuery<std::vector<CustomerArea>>* watchAreas(QObject* parent) const;
    QCoro::Task<std::vector<CustomerArea>> allAreas() const;
    QCoro::Task<std::optional<Customer>> findContact(qint64 localId) const;

    // Inserts the contact and queues its CREATE (with a client request id). Gives the id.
    QCoro::Task<qint64> addContact(CustomersCompanion record) const;
    // An edit: `loaded` is the row as the form read it, `edited` that copy with the
    // user's changes. Only the changed columns are written (never the sync columns),
    // onto the row as it is now, and the UPDATE carries only those fields; an edit that
    // changed nothing writes and queues nothing. False when no row has that id.
    QCoro::Task<bool> updateContact(Customer loaded, Customer edited) const;
    // Deletes the row and queues its DELETE, or withdraws its CREATE while that was never
    // sent. 0 (and nothing queued) when no row had that id.
    QCoro::Task<int> deleteContact(qint64 localId) const;

    // A new area and its CREATE; gives the local id.
    QCoro::Task<qint64> createArea(QString name) const;
    // A retired area made active again, and its UPDATE.
    QCoro::Task<void> reactivateArea(CustomerArea area) const;
    // Moves every contact whose trimmed area is one of `from` to the area `target`: its
    // name and that area's server id (none while the area has none: the push then finds
    // it by name and waits for it), each with its UPDATE, all in one transaction: every
    // contact or none. Gives the number of contacts in those areas.
    QCoro::Task<int> renameContactsArea(QStringList from, QString target) const;
    // The same after making sure an area row named `name` exists (created when no row has
    // exactly that name; an existing one, even retired, stays as it is). Throws, writing
    // nothing (ContactStoreError "auto.area_name_ambiguous"), when several rows have that name.
    QCoro::Task<int> promoteArea(QStringList names, QString name) const;

    // On the worker, inside the caller's transaction.
    // The edit of updateContact; false when no row has that id.
    static bool editContact(DbConnection& c, const Customer& loaded, const Customer& edited);
    static qint64 insertArea(DbConnection& c, const QString& name);
    static int rewriteAreas(DbConnection& c, const QStringList& from, const QString& target);

    // The outbox payload of a contact (suppliers as "vendor", the term as its token).
    static QJsonObject toPayload(const Customer& row);

    static constexpr auto entityType = "Customer";
    static constexpr auto areaEntityType = "CustomerArea";

private:
    AppDatabase* m_db;
};

// The sixteen values of a new contact as the form gives them.
struct NewContact {
    QString name;
    QString contactType = QStringLiteral("customer");
    QString phone, email, address, areaName, areaRemoteId, taxId;
    double openingBalance = 0;
    QString paymentTerms, notes;
    std::optional<QString> collectionDay, tier;
    double creditLimit = 0;
    QString bankName, accountNumber;
};

// Builds the insert record of a new contact: empty texts stay NULL.
class ContactService {
public:
    explicit ContactService(ContactRepository repo) : m_repo(repo) { }
    static CustomersCompanion record(const NewContact& c);
    QCoro::Task<qint64> addContact(NewContact c) const { return m_repo.addContact(record(c)); }

private:
    ContactRepository m_repo;
};

} // namespace brovan
