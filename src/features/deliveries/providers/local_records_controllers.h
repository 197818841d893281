#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/list_window.h"
#include "core/database/live_query.h"
#include "core/database/picked_row.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/newest_page.h"
#include "features/deliveries/data/project_repository.h"
#include "core/ui/form_controller.h"
#include "core/ui/row_write.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>

namespace brovan {

// What the three local lists share: a live page of the newest rows folded once per
// delivery into the maps the view reads, loading and error states, and a retry. The
// count is the whole table's; the page holds the newest rows up to a window that grows
// by a page when the view asks for a row near its end.
class LocalListController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    // Changes with every new list, so a binding that reads rows reads them again.
    Q_PROPERTY(int revision READ revision NOTIFY rowsChanged)
public:
    using FormController::FormController;
    int revision() const { return m_revision; }
    int count() const { return m_total; }
    bool loading() const { return m_live && !m_live->isReady() && m_live->error().isEmpty(); }
    QString loadError() const { return m_live ? m_live->error() : QString(); }
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QVariantMap rowById(qint64 id) const;
    Q_INVOKABLE void retry();
    // The actions sheet opens on a row: its id with the file it was listed from. Each of
    // the sheet's actions (and the dialogs it opens) acts on that row only, while that
    // file is still open: after a switch or a reset the id names another company's row.
    Q_INVOKABLE void pick(qint64 id) { m_pick.pick(id); }
    Q_INVOKABLE void remove(qint64 id)
    {
        if (takePick(id))
            removeAsync(id);
    }
    virtual QCoro::Task<bool> removeAsync(qint64 id) = 0;

signals:
    void rowsChanged();
    void accessChanged();

protected:
    void follow(LiveQueryBase* live);
    virtual void fold() = 0;
    // Whether `id` is the row picked and its file still open; the pick is used up.
    bool takePick(qint64 id) { return m_pick.take(id); }
    // Takes a new page of the newest rows: the table's count, and each row as the view
    // reads it, made by `rowOf`.
    template <class Page, class RowOf>
    void takePage(const Page& page, RowOf rowOf)
    {
        m_total = page.total;
        m_rows.clear();
        m_rows.reserve(qsizetype(page.rows.size()));
        for (const auto& row : page.rows)
            m_rows.append(rowOf(row));
    }
    // The rows a page reads at first and adds each time the view nears its end.
    static constexpr int kPageRows = 60;
    mutable ListWindow m_window{kPageRows};
    LiveQueryBase* m_live = nullptr;
    QVariantList m_rows;
    int m_total = 0;
    int m_revision = 0;

private:
    // Widens the window to a page past the row asked for, once per page.
    void reachFor(int index) const;
    mutable bool m_widening = false;
    PickedRow m_pick;
};

// A local list over one repository's page (DeliveryRepository, LeadRepository,
// ProjectRepository): the live page it follows, and the two writes each of its rows has,
// awaited on the row's id; a failure is shown.
template <class Repo>
class LocalListOf : public LocalListController {
public:
    explicit LocalListOf(QObject* parent = nullptr)
        : LocalListController(parent), m_page(Repo::forCurrentDatabase().watchPage(m_window.shared(), this))
    {
        follow(m_page);
    }
    QCoro::Task<bool> removeAsync(qint64 id) override
    {
        return writeFromRow(this, QStringLiteral("auto.delete_failed"), [id]() -> QCoro::Task<void> {
            co_await Repo::forCurrentDatabase().deleteRow(id);
        });
    }

protected:
    QCoro::Task<bool> writeStatusAsync(qint64 id, QString status)
    {
        return writeFromRow(this, QStringLiteral("auto.save_failed"), [id, status]() -> QCoro::Task<void> {
            co_await Repo::forCurrentDatabase().writeStatus(id, status);
        });
    }
    const NewestPage<typename Repo::Row>& page() const { return m_page->value(); }

private:
    LiveQuery<NewestPage<typename Repo::Row>>* m_page;
};

