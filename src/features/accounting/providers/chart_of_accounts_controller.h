#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/accounting/data/finance_online_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The chart of accounts as the server holds it: the list of the chosen account type
// (empty: all), kept per type for the open company, drawn as a tree of at most three
// levels whose roots are the accounts without a parent (an account whose parent is not
// in the list is not shown); and the new account, created at the top level, after
// which every type's list is fetched again.
class ChartOfAccountsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedType READ selectedType WRITE setSelectedType NOTIFY filterChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
public:
    explicit ChartOfAccountsController(QObject* parent = nullptr);

    // The filter values in their order: all (empty), then the five types.
    static const QStringList& filterTypes();
    // The label key of a type; any other type (or none) reads as "all".
    static QString typeLabelKey(const QString& type);
    // The normal balance a type starts with: debit for assets and expenses.
    Q_INVOKABLE static QString normalBalanceFor(const QString& type);

    QString selectedType() const { return m_type; }
    void setSelectedType(const QString& type);
    QVariantList chips() const;
    bool loading() const;
    QString loadError() const;
    bool empty() const;
    // One map per root: {id, code, name, type, badge, children: [{id, code, name,
    // subtype, group, indent}]}, the children of a group row followed by its own.
    QVariantList groups() const;
    Q_INVOKABLE QString typeLabel(const QString& type) const;

    // Creates the account; false without a request when the trimmed code or name is
    // empty. The dialog closes on `accountCreated`.
    Q_INVOKABLE bool createAccount(const QString& type, const QString& code, const QString& name,
        const QString& normalBalance);
    QCoro::Task<bool> createAccountNow(QString type, QString code, QString name, QString normalBalance);

    // Names in Bengali where the server has them and the user reads Bengali.
    static QVariantList treeOf(const QList<AccountModel>& accounts);
    static QString subtypeLabel(const QString& subtype);

signals:
    void filterChanged();
    void changed();
    void accountCreated();

private:
    void watchType();

    QString m_type;
    QPointer<RemoteValue> m_value;
};

} // namespace brovan
