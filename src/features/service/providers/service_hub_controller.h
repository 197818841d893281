#pragma once

#include "core/ui/load_slot.h"
#include "core/ui/status_filter_controller.h"

#include <QCoroTask>

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The service centre's hub: the day's figures, the job cards of the chosen status, the
// moves along the status table (with the final bill on delivery) and new job cards.
// Everything is read from the server when the hub opens, the filter changes, or a
// change is made from here.
class ServiceHubController : public StatusFilterController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool jobsLoading READ jobsLoading NOTIFY jobsChanged)
    Q_PROPERTY(QString jobsError READ jobsError NOTIFY jobsChanged)
    Q_PROPERTY(QVariantList jobs READ jobs NOTIFY jobsChanged)
    // "loading", "ready" or "failed"
    Q_PROPERTY(QString figuresState READ figuresState NOTIFY figuresChanged)
    Q_PROPERTY(QVariantMap figures READ figures NOTIFY figuresChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canMove READ canMove NOTIFY accessChanged)
    // A new card whose answer was lost waits to be settled: the next create sends it again.
    Q_PROPERTY(bool jobInDoubt READ jobInDoubt NOTIFY jobDoubtChanged)
public:
    explicit ServiceHubController(QObject* parent = nullptr);
    // The job list's failure in the service centre's words, whatever failed.
    static QString jobsErrorText(std::exception_ptr failure);
    bool jobsLoading() const { return m_jobsLoad.loading; }
    QString jobsError() const { return m_jobsLoad.error; }
    QVariantList jobs() const { return m_jobs; }
    QString figuresState() const { return m_figuresState; }
    QVariantMap figures() const { return m_figures; }
    bool canCreate() const;
    bool canMove() const;
    bool jobInDoubt() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void reloadJobs();
    // What the final-bill field opens with: the final amount when above 0, else the
    // estimate; exactly as stored (1499.5 stays 1499.5).
    Q_INVOKABLE QString finalBillText(const QVariantMap& job) const;
    // Moves the job to its next status; for "delivered" with the final bill's text
    // (empty or unreadable sends none) and today's date.
    Q_INVOKABLE void advance(const QString& jobId, const QString& next, const QString& finalAmountText);
    QCoro::Task<bool> advanceAsync(QString jobId, QString next, QString finalAmountText);
    Q_INVOKABLE void createJob(const QVariantMap& inputs);
    QCoro::Task<bool> createJobAsync(QVariantMap inputs);

signals:
    void jobsChanged();
    void figuresChanged();
    void jobCreated();
    void jobDoubtChanged();

private:
    void reloadForFilter() override { reloadJobs(); }
    QCoro::Task<> loadJobs();
    QCoro::Task<> loadFigures(int generation);
    LoadSlot m_jobsLoad;
    int m_figuresGeneration = 0;
    QVariantList m_jobs;
    QString m_figuresState = QStringLiteral("loading");
    QVariantMap m_figures;
};

} // namespace brovan
