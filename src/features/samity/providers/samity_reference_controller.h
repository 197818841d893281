#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>

namespace brovan {

// The cooperative's reference data: branches, centres, savings and loan schemes, one
// section shown at a time with its rows ready for the table, and the four create forms.
// A create writes the local row and its outbox entry, then starts a sync; the tables
// follow the database, so the new row shows at once with its waiting sync mark.
class SamityReferenceController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    // "branch", "center", "savingsScheme" or "loanScheme"; starts at "branch".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    // The selected section's rows, in the order of its list.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // The permission the selected section's Add asks for.
    Q_PROPERTY(QString addPermission READ addPermission NOTIFY changed)
    // The branches a centre can be tied to (those with a server id): [{value, label}].
    Q_PROPERTY(QVariantList branchOptions READ branchOptions NOTIFY changed)
    // Not set, then Saturday (0) to Friday (6): [{value, label}], not set as -1.
    Q_PROPERTY(QVariantList meetingDayOptions READ meetingDayOptions NOTIFY changed)
    // The messages under the open form's fields after a save was tried.
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY changed)
public:
    explicit SamityReferenceController(QObject* parent = nullptr);
    ~SamityReferenceController() override;

    QString section() const;
    void setSection(const QString& s);
    QVariantList rows() const;
    bool loading() const;
    QString loadError() const;
    QString addPermission() const;
    QVariantList branchOptions() const;
    QVariantList meetingDayOptions() const;
    QVariantMap fieldErrors() const;

    // Before the selected section's form opens: clears the last messages; for the
    // centre form, refuses with "branch first" while no branch has a server id.
    Q_INVOKABLE bool beginCreate();
    // Runs the selected section's list again after a load error.
    Q_INVOKABLE void retry();

    // The forms' values as texts (and the chosen codes); `saved` closes the form.
    Q_INVOKABLE void createBranch(const QVariantMap& values);
    Q_INVOKABLE void createCenter(const QVariantMap& values);
    Q_INVOKABLE void createSavingsScheme(const QVariantMap& values);
    Q_INVOKABLE void createLoanScheme(const QVariantMap& values);
    QCoro::Task<bool> createBranchAsync(QVariantMap values);
    QCoro::Task<bool> createCenterAsync(QVariantMap values);
    QCoro::Task<bool> createSavingsSchemeAsync(QVariantMap values);
    QCoro::Task<bool> createLoanSchemeAsync(QVariantMap values);

signals:
    void changed();

private:
    void rebuild();
    bool refuseInvalid();
    // The end every reference form's write shares: its failure in the samity words, or
    // the sync asked, "saved" shown and the form closed.
    WriteEnd savedEnd();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
