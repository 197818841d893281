#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

struct SamityListReport;
struct SamityTopsheet;

// A server report of one chosen day: loading until the answer for that day came, the
// latest day that can be picked, where the figures shown came from (live, cached with
// the time they were kept, or none), and off until the first load is asked for (a test
// or a view can choose the day first). Each load is numbered: an answer overtaken by a
// newer load is dropped.
class SamityDatedReport : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime maximumDate READ maximumMoment NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QDateTime cachedAt READ cachedAt NOTIFY changed)
public:
    using QObject::QObject;

    virtual QDate maximumDate() const = 0;
    QDateTime maximumMoment() const { return maximumDate().startOfDay(); }
    bool loading() const { return m_loading; }
    bool active() const { return m_active; }
    // Switched on, the report loads.
    void setActive(bool on);
    QString source() const;
    QDateTime cachedAt() const { return m_cachedAt; }
    virtual void reload() = 0;
    // A picked day (one before 2000 or after the latest day is refused); its load follows.
    Q_INVOKABLE void pickDate(const QDate& day);

signals:
    void changed();

protected:
    // Takes the picked day as the report's own date.
    virtual void choose(const QDate& day) = 0;
    // The freshness of the answer now shown: its source and when it was kept.
    template <class Answer>
    void keepFreshness(const Answer& answer)
    {
        m_source = int(answer.source);
        m_cachedAt = answer.cachedAt.value_or(QDateTime());
    }

    bool m_active = false;
    bool m_loading = true;
    quint64 m_generation = 0;

private:
    // A day the picker may give: from 2000 to the latest day.
    bool pickable(const QDate& day) const;

    int m_source = 2; // ReportSource::None
    QDateTime m_cachedAt;
};

// The daily collection sheet: the server's cash figures of one chosen day with their
// freshness. Each load carries the day it was started for; an answer for a day that is
// no longer chosen (or overtaken by a newer load) is dropped, so one day's figures
// never show under another.
class SamityDailyCollectionController : public SamityDatedReport {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate date READ date NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QDateTime dateMoment READ dateMoment NOTIFY changed)
    Q_PROPERTY(bool hasFigures READ hasFigures NOTIFY changed)
    Q_PROPERTY(QString netCashText READ netCashText NOTIFY changed)
    Q_PROPERTY(QString depositText READ depositText NOTIFY changed)
    Q_PROPERTY(QString withdrawText READ withdrawText NOTIFY changed)
    Q_PROPERTY(QString loanText READ loanText NOTIFY changed)
    Q_PROPERTY(QString penaltyText READ penaltyText NOTIFY changed)
public:
    explicit SamityDailyCollectionController(QObject* parent = nullptr);
    ~SamityDailyCollectionController() override;

    QDate date() const { return m_date; }
    QString dateText() const;
    QDate maximumDate() const override;
    QDateTime dateMoment() const { return m_date.startOfDay(); }
    bool hasFigures() const { return bool(m_sheet); }
    QString netCashText() const;
    QString depositText() const;
    QString withdrawText() const;
    QString loanText() const;
    QString penaltyText() const;

    Q_INVOKABLE void reload() override;

private:
    void choose(const QDate& day) override { m_date = day; }
    QCoro::Task<void> runLoad(QDate day, quint64 generation);

    QDate m_date;
    std::unique_ptr<SamityTopsheet> m_sheet;
};

// The overdue report: the server's overdue instalments as of a chosen moment, searched
// by member or loan number, with their total, and the server's PDF for that date.
// Loads carry their date, as the daily sheet's do.
class SamityOverdueController : public SamityDatedReport {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime asOf READ asOf NOTIFY changed)
    Q_PROPERTY(QString asOfText READ asOfText NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(bool sharing READ sharing NOTIFY changed)
    // Every row shown: {member, loanNo, installment, dueDate, daysLate, tone, due, paid}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // "" (rows shown or loading), "none", "failed" or "nomatch".
    Q_PROPERTY(QString emptyKind READ emptyKind NOTIFY changed)
public:
    explicit SamityOverdueController(QObject* parent = nullptr);
    ~SamityOverdueController() override;

    QDateTime asOf() const { return m_asOf; }
    QString asOfText() const;
    QDate maximumDate() const override;
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    bool sharing() const { return m_sharing; }
    QVariantList rows() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    bool hasReport() const;
    QString totalText() const;
    QString emptyKind() const;

    // The total still due over the rows the search leaves, rounded half up.
    double total() const { return m_total; }

    Q_INVOKABLE void reload() override;
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
    Q_INVOKABLE void sharePdf();
    // For tests: as of an exact moment.
    void setAsOf(const QDateTime& t);

private:
    // The start of the picked day becomes the as-of moment.
    void choose(const QDate& day) override { m_asOf = day.startOfDay(); }
    QCoro::Task<void> runLoad(QDateTime asOf, quint64 generation);
    QCoro::Task<void> runShare(QDate asOf);
    void rebuild();

    QDateTime m_asOf;
    QString m_search;
    bool m_sharing = false;
    std::unique_ptr<SamityListReport> m_report;
    QVariantList m_shown;
    double m_total = 0;
};

} // namespace brovan
