#pragma once

#include "core/export/a4_document_pdf.h"
#include "features/accounting/domain/party_profile.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// A read-only list over plain rows that are replaced whole. Texts are made when a row is
// shown, so a recomputation of ten thousand lines formats nothing; `relabel` has the
// shown rows asked again after the language changed.
template <class Row>
class ProfileRowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return m_rows; }
    void relabel()
    {
        if (!m_rows.empty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    }

protected:
    // The row behind the index, none for one outside the list.
    const Row* rowOf(const QModelIndex& index) const
    {
        return index.isValid() && size_t(index.row()) < m_rows.size() ? &m_rows[size_t(index.row())] : nullptr;
    }

private:
    std::vector<Row> m_rows;
};

// The lines of a party's ledger, local or the server's.
class ProfileLedgerModel : public ProfileRowsModel<ProfileEntry> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { IncomingRole = Qt::UserRole + 1, DescriptionRole, DateRole, AmountRole, BalanceRole };
    using ProfileRowsModel::ProfileRowsModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setEntries(std::vector<ProfileEntry> entries) { setRows(std::move(entries)); }
    const std::vector<ProfileEntry>& entries() const { return rows(); }
};

// One line of the documents or payments tab: a number, its date, a status or method,
// an amount in the document's own currency, and the local id it opens (0: none).
struct ProfileListRow {
    qint64 at = 0;
    QString number;
    QString note; // the stored status or payment method; empty: the date alone
    double amount = 0;
    std::optional<QString> currency;
    qint64 openId = 0;
    bool noteIsMethod = false; // else a document status, shown in the interface's language
};

class ProfileListModel : public ProfileRowsModel<ProfileListRow> {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { NumberRole = Qt::UserRole + 1, SubtitleRole, AmountRole, OpensRole, OpenIdRole };
    using ProfileRowsModel::ProfileRowsModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The customer's or the supplier's page ("kind": "customer" or "supplier") of the contact
// it is opened with. Everything but the server's ledger is worked out again from the
// watched local lists on every change of the contacts, the documents, the payments or
// the resolved dues; the server's ledger of a contact with a server id is read when the
// page opens and again after every change of those (the old lines stay until the new
// ones arrive), and the local ledger stands in while it fails.
class PartyProfileController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY contactChanged)
    Q_PROPERTY(QVariantMap contact READ contactMap WRITE setContact NOTIFY contactChanged)
    Q_PROPERTY(qint64 contactId READ contactId NOTIFY contactChanged)
    Q_PROPERTY(QString contactType READ contactType NOTIFY contactChanged)
    Q_PROPERTY(QString name READ name NOTIFY contactChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY contactChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY contactChanged)
    Q_PROPERTY(bool hasPhone READ hasPhone NOTIFY contactChanged)
    Q_PROPERTY(QVariantList metaItems READ metaItems NOTIFY contactChanged)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY figuresChanged)
    Q_PROPERTY(QString collectedText READ collectedText NOTIFY figuresChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY figuresChanged)
    Q_PROPERTY(bool dueOwing READ dueOwing NOTIFY figuresChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY figuresChanged)
    Q_PROPERTY(QString ledgerState READ ledgerState NOTIFY figuresChanged)
    Q_PROPERTY(bool shareBusy READ shareBusy NOTIFY shareBusyChanged)
    Q_PROPERTY(bool canNewDocument READ canNewDocument NOTIFY accessChanged)
    Q_PROPERTY(bool canRecordPayment READ canRecordPayment NOTIFY accessChanged)
    Q_PROPERTY(QObject* ledgerModel READ ledgerModel CONSTANT)
    Q_PROPERTY(QObject* documentsModel READ documentsModel CONSTANT)
    Q_PROPERTY(QObject* paymentsModel READ paymentsModel CONSTANT)
