#pragma once

#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/providers/live_contacts.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <utility>

namespace brovan {

// The party list's state: the live contacts, the resolved dues of the list's kind, the
// filters, the sort and the growing window of built rows (50, then 50 more each time the
// table nears its end; back to 50 on any change of search, filter or sort). Deleting,
// import and purge need "accounting.contact.manage".
class PartyListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString partyType READ partyType WRITE setPartyType NOTIFY stateChanged)
    Q_PROPERTY(QString balance READ balance WRITE setBalance NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
    Q_PROPERTY(QString area READ area NOTIFY stateChanged)
    Q_PROPERTY(QString collectionDay READ collectionDay NOTIFY stateChanged)
    Q_PROPERTY(QString tier READ tier NOTIFY stateChanged)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY stateChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY stateChanged)
    Q_PROPERTY(int window READ window NOTIFY stateChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The summary's figures wait for both the list and its dues: a count or a total read
    // before them would show a zero that is not the figure.
    Q_PROPERTY(bool figuresLoading READ figuresLoading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool filterOn READ filterOn NOTIFY stateChanged)
    Q_PROPERTY(int partyCount READ partyCount NOTIFY stateChanged)
    Q_PROPERTY(int withDueCount READ withDueCount NOTIFY stateChanged)
    Q_PROPERTY(double dueTotal READ dueTotal NOTIFY stateChanged)
    Q_PROPERTY(bool collectionOn READ collectionOn NOTIFY stateChanged)
    Q_PROPERTY(bool tierOn READ tierOn NOTIFY stateChanged)
    Q_PROPERTY(double todayTotal READ todayTotal NOTIFY stateChanged)
    Q_PROPERTY(QStringList areaOptions READ areaOptions NOTIFY stateChanged)
    Q_PROPERTY(QVariantList dayOptions READ dayOptions NOTIFY stateChanged)
    Q_PROPERTY(QVariantList tierOptions READ tierOptions NOTIFY stateChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY stateChanged)
public:
    explicit PartyListController(QObject* parent = nullptr);
    ~PartyListController() override;

    static constexpr int kWindowStep = 50;

    QString partyType() const { return m_type; }
    void setPartyType(const QString& type);
    QString balance() const;
    Q_INVOKABLE void setBalance(const QString& balance);
    QString query() const { return m_filter.query; }
    QString area() const { return m_filter.area.value_or(QString()); }
    QString collectionDay() const { return m_filter.collectionDay.value_or(QString()); }
    QString tier() const { return m_filter.tier.value_or(QString()); }
    QString sortKey() const { return m_sortKey; }
    bool sortAscending() const { return m_ascending; }
    int window() const { return m_window; }
    QVariantList rows() const { return m_rows; }
    int matchCount() const { return int(m_matches.size()); }
    bool loading() const { return m_contacts->loading(); }
    bool figuresLoading() const { return loading() || !m_dues->ready(); }
    QString loadError() const { return m_contacts->error(); }
    bool filterOn() const;
    int partyCount() const { return m_partyCount; }
    int withDueCount() const { return m_withDue; }
    double dueTotal() const { return m_dueTotal; }
    bool collectionOn() const;
    bool tierOn() const;
    double todayTotal() const;
    QStringList areaOptions() const { return m_areaOptions; }
    QVariantList dayOptions() const;
    QVariantList tierOptions() const;
    bool canManage() const;

    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void setArea(const QString& area); // empty: any
    // The area names the filter box offers while `typed` is in it.
    Q_INVOKABLE QStringList narrowAreas(const QString& typed) const;
    Q_INVOKABLE void setDayFilter(const QString& day);
    Q_INVOKABLE void setTierFilter(const QString& tier);
    Q_INVOKABLE void setSort(const QString& key);
    Q_INVOKABLE void resetFilters();
    // The table neared its end: 50 more rows.
    Q_INVOKABLE void grow();
    Q_INVOKABLE void retry();
    // The delete dialog opens on a row: its local id names that contact only in the file
    // it was listed from, so the confirm deletes it only while that file is the one open.
    Q_INVOKABLE void pickForDelete(qint64 localId);
    Q_INVOKABLE void deleteContact(qint64 localId);
    Q_INVOKABLE void openWhatsApp(qint64 localId);
    // The sales cart takes the party as its customer; its lines stay.
    Q_INVOKABLE void newInvoiceFor(qint64 localId);
    Q_INVOKABLE QVariantMap contactMap(qint64 localId) const;
    Q_INVOKABLE void print();
    // Through the print service; returns when the job was sent (true) or cancelled.
    QCoro::Task<bool> printNow();
    Q_INVOKABLE void savePdf();
    Q_INVOKABLE void exportCsv();

    // Every filtered row in the stream's order (name), for print, PDF and CSV.
    std::vector<Customer> filteredInNameOrder() const;
    const DueMap& dues() const;
    QCoro::Task<bool> deleteContactAsync(qint64 localId);
    QCoro::Task<bool> savePdfTo(QString path);
    static QString whatsAppHost();

signals:
    void stateChanged();

private:
    void rebuild(bool keepWindow = false);
    void recountStats();
    PartyFilter currentFilter() const;
    QString listTitle() const;

    ContactRepository m_repo;
    LiveContacts* m_contacts = nullptr;
    LiveQuery<std::vector<CustomerArea>>* m_areas = nullptr;
    std::unique_ptr<PartyDuesProvider> m_dues;
    PartyFilterIndex m_index;
    PickedRow m_deletePick;
    QString m_type = QStringLiteral("customer");
    PartyFilter m_filter;
    QString m_sortKey = QStringLiteral("name");
    bool m_ascending = true;
    int m_window = kWindowStep;
    std::vector<int> m_matches;
    QVariantList m_rows;
    QStringList m_areaOptions;
    int m_partyCount = 0, m_withDue = 0;
    double m_dueTotal = 0;
};

} // namespace brovan
