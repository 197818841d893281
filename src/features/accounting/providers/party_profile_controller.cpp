/*
 * Feeds the page of one customer or supplier: the contact's heading, its money figures, the
 * ledger, documents and payments rows, a PDF statement, and the call and WhatsApp actions. The
 * kind and the contact are set first; start() then subscribes to the local lists and the dues, and
 * from there their changes lead to rebuild(), which works everything out afresh. rebuild() ends in
 * watchServerLedger() and applyLedger(), and the latter chooses between the server's ledger lines
 * and the local ones. The local lines stay in m_localEntries whichever are shown, because the
 * statement is made from them.
 */
#include "features/accounting/providers/party_profile_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/export/export_exception.h"
#include "core/export/report_exporter.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/navigation/menu_registry.h"
#include "core/ui/remote_value.h"
#include "core/utils/click_to_chat.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/fx.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/purchases/providers/purchase_cart.h"
#include "features/purchases/providers/purchase_providers.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/invoice_providers.h"
#include "features/sales/data/receipt_builder.h"
#include "features/sales/providers/remote_list_state.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString profileTr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}
// A stored day in the shared form; 0 (no day) shows nothing.
QString profileDay(qint64 ms)
{
    if (ms == 0)
        return {};
    return Fmt::date(QDateTime::fromMSecsSinceEpoch(ms));
}
template <class Row> const std::vector<Row>& profileRowsOf(LiveQuery<std::vector<Row>>* q)
{
    // Static, so the reference handed out for a missing or unready query stays valid after the
    // call. Callers can therefore pass the lists of the other kind, which stay null, without
    // checking.
    static const std::vector<Row> kNone;
    return q && q->isReady() ? q->value() : kNone;
}
// The payments tab, a customer's or a supplier's alike: each payment on the day the
// profile gave it, under its method; a payment opens no view.
template <class Payment>
std::vector<ProfileListRow> profilePaymentRows(const std::vector<Payment>& payments, const std::vector<qint64>& at)
{
    std::vector<ProfileListRow> rows;
    rows.reserve(payments.size());
    // The days run parallel to the payments, so `at` must hold at least as many entries; the index
    // is not checked. The 0 in each row is the open id (no view), and the true marks the note as a
    // payment method for the subtitle.
    for (size_t i = 0; i < payments.size(); ++i) {
        const Payment& p = payments[i];
        rows.push_back({at[i], p.paymentNo, p.paymentMethod, p.amount, p.currency, 0, true});
    }
    return rows;
}
} // namespace

// ---- ledger model

QVariant ProfileLedgerModel::data(const QModelIndex& index, int role) const
{
    const ProfileEntry* e = rowOf(index);
    if (!e)
        return {};
    // A line counts as incoming by its credit alone. A credit of 500 is shown with "-" in front, a
    // debit of 1200 with "+", and a line with neither also takes the "+" side.
    const bool incoming = e->credit > 0;
    switch (role) {
    case IncomingRole: return incoming;
    case DescriptionRole: return e->description();
    case DateRole: return profileDay(e->at);
    case AmountRole: return incoming ? u"-"_s + Fmt::moneyAbs(e->credit) : u"+"_s + Fmt::moneyAbs(e->debit);
    case BalanceRole: return Fmt::money(e->balance);
    default: return {};
    }
}

QHash<int, QByteArray> ProfileLedgerModel::roleNames() const
{
    return {{IncomingRole, "incoming"}, {DescriptionRole, "description"}, {DateRole, "date"}, {AmountRole, "amount"},
        {BalanceRole, "balance"}};
}

// ---- documents and payments model

QVariant ProfileListModel::data(const QModelIndex& index, int role) const
{
    const ProfileListRow* r = rowOf(index);
    if (!r)
        return {};
    switch (role) {
    case NumberRole: return r->number;
    case SubtitleRole: {
        // A row without a note (purchases and received notes have none) shows its date alone, with
        // no separator. Otherwise noteIsMethod decides which table of labels translates the stored
        // text.
        if (r->note.isEmpty())
            return profileDay(r->at);
        return profileDay(r->at) + u" · "_s + (r->noteIsMethod ? PaymentFormController::methodLabel(r->note) : StatusLabels::of(r->note));
    }
    case AmountRole: return Fx::money(r->amount, r->currency);
    case OpensRole: return r->openId > 0;
    case OpenIdRole: return r->openId;
    default: return {};
    }
}

