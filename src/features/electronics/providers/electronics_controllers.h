#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brovan {

class RemoteValue;
struct EleWarrantyLookup;

// The electronics and EMI providers: each list or figure the screens watch, fetched
// when first watched and held per key and database scope. Serial lists stay per
// (query, status) until a change or a refresh; the others go with their last watcher.
namespace ElectronicsProviders {
// kinds: "serials" (key "q|status"), "products", "service" (status), "warranty" (days),
// "sales" (status), "saleDetail" (sale id), "overdue", "eleDashboard", "emiDashboard",
// "emiContracts" (status), "emiOverdue".
RemoteValue* watch(const QString& kind, const QString& key, QObject* watcher);
void invalidate(const QString& kind, const QString& key);
void invalidateAll(const QString& kind);
} // namespace ElectronicsProviders

// One watched list or figure set of a screen, as rows ready to show. `filter` picks the
// member (a status, a window of days, a sale id); for the serials `searchText` is
// applied 350 ms after the last keystroke, a scan at once.
class EleListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString appliedQuery READ appliedQuery NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool failedOnRequest READ failedOnRequest NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(bool canManageSerials READ canManageSerials NOTIFY changed)
    Q_PROPERTY(bool canManageJobs READ canManageJobs NOTIFY changed)
    Q_PROPERTY(bool canCollect READ canCollect NOTIFY changed)
    Q_PROPERTY(bool canPayEmi READ canPayEmi NOTIFY changed)
public:
    static constexpr int debounceMs = 350;
    explicit EleListController(QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString& k);
    QString filter() const { return m_filter; }
    void setFilter(const QString& f);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& t);
    QString appliedQuery() const { return m_applied; }
    bool loading() const;
    QString loadError() const;
    bool failedOnRequest() const;
    bool hasValue() const;
    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QVariantMap summary() const { return m_summary; }
    bool canManageSerials() const;
    bool canManageJobs() const;
    bool canCollect() const;
    bool canPayEmi() const;

    // A scanned code: the query at once, the pending keystroke timer cancelled.
    Q_INVOKABLE void applyScan(const QString& code);
    // The app bar's refresh: the whole family for serials and jobs, this member otherwise.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry() { refresh(); }
    // Asks the system to call the number ("tel:").
    Q_INVOKABLE void call(const QString& phone);

signals:
    void changed();

private:
    void rewatch();
    void rebuild();
    QString memberKey() const;

    QString m_kind;
    QString m_filter;
    QString m_searchText;
    QString m_applied;
    QTimer m_debounce;
    QPointer<RemoteValue> m_value;
    QVariantList m_rows;
    QVariantMap m_summary;
};

// The serial actions of the stock screen and its edit dialog: each checks the right,
// then refreshes every serial list on success.
class EleSerialActions : public FormController {
    Q_OBJECT
    QML_ELEMENT
public:
    using FormController::FormController;
    Q_INVOKABLE void edit(const QString& id, const QString& serialNumber, const QString& imei, const QString& notes)
    {
        runEdit(id, serialNumber, imei, notes);
    }
    Q_INVOKABLE void markReturned(const QString& id) { runChange(id, true); }
    Q_INVOKABLE void remove(const QString& id) { runChange(id, false); }
    Q_INVOKABLE QString imeiWarning(const QString& imei) const;
    QCoro::Task<bool> runEdit(QString id, QString serialNumber, QString imei, QString notes);
    QCoro::Task<bool> runChange(QString id, bool markReturned);
};

// The add serials screen: the product, the rows (serial number and IMEI each, a
// warning per IMEI), the bulk paste, the purchase reference and unit cost, the save.
class AddSerialsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    // The rows change only when rows come or go (so a row's fields keep their focus while
    // typed into); counts and warnings follow every keystroke.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QStringList warnings READ warnings NOTIFY textsChanged)
    Q_PROPERTY(int unitCount READ unitCount NOTIFY textsChanged)
    Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY textsChanged)
    Q_PROPERTY(QString purchaseRef MEMBER m_purchaseRef NOTIFY textsChanged)
    Q_PROPERTY(QString unitCost MEMBER m_unitCost NOTIFY textsChanged)
    Q_PROPERTY(QString unitCostError READ unitCostError NOTIFY textsChanged)
