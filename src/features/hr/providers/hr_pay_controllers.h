#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>
#include <optional>

namespace brovan {

class LiveQueryBase;
class RemoteValue;

// The texts and rules the pay screens share.
class HrPayText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Payroll period statuses; any other code is shown as it is.
    Q_INVOKABLE static QString periodStatusLabel(const QString& status);
    // The tone of a period status: "muted", "warning", "success", "primary", "destructive".
    Q_INVOKABLE static QString periodStatusTone(const QString& status);
    // The payslip's own wording of a period status.
    Q_INVOKABLE static QString payslipStatusLabel(const QString& status);
    // "ui_hr.labels.month_N" (the payroll screen's) and "auto.month_…" (the payslip's);
    // a number outside 1-12 is written as it is (the payroll names give "" for 0).
    Q_INVOKABLE static QString monthName(int month);
    Q_INVOKABLE static QString payslipMonthName(int month);
    Q_INVOKABLE static QString paymentMethodLabel(const QString& code);
    Q_INVOKABLE static QString advanceStatusLabel(const QString& status);
    Q_INVOKABLE static QString payTypeLabel(const QString& payType);
    Q_INVOKABLE static QString payRateUnit(const QString& payType);
    Q_INVOKABLE static QString attendanceLabel(const QString& status);
    // A signed balance: "−" and the magnitude for a negative one.
    Q_INVOKABLE static QString signedMoney(double amount);
    // An amount field's opening text: the exact amount to the paisa ("250.75", "0.00").
    Q_INVOKABLE static QString amountField(double amount);
    // Whether the money write held under `key` is in doubt (its answer lost): the form
    // then says that pressing again sends that same request, whatever it holds now.
    Q_INVOKABLE static bool heldWrite(const QString& key);
    // A typed amount (the shared reader; no number counts as 0) and the reason it is none.
    Q_INVOKABLE static double typedAmount(const QString& text);
    Q_INVOKABLE static QString typedAmountError(const QString& text);
    // The payment methods each dialog offers, [{code, label}] in order.
    Q_INVOKABLE static QVariantList methods(const QString& dialog);
    // The payroll failure text: the server's "message" when there is one (on a page in
    // another language than the server's English, as the detail of a text of ours), the offline
    // text when the server could not be reached, the plain failure otherwise.
    static QString payrollErrorText(std::exception_ptr error);
    // The failure of a month's run: a month that has its payroll already is said so.
    static QString generateErrorText(std::exception_ptr error, int year, int month);
};

// The payroll screen: the period list, the selected period with its detail, and the
// payroll writes. Writes need "hr.payroll.run" (checked here and in the view); generate,
// bonus, pay and reverse keep their dialog open and busy until the server answered.
class PayrollController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList periods READ periods NOTIFY changed)
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(QString detailState READ detailState NOTIFY changed)
    Q_PROPERTY(QString detailError READ detailError NOTIFY changed)
    Q_PROPERTY(QVariantList items READ items NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
    Q_PROPERTY(bool canCorrect READ canCorrect NOTIFY changed)
public:
    explicit PayrollController(QObject* parent = nullptr);
    ~PayrollController() override;

    QVariantList periods() const;
    QString listState() const;
    QString listError() const;
    QString selectedId() const { return m_selectedId; }
    QVariantMap selected() const;
    QVariantList actions() const;
    QString detailState() const;
    QString detailError() const;
    QVariantList items() const;
    bool canRun() const;
    bool canCorrect() const;

    // The buttons a period of this status offers, left to right ("approve", "pay",
    // "reverse", "delete"); none without the right to run payroll.
    static QStringList actionsFor(const QString& status, bool canRun);

    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE QVariantList yearChoices() const;
    Q_INVOKABLE bool inDoubt(const QString& action, const QString& periodId) const;
    // "pay" or "reverse" when that write of the period is in doubt (its answer lost):
    // until it is settled it is the only action the period offers.
    static QString heldAction(const QString& periodId);
    // Each acts on the period id it is given (captured when its pane was built).
    Q_INVOKABLE void generate(int year, int month);
    Q_INVOKABLE void bonus(const QString& percent, const QString& minMonths, const QString& notes,
        const QDateTime& openedAt);
    Q_INVOKABLE void approve(const QString& periodId);
    Q_INVOKABLE void pay(const QString& periodId, const QString& method);
    Q_INVOKABLE void reverse(const QString& periodId, const QString& reason);
    Q_INVOKABLE void deletePeriod(const QString& periodId);
    Q_INVOKABLE void updateItem(const QString& periodId, const QString& itemId, const QString& allowances,
        const QString& deductions, const QString& providentFund);

    QCoro::Task<bool> generateAsync(int year, int month);
    QCoro::Task<bool> bonusAsync(QString percent, QString minMonths, QString notes, QDateTime openedAt);
    QCoro::Task<bool> runAsync(QString action, QString periodId, QString arg);
    QCoro::Task<bool> updateItemAsync(QString periodId, QString itemId, QString a, QString d, QString pf);

signals:
    void changed();
    // A dialog's write succeeded: it closes ("generate", "bonus", "pay", "reverse", "item").
    void dialogDone(const QString& dialog);

private:
    void watchDetail();
    void applySelectionRule();
    RemoteValue* m_list = nullptr;
    QPointer<QObject> m_detailWatch;
    RemoteValue* m_detail = nullptr;
    QString m_selectedId;
};