QHash<int, QByteArray> ProfileListModel::roleNames() const
{
    return {{NumberRole, "number"}, {SubtitleRole, "subtitle"}, {AmountRole, "amount"}, {OpensRole, "opens"},
        {OpenIdRole, "openId"}};
}

// ---- the page

struct PartyProfileController::Sources {
    LiveContacts* contacts = nullptr;
    // Only one kind's lists are filled by start(): invoices and received for a customer,
    // purchases, notes and paid for a supplier. The others stay null for the life of the page.
    LiveQuery<std::vector<Invoice>>* invoices = nullptr;
    LiveQuery<std::vector<CustomerPayment>>* received = nullptr;
    LiveQuery<std::vector<Purchase>>* purchases = nullptr;
    LiveQuery<std::vector<GoodsReceivedNote>>* notes = nullptr;
    LiveQuery<std::vector<SupplierPayment>>* paid = nullptr;
    // Held here and also given the controller as its parent. The controller's members go before
    // its QObject base deletes its children, so this pointer deletes it first.
    std::unique_ptr<PartyDuesProvider> dues;
    QPointer<RemoteValue> serverLedger;
    // The server id the ledger was last asked for, compared on each rebuild so that the same
    // ledger is not watched twice.
    QString serverLedgerId;
    // Once the server's ledger failed, the local one stays until the server's arrives,
    // also while the value fetches itself again.
    bool serverFailed = false;
    // A change came while the server's ledger was being read: that read may have been
    // asked before the change reached the server, so it is read once more when it ends.
    bool ledgerStale = false;
};

PartyProfileController::PartyProfileController(QObject* parent)
    : QObject(parent), m_src(std::make_unique<Sources>()), m_ledger(new ProfileLedgerModel(this)),
      m_documents(new ProfileListModel(this)), m_payments(new ProfileListModel(this))
{
    // Texts are made when they are read, so nothing has to be recomputed for a new language: the
    // models have their rows asked again, and the two signals make the view read the contact and
    // figure properties again.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        m_ledger->relabel();
        m_documents->relabel();
        m_payments->relabel();
        emit contactChanged();
        emit figuresChanged();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &PartyProfileController::accessChanged);
    // Another company's file, or this one emptied and pulled again: the local id the page
    // was opened with names another party there (or none). From now on the contact is the
    // row with its server id; one the server does not know is nobody's there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        // Set once and never cleared: after one change of file, the local id the page was opened
        // with is not used for the search again. Before start() only the flag is kept, as start()
        // itself ends in a rebuild.
        m_byServerId = true;
        if (m_started)
            rebuild();
    });
}

// Defined here and not in the header because unique_ptr needs the complete Sources to delete it,
// and the header only declares that type.
PartyProfileController::~PartyProfileController() = default;

// Anything but "supplier" means customer. The kind decides which lists start() subscribes to, so a
// change after that is ignored.
void PartyProfileController::setKind(const QString& kind)
{
    const bool supplier = kind == u"supplier"_s;
    if (supplier == m_supplier || m_started)
        return;
    m_supplier = supplier;
    emit contactChanged();
}

void PartyProfileController::setContact(const QVariantMap& contact)
{
    if (m_started)
        return;
    // The map is kept as given for the property to return, while the row read from it serves as
    // the contact until the live one is found. A map that gives no contact leaves a default
    // Customer.
    m_opened = contact;
    m_openedRow = profileContactFromMap(contact).value_or(Customer{});
    m_contact = m_openedRow;
    emit contactChanged();
}