public:
    explicit AddSerialsController(QObject* parent = nullptr);

    QVariantList rows() const;
    QStringList warnings() const;
    int unitCount() const;
    QString productId() const { return m_productId; }
    void setProductId(const QString& id);
    QString unitCostError() const { return m_unitCostError; }

    Q_INVOKABLE void addRow();
    Q_INVOKABLE void removeRow(int index);
    Q_INVOKABLE void setSerial(int index, const QString& text);
    Q_INVOKABLE void setImei(int index, const QString& text);
    // A scanned code into a row's field ("serial" or "imei"); the last row gains a new
    // empty row after it.
    Q_INVOKABLE void scanned(int index, const QString& field, const QString& code);
    // Pasted text: blank rows go, one row per unit, then one empty row.
    Q_INVOKABLE int pasteBulk(const QString& text);
    // Checks and sends; with IMEI warnings it asks first (`confirmWarnings`) unless
    // `confirmed`.
    Q_INVOKABLE void save(bool confirmed = false) { runSave(confirmed); }
    QCoro::Task<bool> runSave(bool confirmed);

signals:
    void rowsChanged();
    void textsChanged();
    void confirmWarnings(int count);

private:
    struct Row {
        QString serial;
        QString imei;
    };
    QList<Row> m_rows;
    QString m_productId;
    QString m_purchaseRef;
    QString m_unitCost;
    QString m_unitCostError;
};

// A unit looked up by serial number or IMEI with its sale: the warranty desk's card
// and the new job's unit field. A find while one runs is ignored (the buttons are
// disabled then, and so is the field's submit).
class EleLookupController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool searched READ searched NOTIFY lookupChanged)
    Q_PROPERTY(bool found READ found NOTIFY lookupChanged)
    Q_PROPERTY(QVariantMap result READ result NOTIFY lookupChanged)
public:
    explicit EleLookupController(QObject* parent = nullptr);
    ~EleLookupController() override;

    bool searched() const { return m_searched; }
    bool found() const;
    QVariantMap result() const;
    const EleWarrantyLookup* lookup() const { return m_lookup.get(); }
    void setLookup(const EleWarrantyLookup* l);

    Q_INVOKABLE void find(const QString& text) { runFind(text); }
    QCoro::Task<bool> runFind(QString text);

signals:
    void lookupChanged();

private:
    bool m_searched = false;
    std::unique_ptr<EleWarrantyLookup> m_lookup;
};

// The new service job and the job update sheets.
class ServiceJobController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(EleLookupController* unit READ unit CONSTANT)
    Q_PROPERTY(QString unitText MEMBER m_unitText NOTIFY formChanged)
    Q_PROPERTY(QString unitMessage READ unitMessage NOTIFY formChanged)
    Q_PROPERTY(QString linkedLine READ linkedLine NOTIFY formChanged)
    Q_PROPERTY(QVariantMap linkedBadge READ linkedBadge NOTIFY formChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY formChanged)
    Q_PROPERTY(QString productLabel MEMBER m_productLabel NOTIFY formChanged)
    Q_PROPERTY(QString issue MEMBER m_issue NOTIFY formChanged)
    Q_PROPERTY(bool underWarranty MEMBER m_underWarranty NOTIFY formChanged)
    Q_PROPERTY(QString charge MEMBER m_charge NOTIFY formChanged)
    Q_PROPERTY(QString chargeError READ chargeError NOTIFY formChanged)
    Q_PROPERTY(QString technician MEMBER m_technician NOTIFY formChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY formChanged)
    Q_PROPERTY(QDate receivedDate MEMBER m_receivedDate NOTIFY formChanged)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)
    Q_PROPERTY(QString status MEMBER m_status NOTIFY formChanged)
    Q_PROPERTY(QString jobNumber READ jobNumber NOTIFY formChanged)
    Q_PROPERTY(QString jobIssue READ jobIssue NOTIFY formChanged)
    Q_PROPERTY(QVariantList statuses READ statuses CONSTANT)