// What the three new-record forms share: their inputs tell `inputChanged`, the refusals
// shown under their amount fields `fieldErrorsChanged`, and `save` starts the form's own
// save (a required field missing is shown as an error and saves nothing).
class LocalFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using FormController::FormController;
    Q_INVOKABLE void save() { saveAsync(); }
    virtual QCoro::Task<bool> saveAsync() = 0;

signals:
    void inputChanged();
    void fieldErrorsChanged();

protected:
    // True, with `errorKey`'s words shown, when a required field is left empty.
    bool missing(const QString& value, const QString& errorKey);
    // Stores the new record with `create` and asks the sync to send it now; the words of
    // `successKey` once stored, and `saved` told so the page closes.
    template <class Create>
    QCoro::Task<bool> saveNew(Create create, const QString& successKey)
    {
        return runWrite(std::move(create),
            {.success = t(successKey), .syncNow = true, .failureKey = QStringLiteral("auto.save_failed"), .saved = QVariant(true)});
    }
};

// Deliveries with their summary. Status, driver and deletion need
// "sales.delivery.manage" (here and in the view) and act on the delivery's id.
class DeliveryListController : public LocalListOf<DeliveryRepository> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int active READ active NOTIFY rowsChanged)
    Q_PROPERTY(int delivered READ delivered NOTIFY rowsChanged)
    Q_PROPERTY(double pendingCod READ pendingCod NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    using LocalListOf::LocalListOf;
    int active() const { return m_active; }
    int delivered() const { return m_delivered; }
    double pendingCod() const { return m_pendingCod; }
    bool canManage() const;
    // {value, label, color role, icon} of every status but the current one, in order.
    Q_INVOKABLE QVariantList statusChoices(const QString& current) const;
    Q_INVOKABLE void setStatus(qint64 id, const QString& status)
    {
        if (takePick(id))
            setStatusAsync(id, status);
    }
    Q_INVOKABLE void assignDriver(qint64 id, const QString& name, const QString& phone)
    {
        if (takePick(id))
            assignDriverAsync(id, name, phone);
    }
    QCoro::Task<bool> setStatusAsync(qint64 id, QString status);
    QCoro::Task<bool> assignDriverAsync(qint64 id, QString name, QString phone);
    QCoro::Task<bool> removeAsync(qint64 id) override;
    static QString statusLabel(const QString& status); // empty for a status not in the list

protected:
    void fold() override;

private:
    int m_active = 0;
    int m_delivered = 0;
    double m_pendingCod = 0;
};

// The new-delivery form: recipient name, phone and address required in that order;
// the two amounts, when typed, must be numbers of 0 or more (refused under the field).
class DeliveryFormController : public LocalFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString recipientName MEMBER m_name NOTIFY inputChanged)
    Q_PROPERTY(QString recipientPhone MEMBER m_phone NOTIFY inputChanged)
    Q_PROPERTY(QString recipientAddress MEMBER m_address NOTIFY inputChanged)
    Q_PROPERTY(QString area MEMBER m_area NOTIFY inputChanged)
    Q_PROPERTY(QString codAmount MEMBER m_cod NOTIFY inputChanged)
    Q_PROPERTY(QString deliveryCharge MEMBER m_charge NOTIFY inputChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY inputChanged)
    Q_PROPERTY(QString codError READ codError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString chargeError READ chargeError NOTIFY fieldErrorsChanged)
public:
    using LocalFormController::LocalFormController;
    QString codError() const { return m_codError; }
    QString chargeError() const { return m_chargeError; }
    QCoro::Task<bool> saveAsync() override;

private:
    QString m_name, m_phone, m_address, m_area, m_cod, m_charge, m_notes;
    QString m_codError, m_chargeError;
};

// The sales pipeline with its figures. Stage changes, conversion and deletion act on
// the lead's id and are awaited; a failure is shown.
class LeadListController : public LocalListOf<LeadRepository> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int openCount READ openCount NOTIFY rowsChanged)
    Q_PROPERTY(double openValue READ openValue NOTIFY rowsChanged)
    Q_PROPERTY(int wonCount READ wonCount NOTIFY rowsChanged)