void PartyProfileController::start()
{
    if (m_started)
        return;
    m_started = true;
    AppDatabase& db = databaseProvider();
    m_src->contacts = new LiveContacts(ContactRepository::forCurrentDatabase(), [](const std::vector<Customer>&) { }, this);
    // A changed contact rebuilds the page without asking for the server's ledger again, unless it
    // brings another server id, which watchServerLedger() notices.
    connect(m_src->contacts, &LiveContacts::changed, this, &PartyProfileController::rebuild);
    if (m_supplier) {
        m_src->purchases = PurchaseProviders::purchasesStreamProvider();
        m_src->notes = PurchaseProviders::grnsStreamProvider();
        m_src->paid = AccountingRepository(db).watchSupplierPayments(this);
        // The element type is spelled out because the three queries have different types, from
        // which a plain braced list could not deduce one.
        for (LiveQueryBase* q : std::initializer_list<LiveQueryBase*>{m_src->purchases, m_src->notes, m_src->paid}) {
            // The order of the two connections matters, as slots run in the order they were
            // connected. rebuild() comes first and may start watching a ledger;
            // refreshServerLedger() then sees that one and not the state before the change.
            connect(q, &LiveQueryBase::changed, this, &PartyProfileController::rebuild);
            connect(q, &LiveQueryBase::changed, this, &PartyProfileController::refreshServerLedger);
        }
    } else {
        m_src->invoices = InvoiceProviders::invoicesStreamProvider();
        m_src->received = AccountingRepository(db).watchCustomerPayments(this);
        for (LiveQueryBase* q : std::initializer_list<LiveQueryBase*>{m_src->invoices, m_src->received}) {
            connect(q, &LiveQueryBase::changed, this, &PartyProfileController::rebuild);
            connect(q, &LiveQueryBase::changed, this, &PartyProfileController::refreshServerLedger);
        }
    }
    m_src->dues = std::make_unique<PartyDuesProvider>(db, this);
    connect(m_src->dues.get(), &PartyDuesProvider::changed, this, &PartyProfileController::rebuild);
    // The dues change again once the server has what was just done here (a payment, an
    // invoice): its ledger is read again then, as the cards above it are.
    connect(m_src->dues.get(), &PartyDuesProvider::changed, this, &PartyProfileController::refreshServerLedger);
    // Run once by hand, since lists that were already ready may not signal again; without it the
    // page could stay on the row it was opened with.
    rebuild();
}

// Finds the contact, recomputes its rows and figures from the lists held now, replaces the models
// whole, and then lets applyLedger() set the ledger and announce the figures. It is also what a
// caller may run directly, so it copes with sources that are not there yet.
void PartyProfileController::rebuild()
{
    // The live row of the contact once the list has it; the row opened with until then.
    const Customer* live = nullptr;
    const QString serverId = m_openedRow.remoteId.value_or(QString());
    // By server id, a contact without one is not searched for at all. Missing ids are read as
    // empty strings, so an empty id would otherwise match the first contact that has none, which
    // is somebody else.
    if (m_src->contacts && (!m_byServerId || !serverId.isEmpty()))
        for (const Customer& c : m_src->contacts->rows())
            if (m_byServerId ? c.remoteId.value_or(QString()) == serverId : c.id == m_openedRow.id) {
                live = &c;
                break;
            }
    Customer shown = live ? *live : m_openedRow;
    if (!live && m_byServerId)
        shown.id = 0; // no row of this file: no document or payment of anyone here is its
    // Compared before m_contact is overwritten, so contactChanged is sent only when a field really
    // differs and not on every new payment.
    const bool contactMoved = !(shown == m_contact);
    m_contact = shown;

    std::vector<ProfileListRow> docs, pays;
    static const PartyDueMap kNoDues;
    if (m_supplier) {
        // The dues provider is made last in start(), so a rebuild before that finds none and works
        // with an empty map. The static map is there because the conditional needs something to
        // refer to.
        SupplierProfileData d = supplierProfile(m_contact, profileRowsOf(m_src->purchases), profileRowsOf(m_src->notes),
            profileRowsOf(m_src->paid), m_src->dues ? m_src->dues->supplierDuesResolved() : kNoDues);
        // Purchases and notes in one list, latest date first; only a purchase opens a view.
        docs.reserve(d.purchases.size() + d.notes.size());
        // purchaseAt and noteAt run parallel to their lists: entry i is the time of row i. The
        // same index must be used for both.
        for (size_t i = 0; i < d.purchases.size(); ++i) {
            const Purchase& p = d.purchases[i];
            docs.push_back({d.purchaseAt[i], p.purchaseNo, {}, p.grandTotal, p.currency, p.id, false});
        }
        for (size_t i = 0; i < d.notes.size(); ++i) {
            const GoodsReceivedNote& g = d.notes[i];
            // The open id is 0 for a received note, which makes OpensRole false and keeps
            // documentScreen() from finding it.
            docs.push_back({d.noteAt[i], g.grnNo, {}, g.totalAmount, g.currency, 0, false});
        }
        // Stable, so rows with the same time keep the order they were added in, purchases before
        // notes. A purchase at 5, a note at 5 and a purchase at 9 come out as the purchase at 9,
        // the purchase at 5, the note at 5.
        std::stable_sort(docs.begin(), docs.end(), [](const ProfileListRow& a, const ProfileListRow& b) { return a.at > b.at; });
        pays = profilePaymentRows(d.payments, d.paymentAt);
        m_localEntries = std::move(d.entries);
        m_figures = d.figures;
    } else {
        CustomerProfileData d = customerProfile(m_contact, profileRowsOf(m_src->invoices), profileRowsOf(m_src->received),
            m_src->dues ? m_src->dues->customerDuesResolved() : kNoDues);
        docs.reserve(d.invoices.size());
        for (size_t k = 0; k < d.invoices.size(); ++k) {
            const Invoice& i = d.invoices[k];
            docs.push_back({d.invoiceAt[k], i.invoiceNumber, i.status, i.grandTotal, i.currency, i.id, false});
        }
        pays = profilePaymentRows(d.payments, d.paymentAt);
        m_localEntries = std::move(d.entries);
        m_figures = d.figures;
    }
    m_documents->setRows(std::move(docs));
    m_payments->setRows(std::move(pays));
    // Sent only after the contact, figures and both row models are in place, so a handler that
    // reads them finds them matching.
    if (contactMoved)
        emit contactChanged();
    // Must come before applyLedger(), which reads the ledger chosen here. applyLedger() then sends
    // figuresChanged for the whole rebuild.
    watchServerLedger();
    applyLedger();
}