// One employee's payslip of one period, fetched anew on every opening.
class PayslipController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString periodId READ periodId WRITE setPeriodId NOTIFY changed)
    Q_PROPERTY(QString employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap payslip READ payslip NOTIFY changed)
public:
    explicit PayslipController(QObject* parent = nullptr);
    ~PayslipController() override;
    QString periodId() const { return m_periodId; }
    QString employeeId() const { return m_employeeId; }
    void setPeriodId(const QString& id);
    void setEmployeeId(const QString& id);
    QString state() const { return m_state; }
    QString loadError() const { return m_error; }
    QVariantMap payslip() const;
    Q_INVOKABLE void retry();
    QCoro::Task<> loadAsync();

signals:
    void changed();

private:
    void schedule();
    QString m_periodId, m_employeeId, m_state = QStringLiteral("loading"), m_error;
    QVariantMap m_payslip;
    int m_run = 0;
    bool m_scheduled = false;
};

// Wage balances of the ledger workers, one worker's ledger, accrual and payout.
class WageBalanceController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantList workers READ workers NOTIFY changed)
    Q_PROPERTY(bool anyWorkers READ anyWorkers NOTIFY changed)
    Q_PROPERTY(double totalOwed READ totalOwed NOTIFY changed)
    Q_PROPERTY(double totalAdvance READ totalAdvance NOTIFY changed)
    Q_PROPERTY(bool localFigures READ localFigures NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(bool resolving READ resolving NOTIFY ledgerChanged)
    Q_PROPERTY(QVariantList ledger READ ledger NOTIFY ledgerChanged)
    Q_PROPERTY(double ledgerBalance READ ledgerBalance NOTIFY ledgerChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
public:
    explicit WageBalanceController(QObject* parent = nullptr);
    ~WageBalanceController() override;

    QString state() const;
    QString loadError() const;
    QVariantList workers() const; // filtered by the search
    // The search folds each name and number once per delivery (foldWorkers); each
    // keystroke then only scans the folded texts.
    static QStringList foldWorkers(const QVariantList& all);
    static QVariantList filterWorkers(const QVariantList& all, const QStringList& folded, const QString& search);
    bool anyWorkers() const { return !m_all.isEmpty(); }
    double totalOwed() const;
    double totalAdvance() const;
    bool localFigures() const;
    QString search() const { return m_search; }
    void setSearch(const QString& s);
    QString selectedId() const { return m_selectedId; }
    QVariantMap selected() const;
    bool resolving() const { return !m_localId.has_value(); }
    QVariantList ledger() const { return m_ledger; }
    double ledgerBalance() const { return m_ledgerBalance; }
    bool canPay() const;
    qint64 localEmployeeId() const { return m_localId.value_or(-1); }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void select(const QString& employeeServerId);
    // The payout preview of a typed amount: {againstEarnings, asAdvance, balanceAfter}.
    Q_INVOKABLE QVariantMap preview(const QString& amountText, double balance) const;
    Q_INVOKABLE void accrue(const QDateTime& from, const QDateTime& to);
    Q_INVOKABLE void withdraw(const QString& employeeServerId, const QString& amountText, const QString& method,
        const QString& notes);
    Q_INVOKABLE bool payoutInDoubt(const QString& employeeServerId) const;
    // The payout held in doubt for the worker ({amount, paymentMethod, notes}, what Pay
    // sends again), or an empty map: while it is held the dialog shows it, read-only.
    Q_INVOKABLE QVariantMap heldPayout(const QString& employeeServerId) const;
    QCoro::Task<bool> accrueAsync(QDateTime from, QDateTime to);
    QCoro::Task<bool> withdrawAsync(QString employeeServerId, QString amountText, QString method, QString notes);
    QCoro::Task<> loadWorkerAsync(QString employeeServerId);

signals:
    void changed();
    void ledgerChanged();
    void dialogDone(const QString& dialog);

private:
    void rebuildFromValue();
    void watchLedgerOf(qint64 localId);
    RemoteValue* m_value = nullptr;
    QVariantList m_all;
    QStringList m_folded; // lower-cased "name\nnumber" of each worker, once per delivery
    QString m_search;
    QString m_selectedId;
    QString m_inFlight;
    std::optional<qint64> m_localId;
    LiveQueryBase* m_ledgerQuery = nullptr;
    QVariantList m_ledger;
    double m_ledgerBalance = 0;
};

// TDS and PF: the balances (live, cached or none) and the deposit history.
class StatutoryController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap balances READ balances NOTIFY changed)
    Q_PROPERTY(bool balancesKnown READ balancesKnown NOTIFY changed)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(QVariantList history READ history NOTIFY historyChanged)
    Q_PROPERTY(bool historyReady READ historyReady NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
public:
    explicit StatutoryController(QObject* parent = nullptr);
    ~StatutoryController() override;
    QVariantMap balances() const;
    bool balancesKnown() const;
    QString sourceNote() const;
    QVariantList history() const;
    bool historyReady() const;
    QString historyError() const;
    bool canRecord() const;

    Q_INVOKABLE QString typeLabel(const QString& type) const;
    Q_INVOKABLE double dueFor(const QString& type) const;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void deposit(const QString& type, const QString& amountText, const QDateTime& date,
        const QString& challan, const QString& period, const QString& method, const QString& notes);
    QCoro::Task<bool> depositAsync(QString type, QString amountText, QDateTime date, QString challan, QString period,
        QString method, QString notes);

signals:
    void changed();
    void historyChanged();
    void dialogDone(const QString& dialog);

private:
    RemoteValue* m_value = nullptr;
    LiveQueryBase* m_history = nullptr;
};

