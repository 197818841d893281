#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class RemoteValue;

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
    void applySelectionRule();
    HeldServerValue m_list;
    HeldServerValue m_detail;
    QString m_selectedId;
};

} // namespace brovan