void PartyProfileController::watchServerLedger()
{
    const QString id = m_contact.remoteId.value_or(QString());
    // Most rebuilds end here. A contact that gets its server id while the page is open passes
    // once, and its ledger is watched from then on; repeating this for the same id would connect
    // applyLedger() again each time.
    if (id.isEmpty() || id == m_src->serverLedgerId)
        return;
    // Fetched the first time the page of this server id is open, then kept by its cache.
    m_src->serverLedgerId = id;
    m_src->serverLedger = FinanceOnlineProviders::contactLedgers().watch(FinanceOnlineProviders::ledgerKey(id), this);
    connect(m_src->serverLedger, &RemoteValue::changed, this, &PartyProfileController::applyLedger);
}

void PartyProfileController::refreshServerLedger()
{
    // Only a ledger read or being read (a first read that failed fetches itself again).
    // A read under way may have been asked before this change reached the server (a
    // local payment is pushed after its row is written): it is read once more when that
    // read ends, one read however many changes came meanwhile.
    RemoteValue* server = m_src->serverLedger;
    if (!server)
        return;
    if (server->loading())
        m_src->ledgerStale = true;
    else if (server->hasValue())
        server->invalidate();
}

// Runs after each rebuild and on each change of the server's value. Say two payments arrive during
// a read: both only set ledgerStale, the end of the read leads here, one new read is started, and
// when that ends the flag is down and its lines are shown.
void PartyProfileController::applyLedger()
{
    RemoteValue* server = m_src->serverLedger;
    if (server && m_src->ledgerStale && !server->loading()) {
        // Lowered before the new read is asked for, because invalidate() leads back into this
        // method. Left set, it would make each finished read start another.
        m_src->ledgerStale = false;
        if (server->hasValue()) {
            server->invalidate(); // comes back here, loading, with the old lines kept
            return;
        }
    }
    // Only ever raised here. It keeps m_ledgerLoading false during later attempts, so the local
    // lines do not give way to a loading state each time the value tries again.
    if (server && server->state() == RemoteValue::State::Failed)
        m_src->serverFailed = true;
    const bool useServer = RemoteList::holdsList(server);
    // True only while there is nothing from the server yet and no failure so far. A re-read with
    // old lines still held does not count as loading.
    m_ledgerLoading = server && !server->hasValue() && !m_src->serverFailed;
    m_showingServer = useServer;
    // Without a server id, while the server's ledger loads, and when it failed: the local lines.
    m_ledger->setEntries(useServer ? serverLedgerEntries(server->value()) : m_localEntries);
    emit figuresChanged();
}