public:
    explicit ServiceJobController(QObject* parent = nullptr);

    EleLookupController* unit() { return &m_unit; }
    QString unitMessage() const { return m_unitMessage; }
    QString linkedLine() const;
    QVariantMap linkedBadge() const;
    bool linked() const { return m_unit.lookup() != nullptr && m_linked; }
    QString chargeError() const { return m_chargeError; }
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const;
    QString jobNumber() const { return m_job.value(QStringLiteral("jobNumber")).toString(); }
    QString jobIssue() const { return m_job.value(QStringLiteral("issue")).toString(); }
    QVariantList statuses() const;

    // Starts linked to the look-up shown on the warranty desk, without a new look-up.
    Q_INVOKABLE void prefillFrom(EleLookupController* lookup);
    Q_INVOKABLE void findUnit(const QString& text) { runFind(text); }
    Q_INVOKABLE void create() { runCreate(); }
    // The update sheet: a job row of the list.
    Q_INVOKABLE void startUpdate(const QVariantMap& job);
    Q_INVOKABLE void saveUpdate() { runUpdate(); }
    QCoro::Task<bool> runFind(QString text);
    QCoro::Task<bool> runCreate();
    QCoro::Task<bool> runUpdate();

signals:
    void formChanged();

private:
    void link();
    // The charge field: none when empty, refused (with its reason) when it is no number.
    bool readCharge(std::optional<double>& out);

    EleLookupController m_unit;
    bool m_linked = false;
    QString m_unitText;
    QString m_unitMessage;
    QString m_productLabel;
    QString m_issue;
    bool m_underWarranty = false;
    QString m_charge;
    QString m_chargeError;
    QString m_technician;
    QString m_notes;
    QDate m_receivedDate;
    QString m_status = QStringLiteral("open");
    QString m_loadedCharge;
    QVariantMap m_job;
};

// The collect sheets: one instalment of an electronics sale ("sale"), or a payment on
// an EMI contract, for one instalment or the contract as a whole ("emi"). Each
// collection is a money write held under its action and target with its client
// request id until the server has it, so a retry after a lost answer is recorded once.
class EleCollectController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode MEMBER m_mode NOTIFY formChanged)
    Q_PROPERTY(QString targetId MEMBER m_targetId NOTIFY formChanged)
    Q_PROPERTY(QString scheduleId MEMBER m_scheduleId NOTIFY formChanged)
    Q_PROPERTY(QString refreshFilter MEMBER m_refreshFilter NOTIFY formChanged)
    Q_PROPERTY(QString from MEMBER m_from NOTIFY formChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY formChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY formChanged)
    Q_PROPERTY(QString method MEMBER m_method NOTIFY formChanged)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY formChanged)
    Q_PROPERTY(bool inDoubt READ inDoubt NOTIFY formChanged)
    Q_PROPERTY(bool allowed READ allowed NOTIFY formChanged)
public:
    explicit EleCollectController(QObject* parent = nullptr);

    QString amountError() const { return m_amountError; }
    QVariantList methods() const;
    bool inDoubt() const;
    bool allowed() const;
    QString key() const;

    // The amount field starts with the default amount to the paisa (Latin digits).
    Q_INVOKABLE void setDefaultAmount(double amount);
    Q_INVOKABLE void collect() { runCollect(); }
    QCoro::Task<bool> runCollect();

signals:
    void formChanged();

private:
    QString m_mode = QStringLiteral("sale");
    QString m_targetId;
    QString m_scheduleId;
    QString m_refreshFilter; // the contracts filter current when the sheet opened
    QString m_from; // "detail", "overdue" or "contracts": what to fetch again after
    QString m_amount;
    QString m_amountError;
    QString m_method = QStringLiteral("cash");
};

} // namespace brovan
