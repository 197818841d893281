#pragma once

#include "core/database/picked_row.h"
#include "core/ui/stream_list_controller.h"
#include "features/accounting/domain/account_label.h"
#include "features/accounting/providers/account_entry_form.h"
#include "features/accounting/providers/expense_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace brovan {

// The expense list: every expense of this device with today's and this month's totals,
// the detail of one and its delete. Recording, scanning and deleting need
// "accounting.expense.manage"; viewing needs only the menu's keys.
// Its rows (row(int)): id, category (the name, or "auto.expense" when it has none),
// dateText, payee ("—" when the row has none, empty when it was saved empty), payment
// ("—" when empty), amountText, synced.
class ExpenseListController : public StreamRowsController<Expense> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString todayText READ todayText NOTIFY rowsChanged)
    Q_PROPERTY(QString monthText READ monthText NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit ExpenseListController(QObject* parent = nullptr);
    QString todayText() const;
    QString monthText() const;
    bool canManage() const;

    // The detail dialog opens on an expense: its id with the file it was listed from, and
    // the detail as the list holds it now.
    Q_INVOKABLE QVariantMap openDetail(qint64 id);
    // The detail of the row the dialog opened on (`openDetail`) as the list holds it now,
    // or `opened` while the list holds none: title, amountText, dateText, payee, paidFrom,
    // note, remoteId. Once that file is put away (a switch, a reset) the id names another
    // company's expense, or none: `opened` is shown, without its server id, so the
    // attachments of neither company's record are offered.
    Q_INVOKABLE QVariantMap detail(qint64 id, const QVariantMap& opened) const;
    // The confirmation's text: category name — amount.
    Q_INVOKABLE QString confirmText(qint64 id) const;
    Q_INVOKABLE QVariantMap newExpenseScreen() const;
    Q_INVOKABLE QVariantMap scanReceiptScreen() const;
    // Deletes the expense the dialog opened on (pickForDelete), while that file is still open.
    Q_INVOKABLE void deleteExpense(qint64 id);
    QCoro::Task<bool> deleteExpenseAsync(qint64 id);

    // The day in the shared form (Fmt::date), local time; empty for none.
    static QString dateText(const QDateTime& at);

private:
    PickedRow m_detailPick;
};

// The new-expense form: the expense and payment account (only accounts the server
// knows), amount, date (the moment the form opened until a day is picked), payee and
// note. One press records one expense; a failure keeps everything entered.
class ExpenseFormController : public AccountEntryFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categories NOTIFY accountsChanged)
    Q_PROPERTY(QVariantList paymentAccounts READ paymentAccounts NOTIFY accountsChanged)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY accountsChanged)
    Q_PROPERTY(bool paymentAccountsLoading READ paymentAccountsLoading NOTIFY accountsChanged)
    Q_PROPERTY(QString categoriesError READ categoriesError NOTIFY accountsChanged)
    Q_PROPERTY(QString paymentAccountsError READ paymentAccountsError NOTIFY accountsChanged)
    Q_PROPERTY(qint64 categoryId READ categoryId WRITE setCategoryId NOTIFY choiceChanged)
    Q_PROPERTY(qint64 paymentAccountId READ paymentAccountId WRITE setPaymentAccountId NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime expenseDate READ expenseDate WRITE setExpenseDate NOTIFY choiceChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY choiceChanged)
    Q_PROPERTY(QString payee MEMBER m_payee NOTIFY inputChanged)
    Q_PROPERTY(QString note MEMBER m_note NOTIFY inputChanged)
public:
    explicit ExpenseFormController(QObject* parent = nullptr);

    // {id, name} of each account.
    QVariantList categories() const { return accountChoices(m_categories->value()); }
    QVariantList paymentAccounts() const { return accountChoices(m_payments->value()); }
    bool categoriesLoading() const { return pickerLoading(m_categories); }
    bool paymentAccountsLoading() const { return pickerLoading(m_payments); }
    QString categoriesError() const { return accountListError(m_categories); }
    QString paymentAccountsError() const { return accountListError(m_payments); }
    qint64 categoryId() const { return m_categoryId; }
    qint64 paymentAccountId() const { return m_paymentId; }
    void setCategoryId(qint64 id);
    void setPaymentAccountId(qint64 id);
    QDateTime expenseDate() const { return dayOnPage(); }
    void setExpenseDate(const QDateTime& day) { pickDay(day); }
    QString dateText() const { return ExpenseListController::dateText(m_date); }

    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

protected:
    void dropChoices() override;
    // The receipt scanner's form is this one with a reader in front of it.
    // The picker's read failure, worded for the form; empty while it reads well.
    static QString accountListError(LiveQuery<std::vector<Account>>* live);
    static std::optional<Account> findAccount(LiveQuery<std::vector<Account>>* live, qint64 id);
    LiveQuery<std::vector<Account>>* m_categories = nullptr;
    LiveQuery<std::vector<Account>>* m_payments = nullptr;
    qint64 m_categoryId = 0;
    qint64 m_paymentId = 0;
    QString m_payee;
    QString m_note;
};

} // namespace brovan