public:
    using LocalListOf::LocalListOf;
    int openCount() const { return m_open; }
    double openValue() const { return m_openValue; }
    int wonCount() const { return m_won; }
    Q_INVOKABLE QVariantList stageChoices(const QString& current) const;
    Q_INVOKABLE void setStage(qint64 id, const QString& stage)
    {
        if (takePick(id))
            setStageAsync(id, stage);
    }
    Q_INVOKABLE void convert(qint64 id)
    {
        if (takePick(id))
            convertAsync(id);
    }
    QCoro::Task<bool> setStageAsync(qint64 id, QString stage) { return writeStatusAsync(id, std::move(stage)); }
    QCoro::Task<bool> convertAsync(qint64 id);
    static QString stageLabel(const QString& stage);

protected:
    void fold() override;

private:
    int m_open = 0;
    double m_openValue = 0;
    int m_won = 0;
};

// The new-lead form: a name; the estimated value, when typed, a number of 0 or more.
class LeadFormController : public LocalFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputChanged)
    Q_PROPERTY(QString source MEMBER m_source NOTIFY inputChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY inputChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY inputChanged)
    Q_PROPERTY(QString productInterest MEMBER m_interest NOTIFY inputChanged)
    Q_PROPERTY(QString estimatedValue MEMBER m_value NOTIFY inputChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY inputChanged)
    Q_PROPERTY(QString valueError READ valueError NOTIFY fieldErrorsChanged)
public:
    using LocalFormController::LocalFormController;
    QString valueError() const { return m_valueError; }
    // {value, label} of the seven sources, in order.
    Q_INVOKABLE QVariantList sources() const;
    QCoro::Task<bool> saveAsync() override;

private:
    QString m_name, m_phone, m_email, m_interest, m_value, m_notes;
    QString m_source = QStringLiteral("facebook");
    QString m_valueError;
};

// Projects with their summary; status and deletion act on the project's id, awaited.
class ProjectListController : public LocalListOf<ProjectRepository> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int active READ active NOTIFY rowsChanged)
    Q_PROPERTY(double budget READ budget NOTIFY rowsChanged)
public:
    using LocalListOf::LocalListOf;
    int active() const { return m_active; }
    double budget() const { return m_budget; }
    Q_INVOKABLE QVariantList statusChoices(const QString& current) const;
    Q_INVOKABLE void setStatus(qint64 id, const QString& status)
    {
        if (takePick(id))
            setStatusAsync(id, status);
    }
    QCoro::Task<bool> setStatusAsync(qint64 id, QString status) { return writeStatusAsync(id, std::move(status)); }
    static QString statusLabel(const QString& status);

protected:
    void fold() override;

private:
    int m_active = 0;
    double m_budget = 0;
};

// The new-project form: a name; the budget, when typed, a number of 0 or more; the
// client and the two days optional.
class ProjectFormController : public LocalFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputChanged)
    Q_PROPERTY(QString budget MEMBER m_budget NOTIFY inputChanged)
    Q_PROPERTY(qint64 customerId MEMBER m_customerId NOTIFY inputChanged)
    Q_PROPERTY(QDateTime startDate MEMBER m_start NOTIFY inputChanged)
    Q_PROPERTY(QDateTime endDate MEMBER m_end NOTIFY inputChanged)
    Q_PROPERTY(QString budgetError READ budgetError NOTIFY fieldErrorsChanged)
public:
    explicit ProjectFormController(QObject* parent = nullptr);
    QString budgetError() const { return m_budgetError; }
    // The day in the shared form (Fmt::date), or "—" when none is chosen.
    Q_INVOKABLE QString dayText(const QDateTime& value) const;
    QCoro::Task<bool> saveAsync() override;

private:
    QString m_name, m_budget;
    qint64 m_customerId = 0; // 0: no client
    QDateTime m_start, m_end; // invalid: none chosen
    QString m_budgetError;
};

} // namespace brovan
