#pragma once

#include "core/database/live_query.h"
#include "features/accounting/domain/collection_schedule.h"
#include "features/contacts/providers/live_contacts.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The collection schedule: for the chosen weekday (today's when it opens) the customers
// to visit, with the schedule's own due, the total to collect and a call action. Local
// rows only, watched, so the list follows every change. The chosen day stays across
// midnight; the "today" mark follows the clock.
class CollectionScheduleController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool featureOn READ featureOn CONSTANT)
    Q_PROPERTY(QString day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(bool includePaid READ includePaid WRITE setIncludePaid NOTIFY dayChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int revision READ revision NOTIFY rowsChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY rowsChanged)
    Q_PROPERTY(int noDayCount READ noDayCount NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    explicit CollectionScheduleController(QObject* parent = nullptr);

    // Today's weekday code in local time, by the platform clock.
    static QString todayCode();

    bool featureOn() const { return m_featureOn; }
    QString day() const { return m_day; }
    void setDay(const QString& day);
    bool includePaid() const { return m_includePaid; }
    void setIncludePaid(bool on);
    // {code, label, today, selected} for the seven days from Saturday.
    QVariantList chips() const;
    int count() const { return int(m_schedule.rows.size()); }
    int revision() const { return m_revision; }
    double total() const { return m_schedule.total; }
    QString totalText() const;
    int noDayCount() const { return m_schedule.noDayCount; }
    bool loading() const;
    QString loadError() const;
    const CollectionSchedule& schedule() const { return m_schedule; }

    // id, name, badge (the tier's label or empty), area, phone ("—" when absent),
    // hasPhone, due (formatted).
    Q_INVOKABLE QVariantMap row(int index) const;
    // Hands "tel:" and the row's phone to the operating system; nothing for no phone.
    Q_INVOKABLE void call(int index) const;
    // {url, properties} of the row's customer page.
    Q_INVOKABLE QVariantMap profileScreen(int index) const;
    Q_INVOKABLE void retry();

signals:
    void dayChanged();
    void rowsChanged();

private:
    void rebuild();

    bool m_featureOn = true;
    QString m_day;
    bool m_includePaid = false;
    LiveContacts* m_contacts = nullptr;
    LiveQuery<std::vector<Invoice>>* m_invoices = nullptr;
    CollectionSchedule m_schedule;
    int m_revision = 0;
};

} // namespace brovan
