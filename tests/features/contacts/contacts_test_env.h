#pragma once

// Shared by the parties' tests: the catalogue's fixture (a real encrypted database file,
// the loopback stand-in, the database installed as the process-wide one) with helpers
// that make contacts and areas.
#include "features/contacts/data/contact_repository.h"
#include "features/inventory/catalogue_test_env.h"

namespace brovan::test {

class ContactsTest : public CatalogueTest {
protected:
    ContactRepository contacts() { return ContactRepository(*database); }
    // A contact as the pull would store it (no outbox row).
    qint64 storedContact(const QString& name, const QString& type = QStringLiteral("customer"),
        std::optional<QString> remoteId = std::nullopt, std::optional<QString> area = std::nullopt)
    {
        CustomersCompanion r = CustomersCompanion::insert(name);
        r.contactType = type;
        r.remoteId = remoteId;
        r.areaZone = area;
        r.isSynced = remoteId.has_value();
        return wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    }
    qint64 storedArea(const QString& name, bool active = true, std::optional<QString> remoteId = std::nullopt)
    {
        CustomerAreasCompanion r = CustomerAreasCompanion::insert(name);
        r.isActive = active;
        r.remoteId = remoteId;
        return wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    }
    Customer contactRow(qint64 id) { return wait(database->selectOne(CustomersTable(), QStringLiteral("WHERE id = ?"), {id})); }
};

} // namespace brovan::test