public:
    explicit PartyProfileController(QObject* parent = nullptr);
    ~PartyProfileController() override;

    void classBegin() override { }
    void componentComplete() override { start(); }
    // Starts watching (QML does it once the properties are set).
    void start();

    QString kind() const { return m_supplier ? QStringLiteral("supplier") : QStringLiteral("customer"); }
    void setKind(const QString& kind);
    QVariantMap contactMap() const { return m_opened; }
    void setContact(const QVariantMap& contact);
    bool isSupplier() const { return m_supplier; }

    // The contact shown: the live row of the same local id, else the row opened with.
    const Customer& contact() const { return m_contact; }
    qint64 contactId() const { return m_contact.id; }
    QString contactType() const;
    QString name() const { return m_contact.name; }
    QString initial() const;
    QString phone() const { return m_contact.phone.value_or(QString()); }
    bool hasPhone() const { return !phone().isEmpty(); }
    // {icon, text}: area, collection day (customers) or bank name (suppliers), phone.
    QVariantList metaItems() const;
    int tab() const { return m_tab; }
    void setTab(int tab);

    const ProfileFigures& figures() const { return m_figures; }
    QString totalText() const;
    QString collectedText() const;
    QString dueText() const;
    // A due as shown, to the paisa: the binary dust of the sums (5.6e-17 shown as 0.00)
    // owes nothing.
    bool dueOwing() const;
    // In the page's digits.
    QString countText() const;
    // "loading", "list" or "empty" for the ledger tab.
    QString ledgerState() const;
    // The ledger tab shows the server's lines.
    bool ledgerFromServer() const { return m_showingServer; }
    // The local lines, oldest first with running balances (what the statement prints).
    const std::vector<ProfileEntry>& localEntries() const { return m_localEntries; }
    bool shareBusy() const { return m_shareBusy; }

    QObject* ledgerModel() const { return m_ledger; }
    QObject* documentsModel() const { return m_documents; }
    QObject* paymentsModel() const { return m_payments; }
    ProfileLedgerModel* ledger() const { return m_ledger; }
    ProfileListModel* documents() const { return m_documents; }
    ProfileListModel* payments() const { return m_payments; }

    // The statement card's contents: name, phone (empty: none), title, rows
    // [{description, date, debit, credit, balance}], dueText, dueOwing.
    Q_INVOKABLE QVariantMap statementCard() const;
    // The statement on A4 (the shop, the party with its phone and the period of its
    // lines, the lines with their running balance, what remains), handed to the save-as
    // flow as "statement-<name>.pdf".
    Q_INVOKABLE void shareStatement();
    QCoro::Task<bool> shareStatementNow();
    // The statement's document, in the interface's language and digits.
    A4Document statementDocument() const;
    // The WhatsApp number of a phone: its ASCII digits, "88" in front of one starting with 0.
    static QString waNumber(const QString& phone);
    // The due reminder (customers) or payable message (suppliers), company name read now.
    QString whatsAppMessage() const;
    QString whatsAppAddress() const;
    Q_INVOKABLE void call();
    Q_INVOKABLE void whatsApp();
    // Hands an address to the operating system; a refusal shows what could not be opened.
    bool launch(const QString& address);
    // A new sale ("sales.invoice.create") or purchase ("purchasing.purchase.create"), and a
    // payment received or made ("accounting.payment.create"): the view hides what these deny.
    bool canNewDocument() const;
    bool canRecordPayment() const;
    // Empties the shared sales (purchase) cart and puts this party in it; false without
    // the right to start one, or when the cart refuses (a sale of it is being saved or in doubt).
    Q_INVOKABLE bool startNewDocument();
    // {url, properties} of the view of the document with this local id, when it is one of
    // the documents tab's rows that opens a view; empty otherwise. By id, so a list that
    // changed under the pointer still opens the row that was tapped.
    Q_INVOKABLE QVariantMap documentScreen(qint64 localId) const;

    // Recomputes everything from the lists held now (what every change runs).
    void rebuild();

signals:
    void contactChanged();
    void tabChanged();
    void figuresChanged();
    void shareBusyChanged();
    void accessChanged();
    void notice(const QString& text, const QString& kind);

private:
    void watchServerLedger();
    // Reads the server's ledger again after a change here, so what was just done shows.
    void refreshServerLedger();
    void applyLedger();

    struct Sources;
    std::unique_ptr<Sources> m_src;
    bool m_supplier = false;
    bool m_started = false;
    QVariantMap m_opened;
    Customer m_openedRow;
    Customer m_contact;
    // The file the page was opened on was put away (a switch, a reset): its local id
    // names someone else now, so the contact is found by its server id.
    bool m_byServerId = false;
    int m_tab = 0;
    ProfileFigures m_figures;
    std::vector<ProfileEntry> m_localEntries;
    bool m_showingServer = false;
    bool m_ledgerLoading = false;
    bool m_shareBusy = false;
    ProfileLedgerModel* m_ledger = nullptr;
    ProfileListModel* m_documents = nullptr;
    ProfileListModel* m_payments = nullptr;
};

} // namespace brovan
