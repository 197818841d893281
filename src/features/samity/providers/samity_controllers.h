#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>

namespace brovan {

class LiveQueryBase;
struct SamityMemberFormState;
struct SamitySavingsViewState;
namespace samity {
class MemberSearchIndex;
}

namespace samity_controllers {
// The text a samity form shows for a failed write: a keyed failure's own message,
// else "could not save" with the failure's words.
QString samityFailureText(std::exception_ptr e);
// How a samity form's local write ends when its page closes with it: busy stays on (one
// write per press), the sync is asked while the page is still there and before the
// notice `success`, then `saved(true)`; a failure is worded by samityFailureText.
WriteEnd closingWriteEnd(FormController* form, QString success);
} // namespace samity_controllers

// The amount box of the samity forms: empty (when optional) or a number through the
// shared parser (Bengali digits too), not negative, above 0 unless optional, at most
// `max` when given. Gives the message, or the empty text when the value is fine.
QString samityAmountError(const QString& text, const QString& label, bool optional, std::optional<double> max = std::nullopt,
    const QString& maxMessage = {});

// Enrolling a member or editing one. The branch and centre lists follow the local
// tables; a change of branch clears the centre, and the save carries the cleared centre.
class SamityMemberFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY changed)
    Q_PROPERTY(QVariantMap member READ member NOTIFY changed)
    Q_PROPERTY(QVariantList branchOptions READ branchOptions NOTIFY changed)
    Q_PROPERTY(QVariantList centerOptions READ centerOptions NOTIFY changed)
    Q_PROPERTY(QString branchId READ branchId NOTIFY changed)
    Q_PROPERTY(QString centerId READ centerId NOTIFY changed)
    Q_PROPERTY(QString codeLine READ codeLine NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString shareError READ shareError NOTIFY changed)
public:
    explicit SamityMemberFormController(QObject* parent = nullptr);
    ~SamityMemberFormController() override;

    bool isEdit() const;
    QVariantMap member() const;
    QVariantList branchOptions() const;
    QVariantList centerOptions() const;
    QString branchId() const;
    QString centerId() const;
    QString codeLine() const;
    QString nameError() const;
    QString shareError() const;

    // Loads the member to edit (0: a new enrolment).
    Q_INVOKABLE void load(qint64 memberId);
    // An empty id is "not selected".
    Q_INVOKABLE void setBranch(const QString& id);
    Q_INVOKABLE void setCenter(const QString& id);
    // The values of the form; `joinDate` is used for a new member only.
    Q_INVOKABLE void save(const QVariantMap& values);
    QCoro::Task<bool> saveAsync(QVariantMap values);

signals:
    void changed();

private:
    std::unique_ptr<SamityMemberFormState> m;
};

// The state behind the shared refresh button of the samity screens: which refresh it
// runs ("all", "member", "ledger" or "loan", the last three with the record's server
// id), the text for a refresh that changed nothing, and busy while one runs. Its
// outcome comes as one notice for the screen's snack bar.
class SamityRefreshRunner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString action MEMBER m_action NOTIFY changed)
    Q_PROPERTY(QString remoteId MEMBER m_remoteId NOTIFY changed)
    Q_PROPERTY(QString emptyMessage MEMBER m_emptyMessage NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    explicit SamityRefreshRunner(QObject* parent = nullptr) : QObject(parent) { }
    bool busy() const { return m_busy; }
    Q_INVOKABLE void run();

signals:
    void changed();
    void notice(const QString& text);

private:
    QString m_action = QStringLiteral("all");
    QString m_remoteId;
    QString m_emptyMessage;
    bool m_busy = false;
};

// The member picker's list: every member, searched in memory.
class SamityMemberPickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool canEnrol READ canEnrol NOTIFY changed)
public:
    explicit SamityMemberPickerController(QObject* parent = nullptr);
    ~SamityMemberPickerController() override;
    QVariantList rows() const;
    bool loading() const;
    QString loadError() const;
    int total() const;
    QString search() const { return m_search; }
    void setSearch(const QString& s);
    bool canEnrol() const;
    Q_INVOKABLE void retry();

signals:
    void changed();

private:
    void rebuild();
    LiveQueryBase* m_members = nullptr;
    LiveQueryBase* m_centers = nullptr;
    QString m_search;
    QVariantList m_rows;
    // Folded once per delivered member list; a keystroke only searches it.
    std::unique_ptr<samity::MemberSearchIndex> m_index;
};

// The savings screens: the account list, opening an account, a deposit or withdrawal,
// and one account's ledger. `accountId` picks the account of the last three.
class SamitySavingsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 accountId READ accountId WRITE setAccountId NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
    Q_PROPERTY(QString totalActive READ totalActive NOTIFY changed)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY changed)
    Q_PROPERTY(int allCount READ allCount NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap account READ account NOTIFY changed)
    Q_PROPERTY(bool accountLoaded READ accountLoaded NOTIFY changed)
    Q_PROPERTY(QVariantList ledger READ ledger NOTIFY changed)
    Q_PROPERTY(bool ledgerLoading READ ledgerLoading NOTIFY changed)
    Q_PROPERTY(QVariantList schemes READ schemes NOTIFY changed)
    Q_PROPERTY(QVariantMap chosenMember READ chosenMember NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool canTransact READ canTransact NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
public:
    explicit SamitySavingsController(QObject* parent = nullptr);
    ~SamitySavingsController() override;

    qint64 accountId() const;
    void setAccountId(qint64 id);
    QString search() const;
    void setSearch(const QString& s);
    QVariantList accounts() const;
    QString totalActive() const;
    int shownCount() const;
    int allCount() const;
    bool loading() const;
    QString loadError() const;
    QVariantMap account() const;
    bool accountLoaded() const;
    QVariantList ledger() const;
    bool ledgerLoading() const;
    QVariantList schemes() const;
    QVariantMap chosenMember() const;
    QString amountError() const;
    bool canManage() const;
    bool canTransact() const;
    bool refreshing() const;

    Q_INVOKABLE void chooseMember(qint64 memberId);
    Q_INVOKABLE void retry();
    // Opens an account: member and scheme chosen, the deposit empty or a number not below 0.
    Q_INVOKABLE void openAccount(const QString& schemeId, const QDateTime& openedDate, const QString& deposit);
    // Records a deposit or withdrawal on the account; a withdrawal at most the balance.
    Q_INVOKABLE void record(const QString& type, const QString& amount, const QDateTime& date, const QString& notes);
    // Fetches the account's full ledger from the server.
    Q_INVOKABLE void refreshLedger();
    QCoro::Task<bool> openAccountAsync(QString schemeId, QDateTime openedDate, QString deposit);
    QCoro::Task<bool> recordAsync(QString type, QString amount, QDateTime date, QString notes);

signals:
    void changed();

private:
    void rebuild();
    void watchAccount();
    std::unique_ptr<SamitySavingsViewState> m;
};

} // namespace brovan