void PartyProfileController::setTab(int tab)
{
    // Only 0, 1 and 2 are taken. An unchanged tab sends no signal, so a two-way binding settles.
    if (tab < 0 || tab > 2 || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

QString PartyProfileController::contactType() const
{
    // The contact's own type wins over the kind of page it was opened on, which only fills in when
    // the type is empty.
    if (!m_contact.contactType.isEmpty())
        return m_contact.contactType;
    return m_supplier ? u"supplier"_s : u"customer"_s;
}

QString PartyProfileController::initial() const
{
    const QString n = m_contact.name.trimmed();
    // A name of nothing but spaces gives "?"; " rahim" gives "R", as the spaces are cut first.
    return n.isEmpty() ? u"?"_s : n.left(1).toUpper();
}

QVariantList PartyProfileController::metaItems() const
{
    QVariantList out;
    // Skips missing and empty texts, so the view gets no icon without words beside it.
    auto add = [&out](const QString& icon, const std::optional<QString>& text) {
        if (text && !text->isEmpty())
            out.append(QVariantMap{{u"icon"_s, icon}, {u"text"_s, *text}});
    };
    if (m_supplier) {
        add(u"phone"_s, m_contact.phone);
        add(u"account_balance"_s, m_contact.bankName);
    } else {
        add(u"location_on"_s, m_contact.areaZone);
        // Checked here as well as in `add`, because the day is dereferenced to look up its label.
        // A day without a label is shown as stored.
        if (m_contact.collectionDay && !m_contact.collectionDay->isEmpty())
            add(u"calendar_today"_s, collectionDayLabel(*m_contact.collectionDay).value_or(*m_contact.collectionDay));
        add(u"phone"_s, m_contact.phone);
    }
    return out;
}

QString PartyProfileController::totalText() const
{
    return Fmt::money(m_figures.total);
}

QString PartyProfileController::collectedText() const
{
    return Fmt::money(m_figures.collected);
}

QString PartyProfileController::dueText() const
{
    return Fmt::money(m_figures.due);
}

bool PartyProfileController::dueOwing() const
{
    // Qualified because inside the class the plain name finds this method and not the free
    // function that takes an amount.
    return brovan::dueOwing(m_figures.due);
}

QString PartyProfileController::ledgerState() const
{
    // Checked before the rows: during the first server read the model already holds the local
    // lines, yet the tab reports loading until the read ends.
    if (m_ledgerLoading)
        return u"loading"_s;
    return m_ledger->rowCount() == 0 ? u"empty"_s : u"list"_s;
}

QVariantMap PartyProfileController::statementCard() const
{
    // Always the local lines, also while the ledger tab shows the server's.
    QVariantList rows;
    rows.reserve(qsizetype(m_localEntries.size()));
    // A side that is not above zero is left blank instead of printed as a zero, so each line shows
    // a figure only where something was booked.
    for (const ProfileEntry& e : m_localEntries)
        rows.append(QVariantMap{{u"description"_s, e.description()}, {u"date"_s, profileDay(e.at)},
            {u"debit"_s, e.debit > 0 ? Fmt::money(e.debit) : QString()},
            {u"credit"_s, e.credit > 0 ? Fmt::money(e.credit) : QString()}, {u"balance"_s, Fmt::money(e.balance)}});
    return {{u"name"_s, m_contact.name}, {u"phone"_s, m_contact.phone.value_or(QString())},
        {u"title"_s, profileTr(m_supplier ? u"auto.supplier_statement"_s : u"auto.statement_khatian"_s)},
        {u"rows"_s, rows}, {u"dueText"_s, Fmt::money(m_figures.due)}, {u"dueOwing"_s, dueOwing()}};
}

A4Document PartyProfileController::statementDocument() const
{
    // What the statement card holds, on A4 in the invoice's layout.
    const QVariantMap card = statementCard();
    ReceiptData business;
    std::optional<AppSetting> settings;
    if (AppSettingsStream* s = settingsStreamProvider(); s && s->isReady())
        settings = s->value();
    fillBusiness(business, settings);
    A4Document doc;
    fillA4Shop(doc, business);
    doc.fileTitle = card.value(u"title"_s).toString();
    doc.heading = doc.fileTitle;
    doc.partyCaption = profileTr(m_supplier ? u"auto.supplier"_s : u"auto.customer"_s);
    doc.partyName = m_contact.name;
    if (const QString phone = card.value(u"phone"_s).toString().trimmed(); !phone.isEmpty())
        doc.partyLines.append(profileTr(u"auto.phone_colon"_s, {{u"value"_s, phone}}));
    // The period is read off the first and last line, which holds because the lines run oldest
    // first. With no lines there is no period to print.
    if (!m_localEntries.empty())
        doc.partyLines.append(profileTr(u"export.period_range"_s,
            {{u"from"_s, profileDay(m_localEntries.front().at)}, {u"to"_s, profileDay(m_localEntries.back().at)}}));
    doc.meta = {{profileTr(u"auto.date"_s), Fmt::date(Platform::clock().now())}};
    using K = A4Column::Kind;
    // The cells appended to each row below follow this order: date, description, debit, credit,
    // balance. A column moved or added here needs the same change there.
    doc.columns = {
        {profileTr(u"auto.date"_s), K::Figure, Qt::AlignLeft, 84, 0, {}},
        {profileTr(u"auto.description"_s), K::Text, Qt::AlignLeft, 0, 3.4, {}},
        {profileTr(u"auto.debit"_s), K::Figure, Qt::AlignRight, 0, 1.7, {}},
        {profileTr(u"auto.credit"_s), K::Figure, Qt::AlignRight, 0, 1.7, QColor(0x2E, 0x7D, 0x32)},
        {profileTr(u"auto.balance"_s), K::Strong, Qt::AlignRight, 0, 1.9, {}},
    };
    for (const QVariant& v : card.value(u"rows"_s).toList()) {
        const QVariantMap r = v.toMap();
        doc.rows.append({r.value(u"date"_s).toString(), r.value(u"description"_s).toString(), r.value(u"debit"_s).toString(),
            r.value(u"credit"_s).toString(), r.value(u"balance"_s).toString()});
    }
    doc.grand = {profileTr(u"auto.total_remaining"_s), card.value(u"dueText"_s).toString()};
    return doc;
}

void PartyProfileController::shareStatement()
{
    // The returned task may be dropped: a QCoro task starts at once and runs on to its end without
    // its handle. Its outcome reaches the view through shareBusy and notice.
    shareStatementNow();
}

QCoro::Task<bool> PartyProfileController::shareStatementNow()
{
    // Turns away a second request while one is under way, without a notice. The flag is raised
    // before the first co_await, so no second call can slip in between.
    if (m_shareBusy)
        co_return false;
    m_shareBusy = true;
    emit shareBusyChanged();
    // The page may be closed while the coroutine waits. From the first co_await until this guard
    // is checked only locals are used, which is why the file name is also built beforehand.
    QPointer guard{this};
    const QString fileName = u"statement-"_s + m_contact.name + u".pdf"_s;
    bool ok = false;
    // Stays empty on success and when the user cancels, so a cancelled export returns false
    // without an error being shown.
    QString failure;
    try {
        // Translated here; laid out and written on a worker.
        const QByteArray pdf = co_await QtConcurrent::run([doc = statementDocument()] { return A4DocumentPdf::write(doc).bytes; });
        // Thrown to be caught just below, so an empty result is reported the same way as a failed
        // write.
        if (pdf.isEmpty())
            throw std::runtime_error("empty document");
        co_await ReportExporter::instance().shareBytes(pdf, fileName);
        ok = true;
    } catch (const ExportCancelled&) {
    } catch (const ExportException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // With the page gone there is no flag to lower and nobody to tell; touching a member here
    // would use a destroyed object.
    if (!guard)
        co_return ok;
    m_shareBusy = false;
    emit shareBusyChanged();
    // A document that could not be written is said, so nobody believes it was saved.
    if (!failure.isEmpty())
        emit notice(profileTr(u"auto.failed_with_error"_s, {{u"error"_s, failure}}), u"error"_s);
    co_return ok;
}

QString PartyProfileController::waNumber(const QString& phone)
{
    return whatsAppDigits(phone);
}

QString PartyProfileController::whatsAppMessage() const
{
    QString company;
    // Until the settings are ready and hold a row, the message is made with an empty company name.
    if (AppSettingsStream* s = settingsStreamProvider(); s && s->isReady() && s->value())
        company = s->value()->companyName;
    return m_supplier ? supplierPayableMessage(m_contact.name, m_figures.due, company)
                      : customerDueReminder(m_contact.name, m_figures.due, company);
}

QString PartyProfileController::whatsAppAddress() const
{
    return profileChatAddress(ClickToChat::host(), waNumber(phone()), whatsAppMessage());
}

bool PartyProfileController::launch(const QString& address)
{
    bool ok = false;
    try {
        // A refusal and an exception end alike, in a notice and false. The notice goes by the
        // address: one starting with "tel:" names the phone app, and anything else is reported as
        // WhatsApp.
        ok = Platform::urlLauncher().open(QUrl(address));
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok)
        emit notice(profileTr(address.startsWith(u"tel:"_s) ? u"auto.could_not_open_phone_app"_s
                                                            : u"auto.could_not_open_whatsapp"_s),
            u"error"_s);
    return ok;
}

void PartyProfileController::call()
{
    if (hasPhone())
        launch(u"tel:"_s + phone());
}

void PartyProfileController::whatsApp()
{
    if (hasPhone())
        launch(whatsAppAddress());
}

bool PartyProfileController::canNewDocument() const
{
    return AccessControlProvider::instance().can(m_supplier ? u"purchasing.purchase.create"_s : u"sales.invoice.create"_s);
}

bool PartyProfileController::canRecordPayment() const
{
    return AccessControlProvider::instance().can(u"accounting.payment.create"_s);
}

bool PartyProfileController::startNewDocument()
{
    // The id is 0 when rebuild() found no row for this contact after a change of file. The cart
    // must not be given such a party, so nothing is emptied.
    if (m_contact.id <= 0)
        return false;
    // The shared cart may hold someone's sale in progress: only one who may start a
    // document empties it.
    if (!canNewDocument()) {
        emit notice(profileTr(u"auto.no_permission"_s), u"error"_s);
        return false;
    }
    if (m_supplier) {
        PurchaseCartNotifier& cart = purchaseCartProvider();
        // The supplier is set only if the cart agreed to be emptied; a refusal from either step is
        // returned as false.
        return cart.clearCart() && cart.setSupplier(m_contact);
    }
    CartNotifier& cart = cartProvider();
    cart.clearCart();
    cart.setCustomer(m_contact);
    return true;
}

QVariantMap PartyProfileController::documentScreen(qint64 localId) const
{
    // Received notes carry 0 as their open id, so a request for 0 would otherwise match the first
    // of them. Above 0 a match is one purchase or one invoice, since a page lists only one of
    // these kinds.
    if (localId <= 0)
        return {};
    const auto& rows = m_documents->rows();
    const auto found = std::find_if(rows.begin(), rows.end(), [localId](const ProfileListRow& r) { return r.openId == localId; });
    if (found == rows.end())
        return {};
    const ProfileListRow& r = *found;
    const ScreenSpec spec = m_supplier ? ScreenSpec{u"PurchaseReceiptScreen"_s, {{u"purchaseId"_s, r.openId}}}
                                       : ScreenSpec{u"InvoiceReceiptScreen"_s, {{u"invoiceId"_s, r.openId}}};
    return ScreenResolver::instance().resolve(spec, r.number, r.number);
}

QString PartyProfileController::countText() const
{
    return Fmt::count(double(m_figures.count));
}

} // namespace brovan
