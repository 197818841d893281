#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"
#include "features/deliveries/data/local_list_repository.h"
#include "features/deliveries/data/newest_page.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <vector>

namespace brovan {

class DbConnection;

struct LeadConversion {
    qint64 contactId = 0;
    bool created = false;
};

struct LeadPipelineSummary {
    int open = 0;
    double openValue = 0;
    int won = 0;

    // Won leads are counted apart, lost ones left out; every other stage is open.
    void add(const QString& stage, int count, double value);
};

// The fields of a new lead; empty texts stand for no value (stored as given).
struct NewLead {
    QString name;
    QString phone;
    QString email;
    QString source = QStringLiteral("facebook");
    QString productInterest;
    QString notes;
    double estimatedValue = 0;
};

namespace local_lists {
inline constexpr QStringView leadFollowUps[] = {u"LeadStage"};
inline constexpr LocalListSpec leads{u"Lead", u"stage", u"LeadStage", u"estimated_value", leadFollowUps};
} // namespace local_lists

// Prospective customers in a five-stage pipeline. Local first: every write and its
// outbox rows are one transaction; a stage change is queued also before the lead's
// first push (it waits behind the CREATE), and deleting a lead that never reached the
// server withdraws what was queued for it. Conversion finds the lead's contact by
// trimmed phone, then by exact name, or makes one, and marks the lead won, all at once.
class LeadRepository : public LocalListRepository<LeadsTable, local_lists::leads, LeadPipelineSummary, &Lead::stage,
                                                  &Lead::estimatedValue> {
public:
    using LocalListRepository::LocalListRepository;
    static LeadRepository forCurrentDatabase();

    static const QStringList& sources();

    QCoro::Task<qint64> createLead(NewLead lead) const;
    QCoro::Task<bool> setStage(qint64 id, QString stage) const { return writeStatus(id, std::move(stage)); }
    QCoro::Task<int> deleteLead(qint64 id) const { return deleteRow(id); }
    // Throws when the lead is gone.
    QCoro::Task<LeadConversion> convertToCustomer(qint64 id) const;

    static qint64 createLead(DbConnection& c, const NewLead& lead);
    static bool setStage(DbConnection& c, qint64 id, const QString& stage) { return writeStatus(c, id, stage); }
    static int deleteLead(DbConnection& c, qint64 id) { return deleteRow(c, id); }
    static LeadConversion convertToCustomer(DbConnection& c, qint64 id);

    static QJsonObject createPayload(const NewLead& lead);
};

} // namespace brovan
