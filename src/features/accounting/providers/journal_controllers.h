#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/accounting/data/finance_online_repository.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The journal screen: the server's first page of entries (fetched anew whenever the
// screen opens), the selected entry's detail, and its void. Writes need
// "accounting.journal.post": without it the screen only reads.
class JournalController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY changed)
    Q_PROPERTY(bool canPost READ canPost NOTIFY accessChanged)
public:
    explicit JournalController(QObject* parent = nullptr);

    bool loading() const;
    QString loadError() const;
    bool empty() const;
    // {id, number, description, status, voided, draft, selected} in the server's order.
    QVariantList rows() const;
    QString selectedId() const { return m_selectedId; }
    bool creating() const { return m_creating; }
    // The selected entry: {id, number, dateText, description, autoPosted, canVoid,
    // lines: [{name, code, debitText, creditText}], totalDebitText, totalCreditText};
    // empty while none is selected.
    QVariantMap detail() const;
    bool canPost() const;
    const QList<JournalEntryModel>& entries() const { return m_entries; }

    // Selecting an entry leaves the form.
    Q_INVOKABLE void select(const QString& entryId);
    // The add button: the form, no selection.
    Q_INVOKABLE void startCreate();
    Q_INVOKABLE void clearSelection();
    // The list fetched again (after a post).
    Q_INVOKABLE void refresh();
    // Voids the entry of that id (the one the dialog was opened for). A generated entry
    // is refused by the client before any request.
    Q_INVOKABLE void voidEntry(const QString& entryId) { voidEntryNow(entryId); }
    QCoro::Task<bool> voidEntryNow(QString entryId);

    static bool voidable(const JournalEntryModel& e) { return e.status == u"posted" && !e.referenceType; }

signals:
    void changed();
    void accessChanged();

private:
    void rebuild();
    const JournalEntryModel* find(const QString& id) const;

    QPointer<RemoteValue> m_value;
    QList<JournalEntryModel> m_entries;
    QString m_selectedId;
    bool m_creating = false;
};

class JournalFormController;

// The entry form's lines as a list whose rows change in place: choosing an account or
// typing an amount changes that row's roles only, so a line's delegate (and the drop-down
// whose choice is being handled) lives on; adding and removing a line insert and remove
// one row. Roles: accountId, code, name, debitText, creditText.
class JournalLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { AccountIdRole = Qt::UserRole + 1, CodeRole, NameRole, DebitTextRole, CreditTextRole };

    explicit JournalLinesModel(JournalFormController* form);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class JournalFormController;
    void rowChanged(int row, const QList<int>& roles);
    void allChanged(const QList<int>& roles);

    JournalFormController* m_form;
};

// The new manual entry: narration, date, lines of an account with a debit or a credit,
// posted on the server in one action (create, then post). A post that failed after the
// create keeps the created draft's id, so pressing Post again posts that draft instead
// of creating a second one; a create whose answer was lost is sent again as it went
// (same request id and body). While either is pending the lines are locked. A post the
// server refuses for good (a 4xx, the draft not posted) opens the form again with its
// lines for correction, and says that the refused draft stays unposted on the server.
class JournalFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString narration READ narration WRITE setNarration NOTIFY formChanged)
    // The day as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime entryDate READ entryDateValue WRITE setEntryDateValue NOTIFY formChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    Q_PROPERTY(QAbstractItemModel* lineModel READ lineModel CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(QVariantList accountOptions READ accountOptions NOTIFY accountsChanged)
    Q_PROPERTY(bool accountsLoading READ accountsLoading NOTIFY accountsChanged)
    Q_PROPERTY(QString accountsError READ accountsError NOTIFY accountsChanged)
    Q_PROPERTY(QString totalDebitText READ totalDebitText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalCreditText READ totalCreditText NOTIFY totalsChanged)
    Q_PROPERTY(bool showBalance READ showBalance NOTIFY totalsChanged)
    Q_PROPERTY(bool balanced READ balanced NOTIFY totalsChanged)
    Q_PROPERTY(QString differenceText READ differenceText NOTIFY totalsChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockChanged)
    Q_PROPERTY(QString lockNote READ lockNote NOTIFY lockChanged)
    Q_PROPERTY(bool canPost READ canPost NOTIFY accessChanged)
public:
    struct Line {
        QString accountId, code, name;
        QString debitText, creditText;
        double debit = 0;
        double credit = 0;
    };

    explicit JournalFormController(QObject* parent = nullptr);

    static QString writeKey();

    QString narration() const { return m_narration; }
    void setNarration(const QString& text);
    QDate entryDate() const { return m_date; }
    void setEntryDate(const QDate& date);
    QDateTime entryDateValue() const;
    void setEntryDateValue(const QDateTime& date);
    QString dateText() const;
    QAbstractItemModel* lineModel() const { return m_lineModel; }
    int lineCount() const { return int(m_lines.size()); }
    const QList<Line>& formLines() const { return m_lines; }
    QVariantList accountOptions() const;
    bool accountsLoading() const;
    QString accountsError() const;
    double totalDebit() const;
    double totalCredit() const;
    QString totalDebitText() const;
    QString totalCreditText() const;
    bool showBalance() const { return totalDebit() > 0; }
    bool balanced() const { return isBalanced(totalDebit(), totalCredit()); }
    QString differenceText() const;
    bool locked() const;
    QString lockNote() const;
    bool canPost() const;
    QString draftId() const { return m_draftId; }

    // Equal to the paisa, and more than nothing.
    static bool isBalanced(double debit, double credit);

    Q_INVOKABLE void addLine();
    // Only while there are 3 lines or more: the form keeps 2.
    Q_INVOKABLE void removeLine(int index);
    Q_INVOKABLE void setAccount(int index, const QString& accountId);
    // Typing into a line's debit (or credit): the amount at once, to the paisa; an amount
    // above 0 empties the other side of the line (`otherSideCleared`).
    Q_INVOKABLE void setDebit(int index, const QString& text);
    Q_INVOKABLE void setCredit(int index, const QString& text);
    Q_INVOKABLE void post() { postNow(); }
    QCoro::Task<bool> postNow();

signals:
    void formChanged();
    void linesChanged(); // lines added or removed, or all of them replaced
    void accountsChanged();
    void totalsChanged();
    void lockChanged();
    void accessChanged();
    void otherSideCleared(int index, bool debitSide);
    // A post went through: the journal's list is fetched again.
    void posted();

private:
    friend class JournalLinesModel;
    void setAmount(int index, const QString& text, bool debitSide);
    void replaceLines(QList<Line> lines);
    void watchAccounts();
    void reset();
    void takeHeld();
    QList<JournalLineModel> linesToSend() const;

    QString m_narration;
    QDate m_date;
    QList<Line> m_lines;
    JournalLinesModel* m_lineModel;
    QPointer<RemoteValue> m_accounts;
    // The draft the last create made on the server, posted by the next press.
    QString m_draftId;
};

} // namespace brovan
