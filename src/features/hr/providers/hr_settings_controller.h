#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class RemoteValue;

// HR settings: shifts, a year's holidays and the read-only pay rules.
class HrSettingsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantList shifts READ shifts NOTIFY changed)
    Q_PROPERTY(QVariantList holidays READ holidays NOTIFY changed)
    Q_PROPERTY(QVariantList rules READ rules NOTIFY changed)
    Q_PROPERTY(QString weekend READ weekend NOTIFY changed)
    Q_PROPERTY(bool canShifts READ canShifts NOTIFY changed)
    Q_PROPERTY(bool canHolidays READ canHolidays NOTIFY changed)
public:
    explicit HrSettingsController(QObject* parent = nullptr);
    ~HrSettingsController() override;
    int section() const { return m_section; }
    void setSection(int s);
    int year() const { return m_year; }
    void setYear(int y);
    QString state() const;
    QString loadError() const;
    QVariantList shifts() const;
    QVariantList holidays() const;
    QVariantList rules() const; // [{title, rows: [{label, value}]}]
    QString weekend() const;
    bool canShifts() const;
    bool canHolidays() const;

    // "2.0×": the shortest form with at least one decimal.
    static QString multiplierText(double m);
    static QString percentText(double rate);
    // The holiday calendar's first day: today's day of the year shown.
    QDate pickerStart() const;
    // That day as the calendar controls carry a day, the machine's midnight of its date: a
    // date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_INVOKABLE QDateTime pickerStartValue() const;
    Q_INVOKABLE void retry();
    Q_INVOKABLE void createShift(const QString& name, const QString& start, const QString& end, const QString& grace);
    Q_INVOKABLE void toggleShift(const QString& id, bool active);
    Q_INVOKABLE void deleteShift(const QString& id);
    Q_INVOKABLE void addHoliday(const QDate& date, const QString& name);
    Q_INVOKABLE void deleteHoliday(const QString& id);
    QCoro::Task<bool> changeAsync(QString what, QString id, QVariantList args);

signals:
    void changed();
    void dialogDone(const QString& dialog);

private:
    void watchSection();
    int m_section = 0;
    int m_year;
    HeldServerValue m_value;
};

} // namespace brovan
