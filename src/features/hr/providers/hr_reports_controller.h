#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class RemoteValue;

// HR reports: the chosen report and its choice (period, month, year), its value and
// the document its print, PDF and CSV actions take.
class HrReportsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int report READ report WRITE setReport NOTIFY changed)
    Q_PROPERTY(QVariantList titles READ titles NOTIFY changed)
    Q_PROPERTY(QString periodId READ periodId WRITE setPeriodId NOTIFY changed)
    Q_PROPERTY(QVariantList periods READ periods NOTIFY changed)
    // The month as the calendar controls carry a day, the machine's midnight of its first
    // day: a date alone reaches the page as UTC's midnight, which west of UTC is the
    // evening before, in the month before.
    Q_PROPERTY(QDateTime month READ monthValue WRITE setMonthValue NOTIFY changed)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap value READ value NOTIFY changed)
    Q_PROPERTY(QVariant exportSpec READ exportSpec NOTIFY changed)
    // The on-screen report: the summary card first, then one card per row, in the
    // server's order ({kind: totals | stats | working | section | row | badges | month | gap}).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString periodsState READ periodsState NOTIFY changed)
    Q_PROPERTY(QString periodsError READ periodsError NOTIFY changed)
public:
    explicit HrReportsController(QObject* parent = nullptr);
    ~HrReportsController() override;
    int report() const { return m_report; }
    void setReport(int r);
    // Translated on every read, so a change of language renames them.
    QVariantList titles() const;
    QString periodId() const { return m_periodId; }
    void setPeriodId(const QString& id);
    QVariantList periods() const;
    QDate month() const { return m_month; }
    void setMonth(const QDate& m);
    QDateTime monthValue() const;
    void setMonthValue(const QDateTime& m);
    int year() const { return m_year; }
    void setYear(int y);
    QString state() const;
    QString loadError() const;
    QVariantMap value() const;
    QVariant exportSpec() const;
    QVariantList cards() const;
    static QVariantList cardsOf(int report, const QVariantMap& value);
    // The period picker's own state: loading, error, empty or ready.
    QString periodsState() const;
    QString periodsError() const;

    Q_INVOKABLE void retry();
    // The shown report as a document ({title, subtitle, columns, rows, summary}).
    Q_INVOKABLE QVariantMap document() const;
    static QVariantMap documentOf(int report, const QVariantMap& value, const QString& subtitle);

signals:
    void changed();

private:
    void watchReport();
    RemoteValue* watchReport(QObject* watcher) const;
    int m_report = 0;
    QString m_periodId;
    QDate m_month;
    int m_year;
    HeldServerValue m_periods;
    HeldServerValue m_value;
};

} // namespace brovan
