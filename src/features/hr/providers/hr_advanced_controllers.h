#pragma once

#include "core/database/picked_row.h"
#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_list_screen.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveQueryBase;

// The advanced HR hub: the chosen register, the four key figures and the refresh of the
// three registers from the server. A refresh pressed while one runs joins it; any
// failure is swallowed (the registers keep the local tables).
class HrAdvancedHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)
    Q_PROPERTY(QString ratingText READ ratingText NOTIFY changed)
    Q_PROPERTY(QString openText READ openText NOTIFY changed)
    Q_PROPERTY(QString hiredText READ hiredText NOTIFY changed)
    Q_PROPERTY(QString trainingText READ trainingText NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    explicit HrAdvancedHubController(QObject* parent = nullptr);
    ~HrAdvancedHubController() override;

    QString section() const { return m_section; }
    void setSection(const QString& section);
    QString ratingText() const { return ratingLabel(m_avg); }
    QString openText() const;
    QString hiredText() const { return QString::number(m_hired); }
    QString trainingText() const { return QString::number(m_training); }
    bool refreshing() const { return m_refreshing; }

    Q_INVOKABLE void refresh();
    QCoro::Task<> refreshAsync();
    // The key figures alone, again from the server.
    QCoro::Task<> fetchSummaryAsync();

    // "—" for exactly 0, else one decimal and a star, ASCII digits.
    static QString ratingLabel(double average);

signals:
    void changed();
    void sectionChanged();

private:
    QString m_section = QStringLiteral("performance");
    QPointer<LiveQueryBase> m_applicants;
    double m_avg = 0;
    qint64 m_hired = 0;
    qint64 m_training = 0;
    bool m_refreshing = false;
    int m_summaryCalls = 0; // the last fetch started is the one shown
};

// One register of the hub ("reviews", "applicants" or "training"): every local record,
// newest first, and its row actions by the record's id. Deleting and the applicant's
// status need "hr.employee.manage"; a failed delete or status change is reported.
class HrAdvancedRegisterController : public HrListScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
public:
    explicit HrAdvancedRegisterController(QObject* parent = nullptr);
    ~HrAdvancedRegisterController() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    QVariantList rows() const;
    bool canManage() const;

    // The delete question opens on a row: its id with the file it was listed from.
    Q_INVOKABLE void pickForDelete(qint64 id) { m_deletePick.pick(id); }
    // Deletes the row the question opened on, while that file is still open.
    Q_INVOKABLE void remove(qint64 id);
    Q_INVOKABLE void setApplicantStatus(qint64 id, const QString& status);
    QCoro::Task<bool> removeAsync(qint64 id);
    QCoro::Task<bool> setStatusAsync(qint64 id, QString status);

    // r clamped into 0..5: r filled stars and 5 − r empty ones.
    static QString stars(qint64 rating);
    static QStringList applicantStatuses();

signals:
    void kindChanged();

private:
    QString m_kind;
    PickedRow m_deletePick;
};

// The four sheets of the hub: a review, an applicant, a training record (written
// locally and queued) and the hire of an applicant (online). The employee of a review or
// a training record is the employee field's choice, the picker's employee map; one
// without a server id is not saved (the records name it by that id). Typed numbers go
// through the shared reader: a text that is no number is refused under its field, never
// saved as 0; an empty one stands for 0 (or for no salary).
class HrAdvancedSheetController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)
public:
    explicit HrAdvancedSheetController(QObject* parent = nullptr);
    ~HrAdvancedSheetController() override;

    QVariantMap fieldErrors() const { return m_fieldErrors; }

    Q_INVOKABLE void saveReview(const QVariantMap& employee, const QString& period, const QString& reviewer, const QString& kpi,
        int rating, const QString& strengths, const QString& improvements);
    Q_INVOKABLE void saveApplicant(const QString& name, const QString& phone, const QString& position,
        const QString& expectedSalary, const QString& note);
    Q_INVOKABLE void saveTraining(const QVariantMap& employee, const QString& title, const QString& provider, const QDate& date,
        const QString& duration, const QString& cost, const QString& status);
    // The hire sheet opens on an applicant: its id with the file it was listed from.
    Q_INVOKABLE void pickApplicant(qint64 applicantId);
    // Hires the applicant the sheet opened on, while that file is still open; after a
    // switch or a reset the id names another company's applicant, and the refusal is said.
    Q_INVOKABLE void hire(qint64 applicantId, const QString& name, const QString& basicSalary,
        const QString& designation, const QDate& joinDate);
    // The hire button's rule: the salary reads as a number above 0.
    Q_INVOKABLE static bool salaryAccepted(const QString& text);
    // The salary field's first text: the expected salary rounded to a whole number.
    Q_INVOKABLE static QString wholeSalary(const QVariant& expected);

    QCoro::Task<bool> saveReviewAsync(QVariantMap employee, QString period, QString reviewer, QString kpi, int rating,
        QString strengths, QString improvements);
    QCoro::Task<bool> saveApplicantAsync(QString name, QString phone, QString position, QString expectedSalary,
        QString note);
    QCoro::Task<bool> saveTrainingAsync(QVariantMap employee, QString title, QString provider, QDate date,
        QString duration, QString cost, QString status);
    QCoro::Task<bool> hireAsync(qint64 applicantId, QString name, QString basicSalary, QString designation,
        QDate joinDate);

signals:
    void fieldErrorsChanged();

private:
    // The end the sheets' writes share: the sheet closes with the success text, or stays
    // with the failure's words.
    static WriteEnd savedEnd(const QString& successText);
    // A sheet's write may go: nothing is being saved, the sheet is `complete`, and the
    // user may manage employees (else the refusal is said).
    bool mayWrite(bool complete);
    // The employee was chosen in the company signed in now (else the refusal is said).
    bool chosenHere(const QVariantMap& employee);
    void setFieldErrors(QVariantMap errors);
    QVariantMap m_fieldErrors;
    qint64 m_applicantId = 0;
    ScopeTicket m_applicantFile;
};

} // namespace brovan
