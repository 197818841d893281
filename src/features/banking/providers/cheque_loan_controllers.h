#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"
#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "core/ui/live_list_controller.h"
#include "core/utils/business_day.h"
#include "features/accounting/providers/account_entry_form.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace brovan {

// The cheque register with what is still to come in and go out. A state change and a
// deletion act on the cheque's id and need "banking.transaction.create" (checked here
// and in the view); a failure is shown.
class ChequeListController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double receivable READ receivable NOTIFY rowsChanged)
    Q_PROPERTY(double payable READ payable NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit ChequeListController(QObject* parent = nullptr);
    double receivable() const;
    double payable() const;
    bool canManage() const;
    // The cheque as its row shows it: id, number, bank, maturity ("dd-MM-yyyy"), received,
    // amount, status, statusText (the four states in the interface's language, any other
    // as stored in capitals), pending.
    Q_INVOKABLE QVariantMap chequeById(qint64 id) const;
    // The actions sheet opens on a cheque: its id with the file it was listed from.
    Q_INVOKABLE void pickCheque(qint64 id) { m_pick.pick(id); }
    // Each acts on the cheque the sheet opened on, while that file is still open.
    Q_INVOKABLE void setStatus(qint64 id, const QString& status);
    Q_INVOKABLE void remove(qint64 id);
    QCoro::Task<bool> setStatusAsync(qint64 id, QString status);
    QCoro::Task<bool> removeAsync(qint64 id);

private:
    LiveQuery<std::vector<Cheque>>* m_live = nullptr;
    PickedRow m_pick;
};

// The new-cheque form. Checks, in order: number and bank, then an amount above zero
// (the shared parser); one save at a time.
class ChequeFormController : public AmountFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString type MEMBER m_type NOTIFY inputChanged)
    Q_PROPERTY(QString number MEMBER m_number NOTIFY inputChanged)
    Q_PROPERTY(QString bankName MEMBER m_bankName NOTIFY inputChanged)
    Q_PROPERTY(QString branch MEMBER m_branch NOTIFY inputChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY inputChanged)
    // The party's local id; another company's file (a switch, a reset) lets it go.
    Q_PROPERTY(qint64 contactId MEMBER m_contactId NOTIFY contactChanged)
    // The days the calendars mark, each the shop's day as a picked one: until a day is
    // picked the form holds the moment it opened (and 30 days on), whose date on the
    // machine may be the shop's yesterday or tomorrow while the field shows the shop's day.
    Q_PROPERTY(QDateTime issueDate READ issueDate WRITE setIssueDate NOTIFY inputChanged)
    Q_PROPERTY(QDateTime maturityDate READ maturityDate WRITE setMaturityDate NOTIFY inputChanged)
public:
    explicit ChequeFormController(QObject* parent = nullptr);
    QDateTime issueDate() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_issueDate)); }
    void setIssueDate(const QDateTime& day);
    QDateTime maturityDate() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_maturityDate)); }
    void setMaturityDate(const QDateTime& day);
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();
    // Day/month/year without leading zeros, in the interface's digits.
    Q_INVOKABLE QString dayText(const QDateTime& value) const;

signals:
    void contactChanged();

private:
    QString m_type = QStringLiteral("received");
    QString m_number, m_bankName, m_branch, m_notes;
    qint64 m_contactId = 0; // 0: no party
    QDateTime m_issueDate;
    QDateTime m_maturityDate;
};

// The loans taken, with the total still owed by the active ones. Deleting asks first
// (the view) and acts on the loan's id; a failure is shown.
// Its rows (row(int)): id, lender, typeLabel, rateText ("9.0%"), tenure, outstanding,
// principal, active.
class LoanListController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double outstanding READ outstanding NOTIFY rowsChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit LoanListController(QObject* parent = nullptr);
    double outstanding() const;
    int activeCount() const;
    bool canManage() const;
    // Deletes the loan the dialog opened on (pickForDelete), while that file is still open.
    Q_INVOKABLE void remove(qint64 id);
    QCoro::Task<bool> removeAsync(qint64 id);
    // {value, label} of the five loan types, in order.
    Q_INVOKABLE QVariantList loanTypes() const { return allLoanTypes(); }
    static QVariantList allLoanTypes();
    static QString typeLabel(const QString& code);

private:
    LiveQuery<std::vector<Loan>>* m_live = nullptr;
};

// The new-loan form. Checks, in order: the lender, a principal above zero, a whole
// tenure above zero; the interest rate may be empty (0) or negative.
class LoanFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lender MEMBER m_lender NOTIFY inputChanged)
    Q_PROPERTY(QString loanType MEMBER m_loanType NOTIFY inputChanged)
    Q_PROPERTY(QString principal MEMBER m_principal NOTIFY inputChanged)
    Q_PROPERTY(QString interestRate MEMBER m_rate NOTIFY inputChanged)
    Q_PROPERTY(QString tenure MEMBER m_tenure NOTIFY inputChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY inputChanged)
    // The shop's day of the start as a picked day (see the cheque form's dates).
    Q_PROPERTY(QDateTime startDate READ startDate WRITE setStartDate NOTIFY inputChanged)
public:
    explicit LoanFormController(QObject* parent = nullptr);
    QDateTime startDate() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_start)); }
    void setStartDate(const QDateTime& day);
    // {value, label} of the five loan types, in order.
    Q_INVOKABLE QVariantList loanTypes() const;
    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

signals:
    void inputChanged();

private:
    QString m_lender;
    QString m_loanType = QStringLiteral("bank");
    QString m_principal, m_rate;
    QString m_tenure = QStringLiteral("12");
    QString m_notes;
    QDateTime m_start;
};

} // namespace brovan