// Salary advances by status tab, the selected one, the issue sheet and the cancel.
class AdvanceListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString listError READ listError NOTIFY changed)
    Q_PROPERTY(double outstanding READ outstanding NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
public:
    explicit AdvanceListController(QObject* parent = nullptr);
    ~AdvanceListController() override;
    QString status() const { return m_status; }
    void setStatus(const QString& s);
    QVariantList rows() const;
    bool ready() const;
    QString listError() const;
    double outstanding() const;
    QVariantMap selected() const;
    bool canRun() const;

    Q_INVOKABLE void select(const QString& remoteId);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void cancel(const QString& remoteId);
    // `employee` is the employee map of the HR employee picker; it is issued to by its
    // server id ("remoteId"), and one without it cannot be.
    Q_INVOKABLE bool canSave(const QVariantMap& employee, const QString& amountText) const;
    Q_INVOKABLE void issue(const QVariantMap& employee, const QString& amountText, const QDateTime& date,
        const QString& instalmentText, const QString& method, const QString& notes);
    QCoro::Task<bool> cancelAsync(QString remoteId);
    QCoro::Task<bool> issueAsync(QVariantMap employee, QString amountText, QDateTime date, QString instalmentText,
        QString method, QString notes);
    QCoro::Task<> refreshAsync(QString status);

signals:
    void changed();
    void dialogDone(const QString& dialog);

private:
    void watch();
    QString m_status = QStringLiteral("active");
    QString m_selected;
    LiveQueryBase* m_query = nullptr;
    LiveQueryBase* m_employees = nullptr; // every local employee, to name each advance's
};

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
    Q_INVOKABLE QDate pickerStart() const;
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
    QPointer<QObject> m_watch;
    RemoteValue* m_value = nullptr;
};

// HR reports: the chosen report and its choice (period, month, year), its value and
// the document its print, PDF and CSV actions take.
class HrReportsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int report READ report WRITE setReport NOTIFY changed)
    Q_PROPERTY(QVariantList titles READ titles NOTIFY changed)
    Q_PROPERTY(QString periodId READ periodId WRITE setPeriodId NOTIFY changed)
    Q_PROPERTY(QVariantList periods READ periods NOTIFY changed)
    Q_PROPERTY(QDate month READ month WRITE setMonth NOTIFY changed)
    Q_PROPERTY(int year READ year WRITE setYear NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap value READ value NOTIFY changed)
    Q_PROPERTY(QVariant exportSpec READ exportSpec NOTIFY changed)
    // The on-screen report: the summary card first, then one card per row, in the
    // server's order ({kind: totals | stats | working | section | row | badges | month | gap}).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QString periodsState READ periodsState NOTIFY changed)
    Q_PROPERTY(QString periodsError READ periodsError NOTIFY changed)
public:
    explicit HrReportsController(QObject* parent = nullptr);
    ~HrReportsController() override;
    int report() const { return m_report; }
    void setReport(int r);
    // Translated on every read, so a change of language renames them.
    QVariantList titles() const;
    QString periodId() const { return m_periodId; }
    void setPeriodId(const QString& id);
    QVariantList periods() const;
    QDate month() const { return m_month; }
    void setMonth(const QDate& m);
    int year() const { return m_year; }
    void setYear(int y);
    QString state() const;
    QString loadError() const;
    QVariantMap value() const;
    QVariant exportSpec() const;
    QVariantList cards() const;
    static QVariantList cardsOf(int report, const QVariantMap& value);
    // The period picker's own state: loading, error, empty or ready.
    QString periodsState() const;
    QString periodsError() const;

    Q_INVOKABLE void retry();
    // The shown report as a document ({title, subtitle, columns, rows, summary}).
    Q_INVOKABLE QVariantMap document() const;
    static QVariantMap documentOf(int report, const QVariantMap& value, const QString& subtitle);

signals:
    void changed();

private:
    void watchReport();
    int m_report = 0;
    QString m_periodId;
    QDate m_month;
    int m_year;
    RemoteValue* m_periods = nullptr;
    QPointer<QObject> m_watch;
    RemoteValue* m_value = nullptr;
};

} // namespace brovan
