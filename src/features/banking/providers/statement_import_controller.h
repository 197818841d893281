#pragma once

#include "features/banking/data/bank_import_api.h"
#include "features/banking/providers/bank_account_screen.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace brovan {

class StatementImportController;

// The preview's rows for a list view: a tick updates its one row, so a long statement's
// list is not built again per tick. A new preview or language resets it.
class StatementRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Roles { DescriptionRole = Qt::UserRole + 1, DetailsRole, IsDuplicateRole, ReasonRole, MoneyInRole, AmountTextRole, ChosenRole };

    explicit StatementRowsModel(const StatementImportController& owner, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The whole list anew, with the change made inside the reset.
    void reset(const std::function<void()>& change = {});
    void chosenChangedAt(int row);

private:
    const StatementImportController& m_owner;
};

// The statement import of one bank account: pick a file, let the server read it, choose
// the rows (those the server takes for duplicates start unchosen) and import them. The
// imported transactions come home through the change-log pull that follows; the page
// closes with the imported count. Everything here is online and needs
// "banking.transaction.create".
class StatementImportController : public BankAccountScreen {
    Q_OBJECT
    QML_ELEMENT
    // "loading", "not_synced", "no_permission", "pick", "reading", "preview", "importing".
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY stateChanged)
    // The rows as a list model; rows() gives the same as maps.
    Q_PROPERTY(QAbstractItemModel* rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int total READ total NOTIFY stateChanged)
    Q_PROPERTY(int duplicates READ duplicates NOTIFY stateChanged)
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
    Q_PROPERTY(double chosenCredit READ chosenCredit NOTIFY chosenChanged)
    Q_PROPERTY(double chosenDebit READ chosenDebit NOTIFY chosenChanged)
public:
    explicit StatementImportController(QObject* parent = nullptr);

    QString state() const;
    QString fileName() const { return m_fileName; }
    QVariantList rows() const;
    // One row as rows() gives it: index, description, details, isDuplicate, reason,
    // moneyIn, amountText, chosen.
    QVariantMap rowAt(int index) const;
    QAbstractItemModel* rowModel() { return &m_rowModel; }
    int total() const { return m_preview ? int(m_preview->rows.size()) : 0; }
    int duplicates() const { return m_preview ? m_preview->duplicates() : 0; }
    int chosenCount() const;
    double chosenCredit() const;
    double chosenDebit() const;
    QList<StatementRow> chosen() const;

    Q_INVOKABLE void pick();
    Q_INVOKABLE void setChosen(int index, bool chosen);
    // Called after the user confirmed the import of the chosen rows.
    Q_INVOKABLE void importChosen();

    // The steps, awaitable for tests.
    QCoro::Task<void> pickAsync();
    QCoro::Task<void> readFile(QString path);
    QCoro::Task<void> importAsync();

    // A statement date as the list shows it: parsed when it parses, else as sent.
    static QString dateText(const QString& sent);

signals:
    // The choice of a row changed (the counts and sums); also with every stateChanged.
    void chosenChanged();

private:
    // The account of an ended session: its preview goes, and nothing is imported into it.
    void accountLetGo() override;
    bool canImport() const;
    // The sum of one amount over the chosen rows.
    double chosenSum(double StatementRow::*amount) const;

    std::optional<ImportPreview> m_preview;
    QList<bool> m_chosen;
    QString m_fileName;
    bool m_importing = false;
    StatementRowsModel m_rowModel{*this};
};

} // namespace brovan
