// Walks the whole program as its owner would: signs in to the demo company on an
// in-process stand-in server through the login screen, lets the first sync fill the
// database, then opens every menu entry of the shell, one by one, in Bengali and in
// English, writing one screenshot each. Any QML warning or error while an entry opens
// fails the walk, as does a request the server does not know.
//
//   xvfb-run -a build/tests/view_walk <out-dir> [--lang bn|en] [--only id,id,...] [--size 1366x800] [--scenes]
//                                     [--business electronics] [--addon emi] [--business-type restaurant]
//                                     [--sync-status] [--markup] [--no-menu] [--<area>-scenes]
//
// --markup: the demo company's parties, products, areas and warehouses hold markup in
// their names, areas and notes (bold, a link, an image on a loopback listener); every
// screen must show them as plain text ("markup:" faults otherwise) and the listener must
// be asked for nothing ("fetched:" faults).
//
// --store-scenes opens only the online store's screens, sheets and dialogs (scene-store-*).
// --hr-scenes opens only the attendance, leave, own-HR and advanced HR sheets (scene-hr-*).
// --hrpay-scenes opens only the HR pay screens' panes, dialogs, payslip and reports.
// --delivery-scenes opens only the sheets, dialogs and forms of deliveries, leads,
// projects, to-dos and the dealer hub (scene-delivery-*, lead-*, project-*, todo-*, dist-*).
// --bank-scenes opens only the bank's screens, sheets and dialogs (scene-bank-*, cheque-*,
// loan-*, budget-*, asset-*, transfer-form).
// --sales-scenes opens only the parties' forms and pages, the sale, order, return,
// quotation and purchase forms, the receipts and the printer picker; --office-scenes
// only the team pages, HR's people, the settings pages, expenses, the ledger and the
// dashboard's pages; --stock-scenes only stock control's forms and the reports' index;
// --samity-scenes only the samity's screens and its reference data; --ai-scenes only the
// assistant's screens.
// --trade-scenes opens the screens and dialogs of the trade hub that --business-type shows
// (motorcycle, service, pharmacy or lpg); a run whose menu shows none of them fails.
// --no-menu leaves out the walk over the menu entries and the printed receipt: the
// scenes alone.
// --scenes also opens the screens and dialogs that no menu entry opens by itself (with
// --only, just those of the named entries; the
// contact form for a new customer, a new supplier and an edit, the import dialog and
// the party picker), from the party lists, as <out-dir>/<lang>/scene-<name>.png.
//
// --sync-status: before the walk, a customer the server refuses for a missing phone with
// a credit sale behind it, and a product refused for good with an invoice behind it,
// are queued and pushed, their rows and two to-dos set aside in a file, and the
// sidebar's sync panel is written as <out-dir>/sync-status-<lang>.png; then the
// customer's correction form (sync-correct-<lang>.png), the panel once the corrected
// customer and its sale went (sync-corrected-<lang>.png), the question of the product's
// discard (sync-discard-<lang>.png) and the panel after it (sync-discarded-<lang>.png).
//
// <out-dir>/<lang>/<nn>-<entry>.png per entry, <out-dir>/walk.txt the summary (the
// entries that still open the placeholder page are listed there).
#include "app/feature_registration.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "app/session_wiring.h"
#include "core/auth/token_store.h"
#include "core/ai/ai_consent_store.h"
#include "features/ai/providers/ai_insights_controller.h"
#include "features/ai/data/quick_entry_repository.h"
#include "features/ai/providers/quick_entry_controller.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/device_rows_aside.h"
#include "core/sync/push/sync_helpers.h"
#include "platform/platform.h"
#include "platform/speech_recognizer.h"
#include "core/l10n/localization.h"
#include "core/navigation/desktop_shell_controller.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/doc_number.h"
#include "core/utils/typed_number.h"
#include "features/samity/providers/samity_controllers.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_member_list_controller.h"
#include "features/samity/providers/samity_reference_controller.h"
#include "features/accounting/providers/chart_of_accounts_controller.h"
#include "features/accounting/providers/journal_controllers.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/auth/providers/login_controller.h"
#include "features/contacts/data/contact_repository.h"
#include "features/dashboard/providers/dashboard_controller.h"
#include "features/contacts/providers/party_list_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "features/inventory/providers/batch_provider.h"
#include "features/inventory/providers/opening_stock_controller.h"
#include "features/inventory/providers/stock_provider.h"
#include "features/inventory/providers/warehouse_provider.h"
#include "features/purchases/providers/purchase_list_controllers.h"
#include "features/purchases/providers/purchase_bills_controller.h"
#include "features/purchases/providers/purchase_list_model.h"
#include "features/sales/providers/invoice_list_controller.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/settings/providers/settings_local_forms.h"
#include "features/hr/providers/hr_advanced_controllers.h"
#include "features/hr/providers/attendance_roster_controller.h"
#include "features/hr/providers/leave_controllers.h"
#include "features/hr/providers/advance_list_controller.h"
#include "features/hr/providers/hr_reports_controller.h"
#include "features/hr/providers/hr_settings_controller.h"
#include "features/hr/providers/payroll_controller.h"
#include "features/hr/providers/statutory_controller.h"
#include "features/hr/providers/wage_balance_controller.h"
#include "features/lpg/providers/lpg_controllers.h"
#include "features/manufacturing/providers/manufacturing_hub_controller.h"
#include "features/pharmacy/providers/pharmacy_controllers.h"
#include "features/service/providers/service_hub_controller.h"
#include "features/showroom/providers/showroom_controllers.h"
#include "features/sales/providers/quotation_list_controller.h"
#include "features/hr/providers/employee_list_controllers.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/payment_dialog_controller.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/data/held_carts_store.h"
#include <cmath>
#include <QImage>
#include <QPainter>
#include "features/sales/providers/delivery_notes_controller.h"
#include "features/sales/providers/sales_order_list_controller.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/purchases/providers/purchase_list_controllers.h"
#include "features/ecommerce/providers/ecommerce_order_controllers.h"
#include "main.h"
#include "support/demo_company.h"
#include "support/qml_harness.h"
#include "support/session_stand_in.h"
#include "support/stand_in_faults.h"
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_electronics.h"
#include "features/electronics/providers/electronics_list_controller.h"
#include "support/test_platform.h"
#include "support/test_server.h"
#include "support/view_checks.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <array>
#include <tuple>
#include <QKeyEvent>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/providers/collection_schedule_controller.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "features/restaurant/providers/restaurant_floor_controllers.h"
#include "features/banking/providers/budget_asset_controllers.h"
#include "features/banking/providers/cheque_loan_controllers.h"
#include "features/deliveries/providers/distribution_controllers.h"
#include "features/deliveries/providers/local_records_controllers.h"
#include "features/deliveries/providers/todo_controllers.h"
#include "features/banking/providers/transfer_controllers.h"
#include "features/accounting/providers/expense_controllers.h"
#include "features/accounting/providers/recurring_invoice_controllers.h"
#include "features/settings/providers/settings_local_forms.h"
#include <QCoroTask>
#include <tuple>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::test;

namespace {

// Every warning and error of Qt and QML while the walk runs, in the order they came.
QMutex walkSinkMutex;
QStringList walkSink;
QtMessageHandler walkPrevious = nullptr;

void walkHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&walkSinkMutex);
        walkSink << msg;
    }
    if (walkPrevious)
        walkPrevious(type, ctx, msg);
}

QStringList takeProblems()
{
    QMutexLocker lock(&walkSinkMutex);
    QStringList out;
    out.swap(walkSink);
    return out;
}

void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    // Waits for the next event rather than spinning: beside other tests the walk takes
    // the processor only for what its screens do. The timer ends the last wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (qint64 left = ms; left > 0; left = ms - t.elapsed()) {
        wake.start(int(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <class Pred>
bool pumpUntil(Pred pred, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        pump(20);
    }
    return true;
}

// When the window last drew a frame, on the walk's clock.
QElapsedTimer walkClock;
std::atomic<qint64> lastFrameAt{0};

void watchFrames(QQuickWindow* window)
{
    walkClock.start();
    QObject::connect(window, &QQuickWindow::afterRendering, window, [] {
        lastFrameAt = walkClock.elapsed();
    }, Qt::DirectConnection);
}

// What viewWorkPending found last: the object and where it sits, for the summary.
QString pendingViewWork;

QString describe(const QObject* o)
{
    QString out = QString::fromLatin1(o->metaObject()->className());
    for (const QObject* p = o->parent(); p && out.size() < 160; p = p->parent())
        out += u" in "_s + (p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return out;
}

// What a view still has under way: a loader loading, a stack view or a popup in its
// transition, a timer of a view or a controller that fires once within a second and has not yet (a
// look again once the page is laid out, rows asked for a moment later). A longer one
// times something the picture shows meanwhile (a snack bar's message until it hides, a
// request's deadline), so it is not waited for. Searched through the visual tree and the
// objects' children both (see findInItems).

bool viewWorkPending(QObject* root)
{
    QSet<QObject*> seen;
    std::function<bool(QObject*)> pending = [&](QObject* o) {
        if (!o || seen.contains(o))
            return false;
        seen.insert(o);
        bool busy = false;
        constexpr int soon = 1000;
        if (auto* t = qobject_cast<QTimer*>(o); t && t->isActive() && t->isSingleShot())
            busy = t->interval() <= soon;
        else if (o->inherits("QQmlTimer"))
            busy = o->property("running").toBool() && !o->property("repeat").toBool() && o->property("interval").toInt() <= soon;
        else if (o->inherits("QQuickLoader"))
            busy = o->property("status").toInt() == 2; // Loader.Loading
        else if (o->inherits("QQuickStackView"))
            busy = o->property("busy").toBool();
        // A popup in its enter or exit transition (shown, not yet or no longer opened):
        // a busy machine's renderer may leave more than the quiet time between two of
        // its frames, and the picture would catch the popup half faded.
        else if (o->inherits("QQuickPopup"))
            busy = o->property("visible").toBool() != o->property("opened").toBool();
        if (busy) {
            pendingViewWork = describe(o);
            return true;
        }
        for (QObject* c : o->children())
            if (pending(c))
                return true;
        if (auto* item = qobject_cast<QQuickItem*>(o))
            for (QQuickItem* c : item->childItems())
                if (pending(c))
                    return true;
        return false;
    };
    return pending(root);
}

bool serverRepliesPending()
{
    // The change stream stays open for the whole session: no answer to wait for.
    for (QNetworkReply* r : ApiClient::instance().network().findChildren<QNetworkReply*>())
        if (r->isRunning() && !r->url().path().endsWith(u"/sync/stream"_s))
            return true;
    return false;
}

// What kept the window from settling within its time, since the last scene's line: the
// summary names it, so that a screen the walk waits on for nothing can be found.
QStringList unsettled;

// Waits for the window to settle after a step of the walk, for the events a screen's
// picture needs rather than a fixed time: the database's queue run through, no reply of
// the server outstanding, no sync running, no view work pending, and then no frame drawn
// for quietMs (an animation, a popup's entry, rows that came in are drawn by then). A
// screen that animates for good with nothing else under way (a busy indicator behind a
// dialog) is taken as settled after a second of it; at most maxMs in all. Returns
// whether it settled. Without forReplies it waits for the picture alone (a scene that
// shows a request under way).
bool settleWindow(QQuickWindow* window, int maxMs, bool forReplies = true, int quietMs = 100)
{
    QElapsedTimer t;
    t.start();
    qint64 calmSince = -1;
    qint64 onlyFramesSince = -1;
    QString holding;
    while (t.elapsed() < maxMs) {
        pump(15);
        // A job posted before this one has run, and its answer is on its way here.
        QCoro::waitFor(databaseProvider().run([](DbConnection&) { return 0; }));
        QCoreApplication::processEvents();
        const qint64 now = walkClock.elapsed();
        holding = forReplies && serverRepliesPending()                                  ? u"a reply"_s
            : forReplies && syncControllerProvider().isSyncing()                        ? u"a sync"_s
            : viewWorkPending(window->contentItem()) || viewWorkPending(window) ? pendingViewWork
            : now - lastFrameAt < quietMs                                               ? u"frames"_s
                                                                                        : QString();
        if (holding == u"frames"_s) {
            if (onlyFramesSince < 0)
                onlyFramesSince = now;
            if (now - onlyFramesSince >= 1000)
                return true;
        } else {
            onlyFramesSince = -1;
        }
        if (!holding.isEmpty()) {
            calmSince = -1;
            continue;
        }
        if (calmSince < 0)
            calmSince = now;
        // Calm over two looks: an answer handled in between may ask for one more frame.
        if (now - calmSince >= 30)
            return true;
    }
    unsettled << u"%1 after %2 ms"_s.arg(holding).arg(maxMs);
    return false;
}

// Between scenes: the shell's pages dropped, with what they pushed and the dialogs they
// opened, so the next scene starts from its own entry. Cheaper than opening another
// entry, which loads its own figures first.
void dropPages(QQuickWindow* window)
{
    // The shell's own stack: the one its file names "content".
    std::function<QQuickItem*(QQuickItem*)> seek = [&](QQuickItem* item) -> QQuickItem* {
        if (item->inherits("QQuickStackView")) {
            if (QQmlContext* context = qmlContext(item)) {
                QQmlExpression named(context, item, u"typeof content === 'undefined' ? null : content"_s);
                if (qvariant_cast<QObject*>(named.evaluate()) == item)
                    return item;
            }
        }
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = seek(child))
                return hit;
        return nullptr;
    };
    if (QQuickItem* content = seek(window->contentItem())) {
        QQmlExpression clear(qmlContext(content), content, u"content.clear(StackView.Immediate)"_s);
        clear.evaluate();
    }
}

// A scene's time in the summary: until its picture was taken, and in all (the checks and
// the pages dropped after it).
QString sceneTime(qint64 shown, qint64 all)
{
    QString out = u" [%1 ms, %2 in all"_s.arg(shown).arg(all);
    if (!unsettled.isEmpty())
        out += u"; unsettled: "_s + unsettled.join(u", "_s);
    unsettled.clear();
    return out + u']';
}

// Objects declared inside a view are QObject children of their item; views made by a
// Loader or a StackView hang in the visual tree only, so both are searched.
template <class T>
T* findInItems(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (auto* hit = item->findChild<T*>())
        return hit;
    for (QQuickItem* child : item->childItems())
        if (auto* hit = findInItems<T>(child))
            return hit;
    return nullptr;
}

template <class T>
T* findInWindow(QQuickWindow* window)
{
    if (auto* hit = window->findChild<T*>())
        return hit;
    return findInItems<T>(window->contentItem());
}

// The controller of the screen a scene starts from.
// Keystrokes into the visible field of that name, its text selected first (as a click
// does): the counter's scenes type their amounts the way a cashier does.
bool walkTypeInto(QQuickWindow* window, const QString& objectName, const QString& keys)
{
    QQuickItem* field = findVisibleItem(window->contentItem(), objectName);
    if (!field)
        return false;
    field->forceActiveFocus();
    // What is typed here is the user's (the language check lets the user's figures be).
    field->setProperty("walkTyped", true);
    QMetaObject::invokeMethod(field, "selectAll");
    for (const QChar c : keys)
        QTest::keyClick(window, c.toLatin1());
    return true;
}

// A scene's typing into a field, as the user does it: the text goes in and the field is
// marked as typed into, so that the language check takes the text for the user's. Scene
// scripts reach it as "walkKeys.type(field, text)". A scene that hands the typed text to
// the screen's controller (as the field's edit does) names it with "walkKeys.typedAs(text)":
// the field that shows it on the next picture is the one typed into.
class WalkKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void type(QObject* field, const QString& text) const
    {
        if (!field)
            return;
        field->setProperty("text", text);
        // A form's field may wrap its text box (its "text" an alias of the box's): the box
        // that now holds the text is the one typed into.
        field->setProperty("walkTyped", true);
        std::function<void(QQuickItem*)> mark = [&](QQuickItem* item) {
            for (QQuickItem* box : item->childItems()) {
                if ((box->inherits("QQuickTextInput") || box->inherits("QQuickTextEdit")) && box->property("text").toString() == text)
                    box->setProperty("walkTyped", true);
                mark(box);
            }
        };
        if (auto* item = qobject_cast<QQuickItem*>(field))
            mark(item);
    }
    Q_INVOKABLE void typedAs(const QString& text) { m_typed << text; }
    // Marks the fields below root showing a text named by typedAs, and forgets the texts.
    void markTyped(QQuickItem* root)
    {
        if (m_typed.isEmpty())
            return;
        std::function<void(QQuickItem*)> mark = [&](QQuickItem* item) {
            for (QQuickItem* box : item->childItems()) {
                if ((box->inherits("QQuickTextInput") || box->inherits("QQuickTextEdit")) && m_typed.contains(box->property("text").toString()))
                    box->setProperty("walkTyped", true);
                mark(box);
            }
        };
        mark(root);
    }
    void forget() { m_typed.clear(); }

private:
    QStringList m_typed;
};

// The fields a user types a number into (an amount, a quantity, a count): the number
// and digit input hints, not masked (a PIN), open to typing.
bool typableNumberBox(const QQuickItem* item)
{
    if (!item->inherits("QQuickTextInput") || !item->isEnabled() || item->property("readOnly").toBool()
        || item->property("echoMode").toInt() != 0 || item->width() < 1 || item->height() < 1)
        return false;
    const int hints = item->property("inputMethodHints").toInt();
    return (hints & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly)) != 0;
}

// Where a user can type now: the topmost open dialog when one is modal, else the window.
QQuickItem* typingRoot(QQuickWindow* window)
{
    QQuickItem* root = window->contentItem();
    for (QQuickItem* layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem* popupItem : layer->childItems()) {
            const QObject* popup = popupItem->parent();
            if (popupItem->isVisible() && popup && popup->property("modal").toBool())
                root = popupItem;
        }
    }
    return root;
}

// What each digit of a figure is in: 'b' Bengali only, 'l' Latin only, 'm' both, 0 none.
char digitsOf(const QString& text)
{
    bool latin = false, bengali = false;
    for (const QChar c : text) {
        latin |= c >= u'0' && c <= u'9';
        bengali |= c >= QChar(0x09E6) && c <= QChar(0x09EF);
    }
    return latin && bengali ? 'm' : latin ? 'l' : bengali ? 'b' : 0;
}

// The controllers a box's screen holds (objects of a view, or its properties, of a
// controller class), whose figures the walk can read.
QList<QObject*> controllersAround(QQuickItem* box)
{
    QList<QObject*> out;
    const auto take = [&out](QObject* o) {
        if (o && !qobject_cast<QQuickItem*>(o) && QByteArray(o->metaObject()->className()).contains("Controller") && !out.contains(o))
            out << o;
    };
    for (QQuickItem* p = box; p; p = p->parentItem()) {
        for (QObject* child : p->children())
            take(child);
        const QMetaObject* meta = p->metaObject();
        for (int i = QQuickItem::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i)
            if (meta->property(i).metaType().flags() & QMetaType::PointerToQObject)
                take(meta->property(i).read(p).value<QObject*>());
    }
    return out;
}

// A controller's figures and texts, by property, to see which one a typed box changed.
QHash<QString, QVariant> figuresOf(const QList<QObject*>& controllers)
{
    QHash<QString, QVariant> out;
    for (QObject* c : controllers) {
        const QMetaObject* meta = c->metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            const int type = p.metaType().id();
            if (type == QMetaType::QString || type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                out.insert(QString::fromLatin1(meta->className()) + u'.' + QString::fromLatin1(p.name()), p.read(c));
        }
    }
    return out;
}

// Every number box a picture shows, typed into as a user on a Latin keyboard does (its
// text selected, then key events: "1250.5", or "12" where it takes whole numbers only),
// whatever the page's language. Once the box has lost its focus and the next frame is
// drawn it shows the figure in the page's digits and reads as the typed number; where its
// text is bound to a controller, that is the controller's value shown back. Rows of one
// list are the same box: two of each are typed into. Run after the picture and its
// checks, so that it changes neither; a warning the typing raised is the scene's.
QStringList typedNumberFaults(QQuickWindow* window, const QString& lang, int* typedInto = nullptr)
{
    QList<QPointer<QQuickItem>> boxes;
    QHash<QString, int> seen;
    std::function<void(QQuickItem*, qreal)> gather = [&](QQuickItem* item, qreal opacity) {
        if (!item->isVisible() || (opacity *= item->opacity()) < 0.05)
            return;
        if (typableNumberBox(item)) {
            QString kind = item->objectName();
            // A row's box is named by its row ("openingQty_79", "lineDebit0").
            while (!kind.isEmpty() && (kind.back().isDigit() || kind.back() == u'_' || kind.back() == u'-'))
                kind.chop(1);
            const QString key = QString::fromLatin1(item->metaObject()->className()) + u'|' + kind + u'|'
                + item->property("placeholderText").toString();
            if (seen[key]++ < 2)
                boxes << item;
        }
        for (QQuickItem* child : item->childItems())
            gather(child, opacity);
    };
    gather(typingRoot(window), 1.0);
    const bool bengali = lang == u"bn"_s;
    QStringList out;
    for (const QPointer<QQuickItem>& box : boxes) {
        if (!box || !box->isVisible() || !typableNumberBox(box))
            continue;
        const QObject* validator = box->property("validator").value<QObject*>();
        const bool whole = (box->property("inputMethodHints").toInt() & Qt::ImhDigitsOnly) != 0
            || box->property("maximumLength").toInt() < 6 || (validator && validator->inherits("QIntValidator"));
        const QString keys = whole ? u"12"_s : u"1250.5"_s;
        // Named by its own name or its form field's (a label over the box).
        QString objectName;
        const QQuickItem* p = box;
        for (int up = 0; p && objectName.isEmpty() && up < 2; ++up, p = p->parentItem())
            objectName = p->objectName();
        const QString name = u"\"%1\" (%2)"_s.arg(box->property("placeholderText").toString().left(40),
            objectName.isEmpty() ? QString::fromLatin1(box->metaObject()->className()).section(u'_', 0, 0) : objectName);
        const QList<QObject*> controllers = controllersAround(box);
        const QHash<QString, QVariant> before = figuresOf(controllers);
        box->forceActiveFocus();
        QMetaObject::invokeMethod(box, "selectAll");
        typeText(window, keys);
        if (typedInto)
            ++*typedInto;
        // A box its own keys rebuild (the row of a list made anew on each change) loses
        // the user's focus at the first key and the rest go elsewhere.
        if (!box || box->window() != window || !box->hasActiveFocus()) {
            out << u"typed %1 into %2, which lost its focus on the way"_s.arg(keys, name);
            continue;
        }
        // Out of the box, as a click elsewhere takes it: the box's edit is finished, and
        // so is the control's whose text box it is (a spin box takes its value then).
        QQuickItem* owner = box;
        while (owner->parentItem() && owner->parentItem()->property("contentItem").value<QQuickItem*>() == owner)
            owner = owner->parentItem();
        owner->setFocus(false);
        const qint64 drawn = lastFrameAt;
        pumpUntil([&] { return lastFrameAt != drawn; }, 250);
        QCoreApplication::processEvents();
        if (!box)
            continue; // a row rebuilt by its own edit: its successor is judged with the next picture
        const QString shown = box->property("text").toString();
        const char digits = digitsOf(shown);
        const std::optional<double> read = readTypedNumber(shown);
        if (digits != (bengali ? 'b' : 'l'))
            out << u"typed %1 into %2, shown as \"%3\""_s.arg(keys, name, shown);
        else if (!read || std::abs(*read - keys.toDouble()) > 1e-9)
            out << u"typed %1 into %2, reads as \"%3\""_s.arg(keys, name, shown);
        // The controller's side: a figure the typing changed to one that reads as no
        // number, or to 0, is the box's text read wrong, unless another figure changed to
        // the typed number (then it is worked out from it: a balance, a total).
        static const QRegularExpression figureText(u"^\\s*[-+]?[0-9\u09E6-\u09EF][0-9\u09E6-\u09EF,.\\s]*$"_s);
        const QHash<QString, QVariant> after = figuresOf(controllers);
        QStringList unread;
        bool holds = false;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.value(it.key()) == it.value())
                continue;
            const bool text = it.value().metaType().id() == QMetaType::QString;
            const std::optional<double> v = text ? readTypedNumber(it.value().toString()) : std::optional<double>(it.value().toDouble());
            if (v && std::abs(*v - keys.toDouble()) < 1e-9)
                holds = true;
            else if (text ? !v && figureText.match(it.value().toString()).hasMatch() : it.value().metaType().id() == QMetaType::Double && *v == 0)
                unread << u"%1 = \"%2\""_s.arg(it.key(), it.value().toString());
        }
        if (!holds && !unread.isEmpty())
            out << u"typed %1 into %2, the controller holds %3"_s.arg(keys, name, unread.join(u", "_s));
    }
    for (const QString& p : takeProblems())
        out << u"while typing: "_s + p;
    return out;
}

QObject* walkPartyList(QQuickWindow* w) { return findInWindow<PartyListController>(w); }
QObject* walkSettingsHub(QQuickWindow* w) { return findInWindow<SettingsHubController>(w); }
QObject* walkOrderList(QQuickWindow* w) { return findInWindow<SalesOrderListController>(w); }
QObject* walkDeliveryNotes(QQuickWindow* w) { return findInWindow<DeliveryNotesController>(w); }
QObject* walkSalesReturn(QQuickWindow* w) { return findInWindow<SalesReturnController>(w); }
QObject* walkGrnList(QQuickWindow* w) { return findInWindow<GrnListController>(w); }
QObject* walkDashboard(QQuickWindow* w) { return findInWindow<DashboardController>(w); }
QObject* walkQuickEntry(QQuickWindow* w) { return findInWindow<QuickEntryController>(w); }
QObject* walkInsights(QQuickWindow* w) { return findInWindow<AiInsightsController>(w); }

struct WalkEntry {
    QString id;
    QString labelEn;
};

void collectLeaves(const QVariantList& entries, QList<WalkEntry>& out)
{
    for (const QVariant& v : entries) {
        const QVariantMap m = v.toMap();
        if (m.value(u"isGroup"_s).toBool())
            collectLeaves(m.value(u"children"_s).toList(), out);
        else
            out.append({m.value(u"id"_s).toString(), m.value(u"labelEn"_s).toString()});
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The renderer is the one the environment asks for: QT_QUICK_BACKEND=software is
    // what a PC without working graphics drivers falls back to, and the program draws
    // its controls' fills flat there, so the walk judges both.
    QApplication app(argc, argv);
    prepareApplication();
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.at(1).startsWith(u"-"_s)) {
        std::fprintf(stderr, "usage: view_walk <out-dir> [--lang bn|en] [--only id,id,...] [--size WxH] [--business-type T]\n");
        return 2;
    }
    const QString outDir = QDir(args.at(1)).absolutePath();
    QStringList languages{u"bn"_s, u"en"_s};
    QStringList only;
    QSize size(1366, 800);
    // --scenes: every area's scenes; --<area>-scenes: that area's alone (a test each).
    const QStringList sceneAreas{u"sales"_s, u"office"_s, u"stock"_s, u"samity"_s, u"bank"_s, u"store"_s, u"restaurant"_s,
        u"delivery"_s, u"hr"_s, u"hrpay"_s, u"ai"_s};
    const bool everyScene = args.contains(u"--scenes"_s);
    const auto wants = [&](const QString& area) { return everyScene || args.contains(u"--"_s + area + u"-scenes"_s); };
    bool scenes = everyScene;
    for (const QString& area : sceneAreas)
        scenes = scenes || wants(area);
    const bool syncStatus = args.contains(u"--sync-status"_s);
    // --no-menu: the scenes alone, without the walk over the menu entries and the printed
    // receipt (the plain walk covers those), so each area's scenes run in a short test.
    const bool menuWalk = !args.contains(u"--no-menu"_s);
    const bool posScenes = args.contains(u"--pos-scenes"_s);
    QString businessType;
    for (qsizetype i = 2; i + 1 < args.size(); ++i) {
        if (args.at(i) == u"--lang"_s)
            languages = QStringList{args.at(i + 1)};
        else if (args.at(i) == u"--only"_s)
            only = args.at(i + 1).split(u',', Qt::SkipEmptyParts);
        else if (args.at(i) == u"--business-type"_s)
            businessType = args.at(i + 1);
        else if (args.at(i) == u"--size"_s) {
            const QStringList wh = args.at(i + 1).split(u'x');
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        }
    }

    TestPlatform platform;
    // The scripted recognizer in place of the platform's, which is missing here as on the
    // shop's computers: it says so too, except in the scene that dictates.
    const auto recognizer = std::make_shared<FakeSpeechRecognizer>();
    recognizer->init = FakeSpeechRecognizer::Init::Unavailable;
    setSpeechRecognizerForTests(recognizer);
    // The demo company's dates are today's (batches near their expiry, recent sales):
    // the screens must see the same day.
    platform.clock->set(QDateTime::currentDateTime());
    QDir().mkpath(platform.directories().documents());
    TestServer server;
    SyncStandIn sync(server);
    SessionStandIn session(server);
    DemoCompany::seed(sync, session);
    {
        // --business TYPE / --addon NAME: the demo company as another kind of shop.
        QString business;
        QStringList addons;
        for (qsizetype i = 2; i + 1 < args.size(); ++i) {
            if (args.at(i) == u"--business"_s)
                business = args.at(i + 1);
            else if (args.at(i) == u"--addon"_s)
                addons << args.at(i + 1);
        }
        // The dealer hub's scenes need its menu entry, which the distribution add-on shows.
        if ((args.contains(u"--scenes"_s) || args.contains(u"--delivery-scenes"_s)) && !addons.contains(u"distribution"_s))
            addons << u"distribution"_s;
        if (!business.isEmpty() || !addons.isEmpty())
            demoUseBusiness(sync, business, addons);
    }
    if (!businessType.isEmpty())
        DemoCompany::useBusinessType(sync, businessType);
    DemoCompany::serveIdleChangeStream(server);
    // --markup: a listener that no screen may ever reach, named by the records' markup.
    const bool markup = args.contains(u"--markup"_s);
    QTcpServer markupListener;
    QStringList markupFetches, markupFetchesAll;
    if (markup) {
        if (!markupListener.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "view_walk: no loopback listener for --markup\n");
            return 1;
        }
        QObject::connect(&markupListener, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = markupListener.nextPendingConnection()) {
                markupFetches << u"a connection"_s;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &markupFetches] {
                    markupFetches << QString::fromLatin1(socket->readLine()).trimmed();
                    socket->readAll();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        DemoCompany::useMarkupTexts(sync, u"http://127.0.0.1:%1"_s.arg(markupListener.serverPort()));
    }
    QStringList unknownRoutes;
    QMutex unknownMutex;
    // Every text the server answered: the records the screens show.
    RecordWords served;
    // The counter's sale answer, held by the scene that shows a checkout under way until
    // its picture is taken and judged (holds nothing until armed): a fixed delay may run
    // out first on a busy machine, and the sale's end (the cart emptied, the toolbar laid
    // out anew, its dialog opening) would then be drawn or judged instead.
    RouteHold checkoutHold("POST", "/api/sales/fast-billing", 0);
    server.setMiddleware(checkoutHold.middleware([&](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        ScriptedResponse out = next();
        if (out.contentType.find("json") != std::string::npos && !out.body.empty()) {
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.body));
            QMutexLocker lock(&unknownMutex);
            // A record with a name in both languages is named in the page's language,
            // whatever answer (a report, a sync page, a parsed entry) brought it.
            served.addJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        }
        if (out.status == 404) {
            QMutexLocker lock(&unknownMutex);
            unknownRoutes << QString::fromStdString(r.method + " " + r.rawPath);
        }
        return out;
    }));
    const auto takeUnknown = [&] {
        QMutexLocker lock(&unknownMutex);
        QStringList out;
        out.swap(unknownRoutes);
        out.removeDuplicates();
        return out;
    };
    ApiConfig::setServerUrl(server.baseUrl());
    DocNumber::init();
    registerFeatures();
    SessionWiring::install();

    walkPrevious = qInstallMessageHandler(walkHandler);
    auto engine = makeEngine();
    WalkKeys walkKeys;
    engine->rootContext()->setContextProperty(u"walkKeys"_s, &walkKeys);
    QObject::connect(engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError>& errs) {
        QMutexLocker lock(&walkSinkMutex);
        for (const auto& e : errs)
            walkSink << e.toString();
    });
    QQmlComponent component(engine.get(), moduleQmlFile(u"BrovanErpApp"_s), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "view_walk: the root view did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->resize(size);
    watchFrames(window);
    window->show();
    pump(500);

    // Signs in through the login screen's own controller, as the button does.
    auto* login = findInWindow<LoginController>(window);
    if (!login) {
        std::fprintf(stderr, "view_walk: no login screen\n");
        return 1;
    }
    login->setProperty("identifier", QString::fromLatin1(DemoCompany::ownerEmail));
    login->setProperty("password", QString::fromLatin1(DemoCompany::ownerPassword));
    int syncRunsEnded = 0;
    QObject::connect(&syncControllerProvider(), &SyncController::runFinished, [&] { ++syncRunsEnded; });
    login->submit();
    DesktopShellController* shell = nullptr;
    const bool signedIn = pumpUntil([&] { return TokenStore::instance().loggedIn() && (shell = findInWindow<DesktopShellController>(window)); }, 30000);
    if (!signedIn) {
        std::fprintf(stderr, "view_walk: the sign-in did not reach the shell\n%s\n", qPrintable(takeProblems().join(u'\n')));
        return 1;
    }
    // The first sync (export) fills the database before the walk starts. Not merely
    // idle: right after the sign-in the sync may not have begun yet.
    const bool synced = pumpUntil([&] {
        return syncRunsEnded > 0 && server.count("GET", "/api/sync/export") > 0 && !syncControllerProvider().isSyncing();
    }, 60000);
    if (!synced) {
        std::fprintf(stderr, "view_walk: the first sync did not run to its end\n%s\n", qPrintable(takeProblems().join(u'\n')));
        return 1;
    }
    settleWindow(window, 5000);
    QStringList startProblems = takeProblems();
    QStringList startUnknown = takeUnknown();

    QList<WalkEntry> entries;
    collectLeaves(shell->sidebarEntries(), entries);
    const QVariantMap footer = shell->footerEntry();
    if (!footer.isEmpty())
        collectLeaves(QVariantList{footer}, entries);

    QFile summary(outDir + u"/walk.txt"_s);
    QDir().mkpath(outDir);
    if (!summary.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::fprintf(stderr, "view_walk: cannot write %s\n", qPrintable(summary.fileName()));
        return 1;
    }
    const auto line = [&](const QString& text) {
        summary.write(text.toUtf8() + '\n');
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
    };
    int failures = 0;
    if (!startProblems.isEmpty() || !startUnknown.isEmpty()) {
        ++failures;
        line(u"FAIL sign-in: "_s + (startProblems + startUnknown).join(u" | "_s));
    }
    qint64 refusedCustomer = 0;
    if (syncStatus) {
        // The server wants a phone for every contact; a product it refuses for good.
        sync.setFaultPlan([](const RecordedRequest& r, const std::string& path) {
            using D = SyncStandIn::FaultDecision;
            if (r.method == "POST" && path == "/accounting/contacts" && SyncHelpers::isBlank(r.json().object().value(u"phone"_s)))
                return D{D::Kind::Status, 422, QJsonObject{{u"message"_s, u"phone is required"_s}}, 0};
            if (r.method == "POST" && path == "/inventory/products"
                && r.json().object().value(u"name"_s).toString() == u"Mustard oil 5L"_s)
                return D{D::Kind::Status, 422, QJsonObject{{u"message"_s, u"the SKU is taken"_s}}, 0};
            return D{};
        });
        NewContact rahim;
        rahim.name = u"Rahim Store"_s;
        refusedCustomer = QCoro::waitFor(ContactService(ContactRepository(databaseProvider())).addContact(rahim));
        auto queued = databaseProvider().transaction([refusedCustomer](DbConnection& c) {
            c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('INV-OFF-2', ?, 900, 900)"_s,
                {refusedCustomer});
            QJsonObject credit = SyncHelpers::documentPayloadHead(c, std::nullopt, refusedCustomer);
            credit.insert(u"invoiceNumber"_s, u"INV-OFF-2"_s);
            credit.insert(u"totalAmount"_s, 900);
            SyncHelpers::enqueueCreate(c, u"Invoice"_s, c.lastInsertRowId(), credit);
            c.execute(u"INSERT INTO products (name, sale_price) VALUES ('Mustard oil 5L', 950)"_s);
            const qint64 oil = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Product"_s, oil, {{u"name"_s, u"Mustard oil 5L"_s}});
            c.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('INV-OFF-1', 950, 950)"_s);
            const qint64 inv = c.lastInsertRowId();
            c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                      u"VALUES (?, ?, 'Mustard oil 5L', 1, 950, 950)"_s,
                {inv, oil});
            SyncHelpers::enqueueCreate(c, u"Invoice"_s, inv,
                {{u"invoiceNumber"_s, u"INV-OFF-1"_s},
                    {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Mustard oil 5L"_s}, {u"quantity"_s, 1}}}}});
            c.execute(u"INSERT INTO todos (title) VALUES ('Call the supplier'), ('Count the tea')"_s);
        });
        QCoro::waitFor(std::move(queued));
        QCoro::waitFor(syncControllerProvider().pushNow());
        QCoro::waitFor(databaseProvider().run([](DbConnection& c) { DeviceRowsAside::copy(c, Platform::clock().now()); }));
        QCoro::waitFor(databaseProvider().run([](DbConnection& c) { c.execute(u"DELETE FROM todos"_s); }));
        {
            // The panel names the file the rows went to: a file name, as the disk has it.
            QMutexLocker lock(&unknownMutex);
            const QFileInfo db(databaseProvider().filePath());
            for (const QString& f : db.dir().entryList(QDir::Files))
                served.addText(f);
        }
        pump(500);
    }
    // The language and clipping checks of every picture: texts in the other script than
    // the interface's, other than record data (the server's answers, the rows of the
    // local database) and the words below, and figures cut by their own box.
    const QSet<QString> allowedWords{
        // Names of payment services and file formats, written in Latin in Bengali too.
        u"bKash"_s, u"Nagad"_s, u"Rocket"_s, u"Upay"_s, u"PDF"_s, u"CSV"_s, u"XLSX"_s, u"XLS"_s, u"Excel"_s, u"Brovan"_s,
        // Key caps, as the keyboard labels them.
        u"Ctrl"_s, u"Shift"_s, u"Alt"_s, u"Esc"_s, u"Enter"_s, u"Tab"_s, u"Del"_s,
        // Shop abbreviations a shopkeeper reads in Latin letters, and the tax office's
        // (TIN, BIN, TDS, PF are written so on its own Bengali forms).
        u"SKU"_s, u"POS"_s, u"TIN"_s, u"BIN"_s, u"TDS"_s, u"PF"_s,
        // The messaging service and the printer port, named as their makers write them.
        u"WhatsApp"_s, u"USB"_s,
        // Currency codes, as banks and exchange boards write them in Bengali too.
        u"USD"_s, u"EUR"_s, u"GBP"_s, u"INR"_s, u"AED"_s, u"SAR"_s, u"SGD"_s, u"MYR"_s};
    // The record words of the last picture, for the check of what typing shows back.
    RecordWords pictureRecords;
    const auto screenFaults = [&](const QString& lang, const QImage& shot, const QStringList& typed = {}) {
        walkKeys.markTyped(window->contentItem());
        RecordWords records;
        {
            QMutexLocker lock(&unknownMutex);
            records = served;
        }
        for (const QString& t : typed)
            records.addText(t);
        // The program's version is a code, written as released.
        records.addText(QCoreApplication::applicationVersion());
        QCoro::waitFor(databaseProvider().run([&records](DbConnection& c) {
            for (const SqlRow& t : c.query(u"SELECT name FROM sqlite_master WHERE type = 'table'"_s)) {
                const QString table = t.value(u"name"_s).toString();
                QStringList columns;
                for (const SqlRow& col : c.query(u"PRAGMA table_info(\"%1\")"_s.arg(table)))
                    if (col.value(u"type"_s).toString().contains(u"TEXT"_s, Qt::CaseInsensitive)
                        && RecordWords::shownColumn(table, col.value(u"name"_s).toString()))
                        columns << u"\""_s + col.value(u"name"_s).toString() + u'"';
                if (columns.isEmpty())
                    continue;
                // A name and its Bengali twin: each is a record word on its own
                // language's pages only (screens name records in the page's language).
                QStringList names;
                for (const QString& col : columns)
                    names << col.mid(1, col.size() - 2);
                const auto twins = RecordWords::twinKeys(names);
                QSet<QString> paired;
                for (const auto& [en, bn] : twins)
                    paired << en << bn;
                for (const SqlRow& row : c.query(u"SELECT %1 FROM \"%2\""_s.arg(columns.join(u", "_s), table))) {
                    for (const QString& name : names)
                        if (!paired.contains(name))
                            records.addText(row.value(name).toString());
                    for (const auto& [en, bn] : twins)
                        records.addTwins(row.value(en).toString(), row.value(bn).toString());
                }
            }
        }));
        pictureRecords = records;
        QStringList out;
        for (const QString& f : languageFaults(window->contentItem(), lang, records, allowedWords))
            out << u"language: "_s + f;
        for (const QString& f : clippedFigures(window->contentItem())) {
            // The markup's own addresses hold digits and make a name long: not a figure.
            if (markup && f.contains(QString::fromLatin1(walkMarkupMarker)))
                continue;
            out << u"clipped: "_s + f;
        }
        for (const QString& f : unboundedFields(window->contentItem()))
            out << u"length: "_s + f;
        if (markup) {
            for (const QString& f : markupTexts(window->contentItem()))
                out << u"markup: "_s + f;
            if (!markupFetches.isEmpty())
                out << u"fetched: "_s + markupFetches.join(u", "_s);
            markupFetchesAll << markupFetches;
            markupFetches.clear();
        }
        for (const QString& f : clippedChoices(window->contentItem()))
            out << u"clipped: "_s + f;
        // What the picture shows, under the renderer in force: a control's text on its ground.
        for (const QString& f : unreadableControls(window->contentItem(), shot))
            out << u"unreadable: "_s + f;
        for (const QString& f : capitalisedLatin(window->contentItem(), lang != u"bn"_s))
            out << u"capitals: "_s + f;
        return out;
    };
    // Every number box typed into (see typedNumberFaults), then the page's texts judged
    // again: what the typing shows back (a total, the change, a balance) is the program's
    // text and takes the page's digits. A fault the picture already showed is not told twice.
    const auto typingFaults = [&](const QString& lang, const QStringList& shown) {
        walkKeys.forget();
        int typedInto = 0;
        QStringList out = typedNumberFaults(window, lang, &typedInto);
        if (typedInto == 0)
            return out;
        for (const QString& f : languageFaults(window->contentItem(), lang, pictureRecords, allowedWords))
            if (!shown.contains(u"language: "_s + f))
                out << u"after typing, language: "_s + f;
        return out;
    };
    QStringList placeholders;
    for (const QString& lang : languages) {
        Localization::instance().setLanguage(lang);
        QDir().mkpath(outDir + u'/' + lang);
        settleWindow(window, 2000);
        takeProblems();
        // The printed receipt of a counter sale with a split tender, rendered as the
        // print dialog's page would be, and its rows through the language check.
        if (menuWalk && (only.isEmpty() || only.contains(u"receipt"_s))) {
            QVariantList lines;
            RecordWords receiptRecords;
            QCoro::waitFor(databaseProvider().run([&](DbConnection& c) {
                for (const SqlRow& r : c.query(u"SELECT name, sale_price FROM products WHERE sale_price > 0 ORDER BY id LIMIT 2"_s)) {
                    lines << QVariantMap{{u"name"_s, r.value(u"name"_s)}, {u"quantity"_s, 2},
                        {u"total"_s, 2 * r.value(u"sale_price"_s).toDouble()}};
                    receiptRecords.addText(r.value(u"name"_s).toString());
                }
            }));
            double sum = 0;
            for (const QVariant& l : lines)
                sum += l.toMap().value(u"total"_s).toDouble();
            const QVariantMap sale{{u"invoiceNumber"_s, u"POS-00042"_s}, {u"shop"_s, u"নতুন বাজার স্টোর"_s},
                {u"at"_s, Platform::clock().now()}, {u"lines"_s, lines}, {u"discount"_s, 10}, {u"vat"_s, 15},
                {u"total"_s, sum + 5}, {u"tendered"_s, sum + 100}, {u"change"_s, 95},
                {u"payments"_s, QVariantList{QVariantMap{{u"method"_s, u"cash"_s}, {u"amount"_s, 50}},
                                    QVariantMap{{u"method"_s, u"bkash"_s}, {u"amount"_s, sum + 50}}}}};
            receiptRecords.addText(u"নতুন বাজার স্টোর POS-00042"_s);
            QStringList texts;
            for (const auto& [label, amount] : FastBillingController::receiptRows(sale))
                texts << label << amount;
            QImage page(QSize(420, 560), QImage::Format_RGB32);
            page.setDotsPerMeterX(3780);
            page.setDotsPerMeterY(3780);
            page.fill(Qt::white);
            {
                QPainter painter(&page);
                FastBillingController::paintReceipt(painter, QRectF(20, 20, 380, 520), sale);
            }
            const QString png = u"%1/%2/receipt-printed.png"_s.arg(outDir, lang);
            const bool saved = page.save(png);
            // What painting it warned (a font without the page's script) is the receipt's,
            // not the next entry's.
            QStringList problems = takeProblems();
            for (const QString& f : textFaults(texts, lang, receiptRecords, allowedWords))
                problems << u"language: "_s + f;
            if (!problems.isEmpty() || !saved)
                ++failures;
            line(u"%1 %2 receipt-printed %3"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang, problems.join(u" | "_s)));
        }
        if (syncStatus) {
            QQuickItem* indicator = nullptr;
            std::function<void(QQuickItem*)> seek = [&](QQuickItem* item) {
                if (!indicator && item->objectName() == u"syncStatusIndicator"_s)
                    indicator = item;
                for (QQuickItem* child : item->childItems())
                    seek(child);
            };
            seek(window->contentItem());
            if (indicator) {
                auto* status = qvariant_cast<SyncStatusController*>(indicator->property("status"));
                QObject* panel = indicator->findChild<QObject*>(u"syncStatusPanel"_s);
                const auto shot = [&](const QString& name) {
                    pump(1200);
                    const QString png = u"%1/%2-%3.png"_s.arg(outDir, name, lang);
                    const QImage shot = window->grabWindow();
                    const bool saved = shot.save(png);
                    QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot);
                    problems << typingFaults(lang, problems);
                    if (!problems.isEmpty() || !saved)
                        ++failures;
                    line(u"%1 %2 %3 %4"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang, name, problems.join(u" | "_s)));
                };
                QMetaObject::invokeMethod(indicator, "clicked");
                shot(u"sync-status"_s);
                if (status && panel && refusedCustomer > 0) {
                    // The refused customer's form, as "Correct" opens it.
                    QVariantMap form;
                    for (const QVariant& v : status->stuckItems())
                        if (v.toMap().value(u"entityType"_s) == u"Customer"_s)
                            form = v.toMap();
                    QMetaObject::invokeMethod(panel, "openForm", Q_ARG(QVariant, form.value(u"formType"_s)),
                        Q_ARG(QVariant, form.value(u"formProps"_s)));
                    shot(u"sync-correct"_s);
                    // The user gives the phone and saves; the form closes and the panel's
                    // next sync sends the customer, and its sale follows.
                    const Customer loaded = QCoro::waitFor(databaseProvider().selectOne(
                        databaseProvider().customers(), u"WHERE id = ?"_s, {refusedCustomer}));
                    Customer c = loaded;
                    c.phone = u"01711000000"_s;
                    QCoro::waitFor(ContactRepository(databaseProvider()).updateContact(loaded, c));
                    QMetaObject::invokeMethod(panel, "closeForm");
                    pumpUntil([&] { return !syncControllerProvider().isSyncing(); }, 10000);
                    pump(500);
                    pumpUntil([&] { return status->stuckItems().size() == 2; }, 10000);
                    shot(u"sync-corrected"_s);
                    // The product the server will never take: its discard, asked first.
                    qint64 productRow = 0;
                    for (const QVariant& v : status->stuckItems())
                        if (v.toMap().value(u"entityType"_s) == u"Product"_s)
                            productRow = v.toMap().value(u"outboxId"_s).toLongLong();
                    QVariantList ids;
                    QObject::connect(status, &SyncStatusController::discardAsked, status,
                        [&](qint64, const QStringList&, const QVariantList& asked) { ids = asked; }, Qt::SingleShotConnection);
                    status->askDiscard(productRow);
                    pumpUntil([&] { return !ids.isEmpty(); }, 5000);
                    shot(u"sync-discard"_s);
                    QMetaObject::invokeMethod(panel, "confirmDiscardNow");
                    pumpUntil([&] { return status->stuckItems().isEmpty(); }, 10000);
                    shot(u"sync-discarded"_s);
                }
                QQuickItem* esc = window->activeFocusItem();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                if (esc)
                    QCoreApplication::sendEvent(esc, &press);
                pump(400);
            } else {
                ++failures;
                line(u"FAIL %1 sync-status: no sync status in the sidebar"_s.arg(lang));
            }
        }
        int n = 0;
        for (const WalkEntry& e : entries) {
            ++n;
            if (!menuWalk)
                break;
            if (!only.isEmpty() && !only.contains(e.id))
                continue;
            QElapsedTimer took;
            took.start();
            shell->select(e.id);
            // A screen that loads from the server settles once its requests are answered.
            settleWindow(window, 6000);
            const qint64 shown = took.elapsed();
            const QString url = shell->contentFor(e.id).value(u"url"_s).toString();
            const bool placeholder = url.endsWith(u"/UnavailableScreen.qml"_s);
            if (placeholder && lang == languages.first())
                placeholders << e.id + u" ("_s + e.labelEn + u')';
            const QString png = u"%1/%2/%3-%4.png"_s.arg(outDir, lang).arg(n, 3, 10, QChar(u'0')).arg(e.id);
            const QImage shot = window->grabWindow();
            const bool saved = shot.save(png);
            QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot);
            problems << typingFaults(lang, problems);
            if (!problems.isEmpty() || !saved)
                ++failures;
            line(u"%1 %2 %3 %4%5%6"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang, e.id,
                placeholder ? u"[placeholder] "_s : QString(), problems.join(u" | "_s), sceneTime(shown, took.elapsed())));
        }
    }
    // Scenes: screens and dialogs opened from a party list the way its buttons do.
    // --sales-scenes: the parties, sales, purchases and their documents; --office-scenes:
    // the team, HR's people, the settings, expenses, the ledger and the dashboard's pages.
    const bool salesScenes = wants(u"sales"_s);
    const bool officeScenes = wants(u"office"_s);
    if (salesScenes || officeScenes) {
        struct Scene {
            const char* name;
            const char* entry;
            const char* script; // run in the list screen's own context
            QObject* (*find)(QQuickWindow*) = walkPartyList;
            const char* then = ""; // run in the same context after a pause
        };
        // The sale form and the invoice list's dialogs, from the invoice list
        // ("s" is the pushed sale page; "form" its controller).
        // Opened first, then acted on once the page has loaded its rows ("s" is the
        // pushed sale page, "form" its controller).
        const char* const s = "const s = page.StackView.view.currentItem; ";
        const std::string saleScenes[][3] = {
            {"sale-new", "page.newSale()", ""},
            {"sale-lines", "page.newSale()",
                std::string(s) + "s.form.chooseCustomer(0); s.form.pickProduct(0); s.form.pickProduct(1); s.form.pickProduct(2); "
                                 "const r = s.form.lines.rowAt(1); r.editPrice('1'); r.commitPrice(); s.form.discountText = '5'"},
            {"sale-picker-products", "page.newSale()", std::string(s) + "s.form.pickProduct(0); s.productSearch.focusField()"},
            {"sale-picker-customers", "page.newSale()", std::string(s) + "s.customerPicker.focusSearch()"},
            {"sale-edit", "page.edit({ remoteId: 'qs-1', number: 'INV-Q00901' })", ""},
            {"sale-confirm", "page.newSale()",
                std::string(s) + "s.form.chooseCustomer(0); s.form.pickProduct(0); s.form.full(); "
                                 "s.form.receivedText = String(Math.round(s.form.totalReceivable) + 50); "
                                 "s.form.chooseExcess('advance'); s.form.complete()"},
            {"invoice-payments",
                "for (let i = 0; i < page.model.count; ++i) if (page.model.invoiceAt(i).remoteId === 'qs-2') { ctl.deleteInvoice(page.model.invoiceAt(i)); break }",
                ""},
        };
        // Finds an item by its object name below another (menus, dialog buttons).
        static const char* const byName = "function byName(o, n) { if (!o) return null; if (o.objectName === n) return o;"
                                          " const c = o.children || []; for (let i = 0; i < c.length; ++i) {"
                                          " const r = byName(c[i], n); if (r) return r } return null } ";
        const auto withFinder = [](const char* script) { return QString::fromLatin1(byName) + QString::fromUtf8(script); };
        const Scene partyScenes[] = {
            {"new-customer", "customers.list", "page.addContact()"},
            {"new-supplier", "suppliers.list", "page.addContact()"},
            {"edit-customer", "customers.list",
                "page.StackView.view.push(Qt.resolvedUrl('AddContactScreen.qml'), { contactId: ctl.rows[0].localId })"},
            {"import-dialog", "customers.list", "importDialog.open()"},
            {"filters-set", "customers.list", "ctl.setBalance('due'); ctl.setTierFilter('regular')"},
            {"suppliers-filtered", "suppliers.list", "ctl.setSearch('Distribution'); ctl.setSort('balance')"},
            {"picker", "customers.list",
                "const c = Qt.createComponent('PartyPickerDialog.qml'); const d = c.createObject(page, { partyType: 'customer' }); d.open()"},
            {"picker-supplier", "suppliers.list",
                "const c = Qt.createComponent('PartyPickerDialog.qml'); const d = c.createObject(page, { partyType: 'supplier' }); d.open()"},
            // Server sales orders, delivery notes and the sales return.
            {"orders-menu", "sales.orders", "byName(page, 'orderMenu_so-2').clicked()", walkOrderList},
            {"orders-menu-draft", "sales.orders", "byName(page, 'orderMenu_so-1').clicked()", walkOrderList},
            {"delivery-dialog", "sales.orders", "ctl.openDelivery('so-3')", walkOrderList},
            // A long order: the first row typed into, scrolled out of the list and back
            // (it shows what was typed); then the last row typed into and shown.
            {"delivery-scrolled", "sales.orders", "ctl.openDelivery('so-8')", walkOrderList,
                "const d = page.lastDialog.contentItem; const l = byName(d, 'deliveryLines');"
                " const f = byName(d, 'qty_sol-so-8-2'); walkKeys.type(f, '3'); f.textEdited(); l.positionViewAtEnd();"
                " l.positionViewAtBeginning()"},
            {"delivery-scrolled-end", "sales.orders", "ctl.openDelivery('so-8')", walkOrderList,
                "const d = page.lastDialog.contentItem; const l = byName(d, 'deliveryLines');"
                " const f = byName(d, 'qty_sol-so-8-2'); walkKeys.type(f, '3'); f.textEdited(); l.positionViewAtEnd();"
                " const g = byName(d, 'qty_sol-so-8-14'); walkKeys.type(g, '0.5'); g.textEdited(); l.positionViewAtBeginning();"
                " l.positionViewAtEnd()"},
            {"invoice-error", "sales.orders",
                "ctl.openInvoice('so-4'); byName(page.lastDialog.contentItem, 'createInvoiceButton').clicked()", walkOrderList},
            {"invoice-dialog", "sales.orders", "ctl.openInvoice('so-2')", walkOrderList},
            {"reverse-dialog", "sales.delivery-notes", "page.askReverse(ctl.rows.find((r) => r.canReverse))",
                walkDeliveryNotes},
            {"notes-search", "sales.delivery-notes", "ctl.searchQuery = 'SO-2026-104'", walkDeliveryNotes},
            {"return-walkin", "sales.returns",
                "ctl.changed.connect(() => { if (ctl.hasSale && ctl.refundTotal === 0) { ctl.increase(0); ctl.increase(1);"
                " ctl.increase(1); ctl.increase(1) } }); ctl.invoiceNumber = 'INV-R001'; ctl.lookup()",
                walkSalesReturn},
            {"return-customer", "sales.returns",
                "ctl.changed.connect(() => { if (ctl.hasSale && ctl.refundTotal === 0) { ctl.refundMode = 'credit';"
                " ctl.increase(0); ctl.increase(1) } }); ctl.invoiceNumber = 'INV-R002'; ctl.lookup()",
                walkSalesReturn},
            {"return-result", "sales.returns",
                "ctl.changed.connect(() => { if (ctl.hasSale && ctl.refundTotal === 0) { ctl.refundMode = 'credit';"
                " ctl.increase(1); ctl.note = 'box torn'; ctl.submit() } }); ctl.invoiceNumber = 'INV-R002'; ctl.lookup()",
                walkSalesReturn},
            // The purchase return form from the goods-received-note list: the demo's
            // three-line note with two lines chosen, and a note id no server can know.
            {"purchase-return-form", "purchase.grn",
                "for (let i = 0; i < ctl.count; ++i) if (ctl.row(i).remoteId === 'grn-r1') { const spec = ctl.returnScreen(ctl.row(i));"
                " const f = page.StackView.view.push(spec.url, spec.properties).controller;"
                " f.changed.connect(() => { if (f.hasGrn && f.returnTotal === 0) { f.increase(0); f.increase(0); f.increase(2) } }) }",
                walkGrnList},
            {"purchase-return-failed", "purchase.grn",
                "page.StackView.view.push(Qt.resolvedUrl('CreatePurchaseReturnScreen.qml'), { grnId: '..' })", walkGrnList},
        };
        // From the quotation list: the two document forms (filled as a user would), the
        // item dialog, a search that matches nothing, and the credit-limit banner alone.
        const Scene quotationScenes[] = {
            {"quotation-form", "sales.quotations",
                "const f = page.StackView.view.push(Qt.resolvedUrl('CreateQuotationScreen.qml')); f.cart.clear();"
                "f.cart.setCustomerFrom({ id: 1, name: 'রহিম স্টোর' });"
                "f.ctl.confirmItem({ id: 1, name: 'মিনিকেট চাল 25 kg' }, {}, '4', '1850');"
                "f.ctl.confirmItem({ id: 9, name: 'সয়াবিন তেল 5 L' }, {}, '2.5', '870'); f.ctl.setTaxText('250')"},
            {"sales-order-form", "sales.quotations",
                "const f = page.StackView.view.push(Qt.resolvedUrl('CreateSalesOrderScreen.qml')); f.cart.clear();"
                "f.ctl.confirmItem({ id: 4, name: 'মসুর ডাল 5 kg' }, {}, '10', '320'); f.ctl.setDiscountText('100')"},
            {"sales-order-delivery", "sales.quotations",
                "const f = page.StackView.view.push(Qt.resolvedUrl('CreateSalesOrderScreen.qml')); f.cart.clear();"
                "f.cart.setCustomerFrom({ id: 2, name: 'করিম ট্রেডার্স' });"
                "f.ctl.confirmItem({ id: 4, name: 'মসুর ডাল 5 kg' }, {}, '10', '320');"
                "f.ctl.setDeliveryDate(new Date(new Date().getTime() + 3 * 86400000))"},
            {"item-dialog", "sales.quotations",
                "const f = page.StackView.view.push(Qt.resolvedUrl('CreateQuotationScreen.qml')); f.cart.clear();"
                "f.openItemDialog({ id: 1, name: 'মিনিকেট চাল 25 kg', salePrice: 1850 }, null)"},
            {"quotation-no-match", "sales.quotations", "ctl.search = 'zzz-none'"},
            {"credit-limit-banner", "sales.quotations",
                "Qt.createQmlObject('import Brovan; CreditLimitBanner { x: 24; y: 430; width: 640; amount: 2500.5;"
                " customer: ({ id: 1, name: \\'রহিম স্টোর\\', creditLimit: 1000, openingBalance: 800 }) }', page)"},
        };
        // The receipt views: a synced sale of the demo, a sale made here and not yet
        // sent, a local quotation; the printer picker with two queues and its network form.
        platform.rawPrinter->queueNames = {u"POS-80 (USB)"_s, u"Counter-2"_s};
        {
            // The system's printer queues are named by whoever set them up: record data.
            QMutexLocker lock(&unknownMutex);
            for (const QString& q : platform.rawPrinter->queueNames)
                served.addText(q);
        }
        const auto [syncedSale, localSale, quotation] = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
            const QVariant synced = c.scalar(u"SELECT id FROM invoices WHERE invoice_number = 'INV-NB-50021'"_s);
            const QVariant customer = c.scalar(u"SELECT id FROM customers WHERE contact_type = 'customer' ORDER BY id LIMIT 1"_s);
            c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, discount, grand_total, paid_amount, status) "
                   "VALUES ('INV-K7-20260416', ?, 760, 10, 750, 750, 'Paid')"_s, {customer});
            const qint64 local = c.lastInsertRowId();
            c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                   "VALUES (?, 1, 'Tea 400g', 2, 185, 370), (?, 2, 'Rice 5 kg', 1, 390, 390)"_s, {local, local});
            c.execute(u"INSERT INTO quotations (quotation_no, customer_id, sub_total, discount, tax, grand_total) "
                   "VALUES ('QUO-K7-1207', ?, 2100, 100, 300, 2300)"_s, {customer});
            const qint64 quote = c.lastInsertRowId();
            c.execute(u"INSERT INTO quotation_items (quotation_id, product_id, product_name, quantity, unit_price, total) "
                   "VALUES (?, 1, 'চা পাতা (৪০০ গ্রাম)', 6, 185, 1110), (?, 3, 'সয়াবিন তেল ১ লিটার', 5.5, 180, 990)"_s, {quote, quote});
            return std::tuple<qint64, qint64, qint64>{synced.toLongLong(), local, quote};
        }));
        const QString openInvoice = u"const spec = AppMenu.resolveType('InvoiceReceiptScreen', 'x', 'x', { invoiceId: %1 }); "
                                    "const p = page.StackView.view.push(spec.url, spec.properties);"_s;
        const QString printScenes[][2] = {
            {u"receipt-invoice-synced"_s, openInvoice.arg(syncedSale)},
            {u"receipt-invoice-local"_s, openInvoice.arg(localSale)},
            {u"receipt-quotation"_s,
                u"const spec = AppMenu.resolveType('QuotationReceiptScreen', 'x', 'x', { quotationId: %1 }); "
                "page.StackView.view.push(spec.url, spec.properties)"_s.arg(quotation)},
            {u"printer-picker"_s, openInvoice.arg(syncedSale) + u" p.controller.listPrinters()"_s},
            {u"printer-network"_s, openInvoice.arg(syncedSale)
                    + u" p.openPicker(['POS-80 (USB)']).showNetwork = true"_s},
        };
        // The new purchase, pushed from the supplier list as the supplier profile does
        // (the cart cleared and preset): empty, owing the supplier with each payment
        // status, a supplier with last costs (the hints under the costs), the picker open.
        const auto [supplierOne, supplierOneName] = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
            const QVariant id = c.scalar(u"SELECT id FROM customers WHERE remote_id = 'sup-1'"_s);
            const QVariant name = c.scalar(u"SELECT name FROM customers WHERE remote_id = 'sup-1'"_s);
            return std::pair<qint64, QString>{id.toLongLong(), name.toString()};
        }));
        const QString openPurchase = u"PurchaseCart.clearCart(); %1"
                                     "page.StackView.view.push(AppMenu.resolveType('CreatePurchaseScreen', 'x', 'x', {}).url)"_s;
        const QString owing = u"PurchaseCart.setSupplierFrom({ id: %1, name: '%2', contactType: 'supplier', openingBalance: 2500,"
                              " phone: '01711-000111', areaZone: 'Kawran Bazar' }); "_s.arg(supplierOne).arg(supplierOneName);
        const QString withLastCosts = u"PurchaseCart.setSupplierFrom({ id: %1, remoteId: 'sup-1', name: '%2',"
                                      " contactType: 'supplier' }); "_s.arg(supplierOne).arg(supplierOneName);
        const QString lines = u"const s = page.StackView.view.currentItem; s.form.pickProduct(0); s.form.pickProduct(1); "
                              "s.form.pickProduct(2); "_s;
        const QString purchaseScenes[][3] = {
            {u"purchase-new"_s, openPurchase.arg(QString()), QString()},
            {u"purchase-outstanding"_s, openPurchase.arg(owing), lines + u"s.form.paidText = '1000'"_s},
            {u"purchase-fully-paid"_s, openPurchase.arg(owing), lines + u"s.form.discountText = '5'; s.form.full()"_s},
            {u"purchase-advance"_s, openPurchase.arg(owing),
                lines + u"s.form.paidText = String(Math.round(s.form.payable) + 750)"_s},
            {u"purchase-last-costs"_s, openPurchase.arg(withLastCosts), lines},
            {u"purchase-supplier-picker"_s, openPurchase.arg(QString()),
                u"const s = page.StackView.view.currentItem; s.supplierPicker.focusSearch()"_s},
        };
        // From the purchase lists: the order form and the goods-received-note form, filled
        // through their carts (the note's form is opened again so its fields show them).
        const auto purchaseFormScenes = [] {
            // A text as a JavaScript string literal.
            const auto jsText = [](const QString& text) {
                return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
            };
            const auto [vendor, vendorName, products] = QCoro::waitFor(databaseProvider().run([jsText](DbConnection& c) {
                const auto s = c.query(u"SELECT id, name FROM customers WHERE contact_type = 'supplier' ORDER BY id LIMIT 1"_s);
                QStringList picks;
                for (const SqlRow& r : c.query(u"SELECT id, name, cost_price FROM products WHERE cost_price > 0 ORDER BY id LIMIT 3"_s))
                    picks << u"{ id: %1, name: %2, costPrice: %3 }"_s.arg(r.value(u"id"_s).toLongLong())
                                 .arg(jsText(r.value(u"name"_s).toString()))
                                 .arg(r.value(u"cost_price"_s).toDouble());
                return std::tuple<qint64, QString, QStringList>{s.empty() ? 0 : s.front().value(u"id"_s).toLongLong(),
                    s.empty() ? QString() : s.front().value(u"name"_s).toString(), picks};
            }));
            const QString supplier = u"{ id: %1, name: %2 }"_s.arg(vendor).arg(jsText(vendorName));
            QString order = u"const f = page.StackView.view.push(Qt.resolvedUrl('CreatePurchaseOrderScreen.qml')); f.cart.clear();"
                            "f.cart.setCustomerFrom(%1); f.ctl.setExpectedDate(new Date(new Date().getTime() + 5 * 86400000));"_s.arg(supplier);
            QString note = u"const v = page.StackView.view; let f = v.push(Qt.resolvedUrl('CreateGrnScreen.qml'));"
                           "f.ctl.setSupplierFrom(%1);"_s.arg(supplier);
            for (qsizetype i = 0; i < products.size(); ++i) {
                order += u"f.ctl.confirmItem(%1, {}, '%2', f.ctl.initialPriceText(%1, {}));"_s.arg(products[i]).arg(12 * (i + 1));
                note += u"f.ctl.addProduct(%1); f.ctl.editReceived(%1.id, '%2');"_s.arg(products[i]).arg(6 * (i + 1));
            }
            note += u"v.pop(); v.push(Qt.resolvedUrl('CreateGrnScreen.qml'))"_s;
            return std::array<std::array<QString, 3>, 2>{{{u"purchase-order-form"_s, u"purchase.orders"_s, order},
                {u"grn-form"_s, u"purchase.grn"_s, note}}};
        }();
        for (const QString& lang : languages) {
            Localization::instance().setLanguage(lang);
            settleWindow(window, 2000);
            takeProblems();
            // One scene: the list of the entry, a script in its page's context, after a
            // pause the second script (when given), then the screenshot.
            // Whether the scenes below belong to an area this run plays.
            bool playing = officeScenes;
            const auto play = [&](const char* entry, QObject* (*listOf)(QQuickWindow*), const QString& name,
                                  const QString& script, const QString& then, int settleMs) {
                // --only narrows the scenes to those of the named entries as well.
                if (!playing || (!only.isEmpty() && !only.contains(QString::fromLatin1(entry))))
                    return;
                QElapsedTimer took;
                took.start();
                shell->select(QString::fromLatin1(entry));
                settleWindow(window, 4000);
                QObject* list = listOf(window);
                QQmlContext* context = list ? qmlContext(list) : nullptr;
                QObject* page = context ? context->contextObject() : nullptr;
                QString failure;
                const auto evaluate = [&](const QString& code) {
                    QQmlExpression run(context, page, code);
                    run.evaluate();
                    if (run.hasError())
                        failure = run.error().toString();
                };
                if (!page)
                    failure = u"no list on "_s + QString::fromLatin1(entry);
                else {
                    evaluate(script);
                    if (!then.isEmpty() && failure.isEmpty()) {
                        settleWindow(window, 4000);
                        evaluate(then);
                    }
                }
                settleWindow(window, std::max(settleMs, 4000));
                const qint64 shown = took.elapsed();
                const QString png = u"%1/%2/scene-%3.png"_s.arg(outDir, lang, name);
                const QImage shot = window->grabWindow();
                const bool saved = shot.save(png);
                QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot);
                problems << typingFaults(lang, problems);
                if (!failure.isEmpty())
                    problems.prepend(failure);
                if (!problems.isEmpty() || !saved)
                    ++failures;
                // Another entry drops the list with its pushed pages and dialogs.
                dropPages(window);
                settleWindow(window, 3000);
                takeProblems();
                line(u"%1 %2 scene %3 %4%5"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang, name,
                    problems.join(u" | "_s), sceneTime(shown, took.elapsed())));
            };
            // The team pages from the settings hub, on the demo company's users and roles:
            // the user list with a user's panel open, and the role editor on a role of its own.
            const auto settingsHub = [](QQuickWindow* w) -> QObject* { return findInWindow<SettingsHubController>(w); };
            play("settings", settingsHub, u"team-users"_s, u"page.open('DesktopUsersScreen', '', {})"_s,
                u"page.StackView.view.currentItem.selectedId = 'usr-2'"_s, 1500);
            play("settings", settingsHub, u"team-role-editor"_s, u"page.open('DesktopRolesScreen', '', {})"_s,
                u"page.StackView.view.currentItem.selectedId = 'role-2'"_s, 1500);
            play("settings", settingsHub, u"team-branches"_s, u"page.open('BranchesSettingsScreen', '', {})"_s,
                u"page.StackView.view.currentItem.selectedId = 'br-2'"_s, 1500);
            play("settings", settingsHub, u"team-company-switch"_s, u"page.open('CompanySwitchScreen', '', {})"_s, {}, 1500);
            // The HR people screens: a synced and a terminated employee's profile, the new
            // employee form, the edit dialog, the service book form, the settlement and the
            // termination's date, the register searched and the employee picker.
            {
                const auto staffList = [](QQuickWindow* w) -> QObject* { return findInWindow<EmployeeListController>(w); };
                const auto pickRow = [](const char* name) {
                    return u"for (const r of ctl.rows) if (r.fullName === '%1') ctl.selectedId = r.id"_s.arg(QString::fromLatin1(name));
                };
                const QString profile = QString::fromLatin1(byName) + u"const p = byName(page, 'employeeProfileScreen'); "_s;
                play("hr.employees", staffList, u"hr-profile"_s, pickRow("Rina Akter"), {}, 2500);
                play("hr.employees", staffList, u"hr-profile-left"_s, pickRow("Habib Rahman"), {}, 2500);
                play("hr.employees", staffList, u"hr-search"_s, u"walkKeys.type(search, 'ka'); ctl.search('ka')"_s, {}, 1000);
                play("hr.employees", staffList, u"hr-add-employee"_s, u"page.openAdd()"_s, {}, 1500);
                play("hr.employees", staffList, u"hr-edit-employee"_s, pickRow("Rina Akter"), profile + u"p.openEdit()"_s, 1500);
                play("hr.employees", staffList, u"hr-service-book-form"_s, pickRow("Rina Akter"), profile + u"p.openServiceBookForm()"_s, 1500);
                play("hr.employees", staffList, u"hr-settlement"_s, pickRow("Rina Akter"), profile + u"p.openSettlement()"_s, 2000);
                play("hr.employees", staffList, u"hr-terminate-day"_s, pickRow("Rina Akter"), profile + u"p.openTerminate()"_s, 1200);
                play("hr.employees", staffList, u"hr-picker"_s,
                    u"const c = Qt.createComponent('EmployeePickerDialog.qml'); const d = c.createObject(page, {}); d.open()"_s, {}, 1500);
            }
            playing = salesScenes;
            // The electronics shop and the EMI contracts (with --business electronics, or
            // --addon emi for the EMI hub): each screen opened as its buttons open it.
            {
                const auto eleList = [](QQuickWindow* w) -> QObject* { return findInWindow<EleListController>(w); };
                const QString top = u"const v = page.StackView.view; const t = v.currentItem; "_s;
                const QString eleScenes[][4] = {
                    {u"stock.electronics_serials"_s, u"ele-serials-in-stock"_s, u"ctl.filter = 'in_stock'"_s, {}},
                    {u"stock.electronics_serials"_s, u"ele-serials-menu"_s, withFinder("byName(page, 'serialActions').clicked()"), {}},
                    {u"stock.electronics_serials"_s, u"ele-serial-edit"_s, u"editDialog.unit = ctl.rows[11]; editDialog.open()"_s, {}},
                    {u"stock.electronics_serials"_s, u"ele-add-bulk"_s, u"page.StackView.view.push(Qt.resolvedUrl('AddSerialsScreen.qml'))"_s,
                        top + u"t.openBulk('SN-1001\\nSN-1002, 356938035643809\\n490154203237518')"_s},
                    {u"stock.electronics_serials"_s, u"ele-add-warning"_s, u"page.StackView.view.push(Qt.resolvedUrl('AddSerialsScreen.qml'))"_s,
                        top + u"t.controller.pasteBulk('SN-1001\\nSN-1002, 356938035643809\\n356938035643808'); t.chooseProduct(0); t.controller.save(false)"_s},
                    {u"stock.electronics_warranty"_s, u"ele-warranty-found"_s, u"walkKeys.type(field, 'SN-A15-0003'); page.find('SN-A15-0003')"_s, {}},
                    {u"stock.electronics_warranty"_s, u"ele-warranty-90"_s, u"expiring.filter = '90'"_s, {}},
                    {u"sales.electronics_service"_s, u"ele-job-create"_s, u"page.newJob()"_s, {}},
                    {u"sales.electronics_service"_s, u"ele-job-update"_s, u"page.update(ctl.rows[1])"_s, {}},
                    {u"sales.electronics"_s, u"ele-sales"_s, u"page.open('ElectronicsSalesScreen.qml')"_s, {}},
                    {u"sales.electronics"_s, u"ele-sale-detail"_s,
                        u"page.StackView.view.push(Qt.resolvedUrl('ElectronicsSaleDetailScreen.qml'), { saleId: 'es-1' })"_s, {}},
                    {u"sales.electronics"_s, u"ele-sale-collect"_s,
                        u"page.StackView.view.push(Qt.resolvedUrl('ElectronicsSaleDetailScreen.qml'), { saleId: 'es-1' })"_s,
                        top + u"t.collect(t.controller.rows[2])"_s},
                    {u"sales.electronics_collection"_s, u"ele-overdue-collect"_s, u"page.collect(ctl.rows[0])"_s, {}},
                    {u"emi"_s, u"emi-contracts"_s, u"page.open('EmiContractsScreen.qml')"_s, {}},
                    {u"emi"_s, u"emi-overdue"_s, u"page.open('EmiOverdueScreen.qml')"_s, {}},
                    {u"emi"_s, u"emi-payment"_s, u"page.open('EmiOverdueScreen.qml')"_s, top + u"t.collect(t.controller.rows[0])"_s},
                };
                for (const auto& es : eleScenes) {
                    const QByteArray entry = es[0].toLatin1();
                    if (!only.isEmpty() && !only.contains(es[0]))
                        continue;
                    bool shown = false;
                    for (const WalkEntry& e : entries)
                        shown = shown || e.id == es[0];
                    if (shown)
                        play(entry.constData(), eleList, es[1], es[2], es[3], 1500);
                }
            }
            const auto invoiceList = [](QQuickWindow* w) -> QObject* { return findInWindow<InvoiceListController>(w); };
            for (const Scene& scene : partyScenes)
                play(scene.entry, scene.find, QString::fromLatin1(scene.name), withFinder(scene.script),
                    *scene.then ? withFinder(scene.then) : QString(), 1200);
            for (const auto& ps : printScenes)
                play("customers.list", walkPartyList, ps[0], ps[1], {}, 1200);
            // The synced sale's VAT invoice (Mushak 6.3), opened from its receipt: the same
            // seller and VAT as the receipt scene above.
            play("customers.list", walkPartyList, u"mushak63-synced"_s, openInvoice.arg(syncedSale),
                u"const r = page.StackView.view.currentItem; r.openMushak63(r.controller.serverInvoiceId)"_s, 2500);
            playing = officeScenes;
            // The settings pages, each opened from its hub tile (the row-editing pages are
            // handed the hub's row); the hub once more in the dark theme.
            const auto tile = [](const char* type) {
                return u"page.tileAction(page.children_.find(c => c.type === '%1'))"_s.arg(QString::fromLatin1(type));
            };
            const std::array<std::array<QString, 3>, 12> settingsScenes{{
                {u"settings-hub-dark"_s, u"ThemeController.set(ThemeController.Dark)"_s, {}},
                {u"settings-company"_s, u"ThemeController.set(ThemeController.System); "_s + tile("DesktopCompanySettingsScreen"), {}},
                {u"settings-regional"_s, tile("DesktopRegionalSettingsScreen"), {}},
                {u"settings-tax"_s, tile("DesktopTaxSettingsScreen"), {}},
                {u"settings-transaction-fixed-date"_s, tile("DesktopTransactionSettingsScreen"),
                    u"const f = page.StackView.view.currentItem.controller; f.set('defaultDateMode', 'custom'); "
                    u"f.pickDate(new Date(2027, 2, 5))"_s},
                {u"settings-documents-tax"_s, tile("DocumentTaxSettingsScreen"), {}},
                {u"settings-inventory"_s, tile("InventorySettingsScreen"), {}},
                {u"settings-features"_s, tile("FeaturesSettingsScreen"), {}},
                {u"settings-marketplace"_s, tile("MarketplaceSettingsScreen"), {}},
                {u"settings-loyalty"_s, tile("LoyaltySettingsScreen"), {}},
                {u"settings-custom-fields"_s, tile("CustomFieldsScreen"), {}},
                {u"settings-notifications"_s, tile("NotificationsSettingsScreen"), {}},
            }};
            for (const auto& ss : settingsScenes)
                play("settings", walkSettingsHub, ss[0], ss[1], ss[2], 1500);
            playing = salesScenes;
            // The Sunday filter, which leaves out the customer whose day the server spelled its own way ("Sunday").
            play("customers.list", walkPartyList, u"sunday-filter"_s, u"ctl.setDayFilter('sunday')"_s, {}, 1200);
            // The party pages, each tab: the demo's customer with a long account, and a supplier.
            {
                const auto [hasan, supplier] = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
                    return std::pair<qint64, qint64>{
                        c.scalar(u"SELECT id FROM customers WHERE remote_id = 'cus-hasan'"_s).toLongLong(),
                        c.scalar(u"SELECT id FROM customers WHERE remote_id = 'sup-1'"_s).toLongLong()};
                }));
                const QString openPage = u"page.openScreen('%1', 'x', 'x', { contact: ctl.contactMap(%2) })"_s;
                const QString tab = u"page.StackView.view.currentItem.controller.tab = %1"_s;
                for (int t = 0; t < 3; ++t) {
                    play("customers.list", walkPartyList, u"customer-profile-tab%1"_s.arg(t),
                        openPage.arg(u"CustomerProfileScreen"_s).arg(hasan), tab.arg(t), 1200);
                    play("suppliers.list", walkPartyList, u"supplier-profile-tab%1"_s.arg(t),
                        openPage.arg(u"SupplierProfileScreen"_s).arg(supplier), tab.arg(t), 1200);
                }
            }
            // A contact seen by a profile that may only view the lists: read-only.
            {
                const SessionProfile owner = SessionProfileStore::current();
                const auto viewer = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 99}}},
                    {u"permissions"_s, QJsonArray{u"sales.order.view"_s, u"purchasing.po.view"_s}}});
                if (viewer)
                    QCoro::waitFor(SessionProfileStore::save(*viewer));
                play("customers.list", walkPartyList, u"contact-read-only"_s,
                    u"page.StackView.view.push(Qt.resolvedUrl('AddContactScreen.qml'), { contactId: ctl.rows[0].localId })"_s, {},
                    1500);
                QCoro::waitFor(SessionProfileStore::save(owner));
            }
            // The dues while the server cannot be asked: a sale made here shows in the
            // local figure, not under an older server figure.
            if (playing)
                sync.inject({"GET", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 6});
            const QString offlineBuyer = QCoro::waitFor(databaseProvider().run([lang](DbConnection& c) {
                const auto r = c.query(u"SELECT id, name FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL "
                                       u"ORDER BY id LIMIT 1"_s);
                if (r.empty())
                    return QString();
                c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status) "
                          u"VALUES (?, ?, 500, 500, 0, 'Pending')"_s,
                    {u"OFF-500-"_s + lang, r.front().value(u"id"_s)});
                return r.front().value(u"name"_s).toString();
            }));
            play("customers.list", walkPartyList, u"dues-offline"_s,
                u"ctl.setSearch('%1')"_s.arg(offlineBuyer), {}, 2500);
            const auto quotationList = [](QQuickWindow* w) -> QObject* { return findInWindow<QuotationListController>(w); };
            for (const Scene& scene : quotationScenes)
                play(scene.entry, quotationList, QString::fromLatin1(scene.name), QString::fromUtf8(scene.script), {}, 1200);
            playing = officeScenes;
            // Expenses recorded on this device (the change log brings none), on the demo
            // accounts the pull brought; then the list, its detail, the form and the
            // recurring bills with their form.
            QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
                if (c.scalar(u"SELECT count(*) FROM expenses"_s).toInt() > 0)
                    return;
                // Cash, the bank's current account and three heads of the demo's chart
                // (a scene below fails when they are missing: no expense to open).
                const auto accounts = c.select(AccountsTable(), u"WHERE code IN ('1110', '1121', '5200', '5300', '5400') ORDER BY code"_s);
                if (accounts.size() < 5)
                    return;
                const QDateTime now = QDateTime::currentDateTime();
                const auto& cash = accounts[0];
                const auto& bank = accounts[1];
                const auto& rent = accounts[2];
                const auto& wages = accounts[3];
                const auto& utilities = accounts[4];
                c.transaction([&](DbConnection& tx) {
                    ExpenseRepository::writeExpense(tx, rent, now.addDays(-3), u"মার্চ মাসের ভাড়া"_s, bank, 15000, u"হাজী রহমান"_s);
                    ExpenseRepository::writeExpense(tx, utilities, now.addDays(-1), std::nullopt, cash, 2350.5, u"ডেসকো"_s);
                    ExpenseRepository::writeExpense(tx, wages, now, u"Helper for the wholesale market run"_s, cash, 600, u""_s);
                    ExpenseRepository::writeExpense(tx, utilities, now, std::nullopt, cash, 180, std::nullopt);
                    return 0;
                });
            }));
            const auto expenseList = [](QQuickWindow* w) -> QObject* { return findInWindow<ExpenseListController>(w); };
            const auto recurringList = [](QQuickWindow* w) -> QObject* { return findInWindow<RecurringInvoiceListController>(w); };
            play("accounts.expenses", expenseList, u"expense-list"_s, u"ctl.count"_s, {}, 1500);
            play("accounts.expenses", expenseList, u"expense-detail"_s,
                u"if (ctl.count === 0) throw new Error('no expense to open'); "
                u"detail.expenseId = ctl.row(0).id; detail.openedRow = ctl.openDetail(ctl.row(0).id); detail.open()"_s, {}, 1500);
            play("accounts.expenses", expenseList, u"expense-form"_s, u"page.openScreen(ctl.newExpenseScreen())"_s, {}, 1500);
            play("accounts.recurring", recurringList, u"recurring-list"_s, u"ctl.count"_s, {}, 1500);
            play("accounts.recurring", recurringList, u"recurring-form"_s, u"page.openScreen(ctl.newTemplateScreen())"_s, {}, 1500);
            const auto scheduleList = [](QQuickWindow* w) -> QObject* { return findInWindow<CollectionScheduleController>(w); };
            play("customers.collection", scheduleList, u"collection-include-paid"_s, u"ctl.includePaid = true"_s, {}, 1500);
            playing = salesScenes;
            // The quotation list with no quotation at all: the rows are set aside for the
            // shot and put back after it (a row a pull brought meanwhile stays as it came).
            QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
                c.execute(u"CREATE TEMP TABLE walk_quotations_aside AS SELECT * FROM quotations"_s);
                c.execute(u"DELETE FROM quotations WHERE id > 0"_s);
            }));
            play("sales.quotations", quotationList, u"quotation-list-empty"_s, u"ctl.search = ''"_s, {}, 1200);
            QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
                c.execute(u"INSERT INTO quotations SELECT * FROM walk_quotations_aside a WHERE a.id NOT IN (SELECT id FROM quotations) "
                          "AND (a.remote_id IS NULL OR a.remote_id NOT IN (SELECT remote_id FROM quotations WHERE remote_id IS NOT NULL))"_s);
                c.execute(u"DROP TABLE walk_quotations_aside"_s);
            }));
            for (const auto& [name, script, then] : saleScenes)
                play("sales.invoices", invoiceList, QString::fromStdString(name), QString::fromStdString(script),
                    QString::fromStdString(then), 1500);
            for (const auto& ps : purchaseScenes)
                play("suppliers.list", walkPartyList, ps[0], ps[1], ps[2], 1500);
            const auto orderList = [](QQuickWindow* w) -> QObject* { return findInWindow<PurchaseOrderListController>(w); };
            const auto grnList = [](QQuickWindow* w) -> QObject* { return findInWindow<GrnListController>(w); };
            for (const auto& [name, entry, script] : purchaseFormScenes)
                play(entry.toLatin1().constData(), entry == u"purchase.grn"_s ? +grnList : +orderList, name, script, {}, 1200);
            // The purchase list searched, a purchase's view, and the bills with a chip
            // chosen and the approval dialog of a draft.
            const auto purchaseList = [](QQuickWindow* w) -> QObject* { return findInWindow<PurchaseListModel>(w); };
            const auto billsList = [](QQuickWindow* w) -> QObject* { return findInWindow<PurchaseBillsController>(w); };
            play("purchase.list", purchaseList, u"purchase-search"_s, u"walkKeys.type(searchField, 'meghna')"_s, {}, 1200);
            play("purchase.list", purchaseList, u"purchase-view"_s, u"page.view(1)"_s, {}, 1500);
            play("purchase.bills", billsList, u"bills-overdue"_s, u"ctl.statusFilter = 'overdue'"_s, {}, 1500);
            play("purchase.bills", billsList, u"bills-approve"_s, u""_s,
                u"for (let i = 0; i < ctl.rows.length; ++i) if (ctl.rows[i].draft) { page.tapped(i); break }"_s, 1200);
            playing = officeScenes;
            // The ledger: the chart under a filter and its new-account dialog, a journal
            // entry's detail, the entry form filled and the void dialog, and both payment
            // forms with a party that owes (or is owed) money.
            const auto chartList = [](QQuickWindow* w) -> QObject* { return findInWindow<ChartOfAccountsController>(w); };
            const auto journalList = [](QQuickWindow* w) -> QObject* { return findInWindow<JournalController>(w); };
            const auto paymentForm = [](QQuickWindow* w) -> QObject* { return findInWindow<PaymentFormController>(w); };
            play("accounts.coa", chartList, u"coa-all"_s, u""_s, {}, 1500);
            play("accounts.coa", chartList, u"coa-revenue"_s, u"ctl.selectedType = 'revenue'"_s, {}, 1500);
            play("accounts.coa", chartList, u"coa-new-account"_s, u"page.openCreate()"_s, {}, 1000);
            play("accounts.journal", journalList, u"journal-detail"_s, u"ctl.select('je-d3')"_s, {}, 1500);
            play("accounts.journal", journalList, u"journal-form"_s, u"ctl.startCreate()"_s,
                withFinder("const form = byName(page, 'journalEntryForm'); const f = form.controller;"
                           " f.narration = 'Office tea and snacks'; walkKeys.typedAs(f.narration); f.setAccount(0, 'acc-5400'); f.setAccount(1, 'acc-1110');"
                           " f.setDebit(0, '650'); f.setCredit(1, '600')"),
                1200);
            // Accounts chosen in two lines as a user does, through the drop-down's list: the
            // choice changes its own line in place (the line and its drop-down are the same
            // objects after it), shows the account and keeps the amounts typed before it.
            play("accounts.journal", journalList, u"journal-pick-account"_s, u"ctl.startCreate()"_s,
                withFinder("const form = byName(page, 'journalEntryForm'); const f = form.controller;"
                           " f.narration = 'Shop rent'; f.setDebit(0, '500');"
                           " for (const [n, id] of [[0, 'acc-5400'], [1, 'acc-1110']]) {"
                           "  const cb = byName(form, 'lineAccount' + n); const i = cb.indexOfValue(id);"
                           "  if (i < 0) throw new Error('no account ' + id);"
                           "  cb.popup.open(); const list = cb.popup.contentItem; list.forceLayout(); list.positionViewAtIndex(i, ListView.Center);"
                           "  const item = list.itemAtIndex(i); if (!item) throw new Error('no entry ' + i); item.clicked();"
                           "  if (byName(form, 'lineAccount' + n) !== cb) throw new Error('line ' + n + ' was rebuilt by its own choice');"
                           "  if (cb.currentValue !== id || cb.displayText.indexOf(f.accountOptions[i].label) !== 0)"
                           "   throw new Error('line ' + n + ' shows ' + cb.displayText) }"
                           " if (byName(form, 'lineDebit0').text !== Fmt.localiseDigits('500')) throw new Error('the typed debit is gone');"
                           " f.setCredit(1, '500')"),
                1200);
            play("accounts.journal", journalList, u"journal-void"_s, u"ctl.select('je-d7'); page.openVoid()"_s, {}, 1200);
            const auto [owingCustomer, owedSupplier] = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
                const QVariant customer = c.scalar(u"SELECT customer_id FROM invoices WHERE customer_id IS NOT NULL "
                                                   u"GROUP BY customer_id ORDER BY sum(grand_total - paid_amount) DESC LIMIT 1"_s);
                const QVariant supplier = c.scalar(u"SELECT supplier_id FROM purchases WHERE supplier_id IS NOT NULL "
                                                   u"GROUP BY supplier_id ORDER BY sum(grand_total - paid_amount) DESC LIMIT 1"_s);
                return std::pair<qint64, qint64>{customer.toLongLong(), supplier.toLongLong()};
            }));
            play("customers.receive", paymentForm, u"payment-receive"_s,
                u"ctl.partyId = %1; ctl.method = 'bkash'; ctl.amountText = '500'; ctl.reference = 'TRX8H2K'; walkKeys.typedAs(ctl.reference)"_s.arg(owingCustomer), {},
                2000);
            play("suppliers.pay", paymentForm, u"payment-supplier"_s,
                u"ctl.partyId = %1; ctl.placeTheRest(); ctl.method = 'bank_transfer'"_s.arg(owedSupplier), {}, 2000);
            // The dashboard's own pages, opened the way its app bar and the shell do.
            play("dashboard", walkDashboard, u"dashboard-notifications"_s, u"page.open('NotificationsScreen')"_s, {}, 2000);
            play("dashboard", walkDashboard, u"dashboard-sync-queue"_s, u"page.open('SyncStatusScreen')"_s, {}, 1500);
            play("dashboard", walkDashboard, u"dashboard-search"_s,
                u"const spec = AppMenu.resolveType('GlobalSearchScreen', 'x', 'x', {}); "
                "const p = page.StackView.view.push(spec.url, spec.properties); p.searchFor('a')"_s,
                {}, 2000);
        }
    }
    // Scenes of stock control: the entry screens with lines and their dialogs. The first
    // script runs in the list screen's context, the second (if any) in the page it
    // pushed.
    if (scenes) {
        struct StockScene {
            const char* name;
            const char* entry;
            std::function<QObject*(QQuickWindow*)> find;
            QString listScript;
            QString pageScript;
            std::function<void()> before = {}; // before the menu entry opens the screen
            // What the scene types as the user, in either language: record words on its
            // own picture only.
            QStringList typed = {};
        };
        // Three products with stock, as the adjustment lines name them.
        const QJsonArray stocked = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
            QJsonArray out;
            for (const SqlRow& r : c.query(u"SELECT id, name, current_stock FROM products WHERE is_active = 1 "
                                           u"AND current_stock > 2 ORDER BY id LIMIT 3"_s))
                out.append(QJsonObject{{u"id"_s, r.value(u"id"_s).toLongLong()}, {u"name"_s, r.value(u"name"_s).toString()},
                    {u"currentStock"_s, r.value(u"current_stock"_s).toDouble()}});
            return out;
        }));
        const QString products = QString::fromUtf8(QJsonDocument(stocked).toJson(QJsonDocument::Compact));
        const QString lines = u"const ps = "_s + products
            + u"; const f = Qt.createQmlObject('import Brovan; CreateStockAdjustmentController {}', page); "
              u"for (let i = 0; i < ps.length; ++i) f.addProduct(ps[i]); "
              u"if (ps.length > 0) { f.setQuantity(ps[0].id, '5'); } "
              u"if (ps.length > 1) { f.setQuantity(ps[1].id, String(Math.round(ps[1].currentStock) + 4)); f.setType(ps[1].id, 'decrease'); } "
              u"f.destroy(); "
              u"page.StackView.view.push(Qt.resolvedUrl('CreateStockAdjustmentScreen.qml'))"_s;
        const auto controllerOf = [](auto* typeTag) {
            return [typeTag](QQuickWindow* w) -> QObject* {
                Q_UNUSED(typeTag);
                return findInWindow<std::remove_pointer_t<decltype(typeTag)>>(w);
            };
        };
        const StockScene stockScenes[] = {
            {"adjustment-lines", "stock.adjustments", controllerOf((StockAdjustmentListController*)nullptr), lines, {}},
            {"adjustment-confirm", "stock.adjustments", controllerOf((StockAdjustmentListController*)nullptr), lines,
                u"page.trySave()"_s},
            {"batch-form", "stock.batches", controllerOf((BatchListController*)nullptr),
                u"page.StackView.view.push(Qt.resolvedUrl('CreateBatchScreen.qml'))"_s,
                u"page.product = "_s + products + u"[0]; walkKeys.type(number, 'B26-0107'); walkKeys.type(quantity, '48'); walkKeys.type(rate, '-3'); "
                      u"page.expires = new Date(2027, 2, 31); walkKeys.type(notes, 'Cold shelf'); ctl.submit(page.product, number.text, "
                      u"quantity.text, rate.text, notes.text, page.manufactured, page.expires)"_s},
            {"batch-picker", "stock.batches", controllerOf((BatchListController*)nullptr),
                u"page.StackView.view.push(Qt.resolvedUrl('CreateBatchScreen.qml'))"_s, u"picker.open()"_s},
            {"batch-actions", "stock.batches", controllerOf((BatchListController*)nullptr),
                u"actions.batch = ctl.row(0); actions.open()"_s, {}},
            {"warehouse-new", "stock.warehouses", controllerOf((WarehouseListController*)nullptr), u"page.openEditor(null)"_s, {}},
            {"warehouse-edit", "stock.warehouses", controllerOf((WarehouseListController*)nullptr),
                u"page.openEditor(ctl.row(0))"_s, {}},
            {"opening-typed", "stock.opening", controllerOf((OpeningStockController*)nullptr),
                u"const rs = ctl.rows; for (let i = 0; i < Math.min(3, rs.length); ++i) ctl.setQuantity(rs[i].id, String(10 * (i + 1)) + (i === 1 ? '.5' : '')); "
                u"ctl.search = 'a'; ctl.search = ''"_s,
                {}},
            {"opening-sent", "stock.opening", controllerOf((OpeningStockController*)nullptr),
                u"const rs = ctl.rows; for (let i = 0; i < Math.min(2, rs.length); ++i) ctl.setQuantity(rs[i].id, String(12 * (i + 1))); "
                u"ctl.save()"_s,
                {}},
        };
        // The bank's screens and their sheets. The statement preview reads a file the
        // dialog answers with: its first row is a movement already on the account.
        const QString statement = outDir + u"/statement.csv"_s;
        {
            QFile file(statement);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write((u"Date,Description,Debit,Credit\n"_s + QDate::currentDate().addDays(-24).toString(Qt::ISODate)
                    + u",Cash deposit,0,85000\n"_s + QDate::currentDate().addDays(-1).toString(Qt::ISODate)
                    + u",Counter takings,0,12500.5\n"_s + QDate::currentDate().toString(Qt::ISODate)
                    + u",Electricity bill,4320,0\n"_s).toUtf8());
        }
        // The preview names the file the user picked: a file name, as the disk has it, on
        // those scenes' pictures only (its words are no record of any other screen).
        const QStringList pickedFile{QFileInfo(statement).fileName()};
        const QString pushOnFirst = u"ctl.selectedId = ctl.row(0).id; page.StackView.view.push(Qt.resolvedUrl('%1'), { account: ctl.row(0) })"_s;
        const std::vector<StockScene> bankScenes = {
            {"bank-transactions", "accounts.banking", controllerOf((BankingHubController*)nullptr), u"ctl.selectedId = ctl.row(0).id"_s, {}},
            {"bank-add-account", "accounts.banking", controllerOf((BankingHubController*)nullptr), u"page.openAddSheet()"_s, {}},
            {"bank-add-movement", "accounts.banking", controllerOf((BankingHubController*)nullptr),
                u"ctl.selectedId = ctl.row(0).id"_s, u"detailLoader.item.openAddSheet()"_s},
            {"bank-import-pick", "accounts.banking", controllerOf((BankingHubController*)nullptr),
                pushOnFirst.arg(u"BankStatementImportScreen.qml"_s), {}, {}, pickedFile},
            {"bank-import-preview", "accounts.banking", controllerOf((BankingHubController*)nullptr),
                pushOnFirst.arg(u"BankStatementImportScreen.qml"_s), u"ctl.pick()"_s, {}, pickedFile},
            {"bank-match", "accounts.banking", controllerOf((BankingHubController*)nullptr), pushOnFirst.arg(u"BankMatchScreen.qml"_s), {}},
            {"transfer-form", "accounts.transfers", controllerOf((TransferListController*)nullptr),
                u"page.openScreen(ctl.newTransferScreen())"_s, u"ctl.amount = '15000'; walkKeys.typedAs(ctl.amount); ctl.description = 'Cash to bank'; walkKeys.typedAs(ctl.description)"_s},
            {"cheque-actions", "accounts.cheques", controllerOf((ChequeListController*)nullptr), u"page.openActions(ctl.row(0).id)"_s, {}},
            {"cheque-form", "accounts.cheques", controllerOf((ChequeListController*)nullptr),
                u"page.StackView.view.push(Qt.resolvedUrl('CreateChequeScreen.qml'))"_s,
                u"ctl.number = '004514'; walkKeys.typedAs(ctl.number); ctl.bankName = 'Sonali Bank'; walkKeys.typedAs(ctl.bankName); ctl.amount = '25000'; walkKeys.typedAs(ctl.amount)"_s, {},
                // The cheque's number is the leaf's, copied as printed on it.
                {u"004514"_s}},
            {"loan-form", "accounts.loans", controllerOf((LoanListController*)nullptr),
                u"page.StackView.view.push(Qt.resolvedUrl('CreateLoanScreen.qml'))"_s,
                u"ctl.lender = 'BRAC Bank'; walkKeys.typedAs(ctl.lender); ctl.principal = '300000'; ctl.interestRate = '10.5'"_s},
            {"loan-delete", "accounts.loans", controllerOf((LoanListController*)nullptr), u"page.askDelete(ctl.row(0))"_s, {}},
            {"budget-detail", "accounts.budget", controllerOf((BudgetController*)nullptr), u"ctl.selectedId = ctl.row(0).id"_s, {}},
            {"budget-dialog", "accounts.budget", controllerOf((BudgetController*)nullptr), u"budgetDialog.openFresh()"_s, {}},
            {"budget-head-dialog", "accounts.budget", controllerOf((BudgetController*)nullptr),
                u"ctl.selectedId = ctl.row(0).id; lineDialog.openFresh()"_s, {}},
            {"asset-history", "accounts.fixed_assets", controllerOf((FixedAssetsController*)nullptr), u"ctl.showHistory(ctl.row(0).id)"_s, {}},
            {"asset-add", "accounts.fixed_assets", controllerOf((FixedAssetsController*)nullptr), u"addSheet.openFresh()"_s, {}},
        };
        // The online store's screens, sheets and dialogs (--store-scenes), each opened from
        // the hub; a script that needs the pushed page's rows waits for them a moment.
        const QString variantProduct = QCoro::waitFor(databaseProvider().run([](DbConnection& c) {
            return c.scalar(u"SELECT product_remote_id FROM product_variants ORDER BY id LIMIT 1"_s).toString();
        }));
        const auto later = [](const QString& script) {
            return u"const t = Qt.createQmlObject('import QtQuick; Timer { interval: 600; running: true }', page); "
                   u"t.triggered.connect(() => { "_s + script + u" })"_s;
        };
        const auto hub = controllerOf((EcommerceHubController*)nullptr);
        const auto openFromHub = [](const char* file) { return u"page.open('%1')"_s.arg(QString::fromLatin1(file)); };
        const std::vector<StockScene> storeScenes = {
            {"store-order-detail", "ecommerce", hub, openFromHub("OnlineOrdersScreen.qml"), u"ctl.selectedId = ctl.row(1).id"_s},
            {"store-status-sheet", "ecommerce", hub, openFromHub("OnlineOrdersScreen.qml"),
                u"ctl.selectedId = ctl.row(1).id; statusSheet.open()"_s},
            {"store-dispatch", "ecommerce", hub, openFromHub("OnlineOrdersScreen.qml"),
                u"ctl.selectedId = ctl.row(1).id; dispatchDialog.open()"_s},
            {"store-orders-none-filtered", "ecommerce", hub, openFromHub("OnlineOrdersScreen.qml"),
                u"ctl.statusFilter = 'cancelled'; ctl.query = 'zzz'"_s},
            {"store-order-gone", "ecommerce", hub, openFromHub("OnlineOrdersScreen.qml"), u"ctl.selectedId = 987654321"_s},
            {"store-products", "ecommerce", hub, openFromHub("OnlineProductsScreen.qml"), {}},
            {"store-publish", "ecommerce", hub, openFromHub("OnlineProductsScreen.qml"), u"publishDialog.openFor(ctl.row(0))"_s},
            {"store-variants", "ecommerce", hub, openFromHub("StoreVariantsScreen.qml"),
                u"ctl.productRemoteId = '%1'"_s.arg(variantProduct)},
            {"store-variant-editor", "ecommerce", hub, openFromHub("StoreVariantsScreen.qml"),
                u"ctl.productRemoteId = '%1'; "_s.arg(variantProduct) + later(u"editor.openFor(ctl.row(0))"_s)},
            {"store-variant-stock", "ecommerce", hub, openFromHub("StoreVariantsScreen.qml"),
                u"ctl.productRemoteId = '%1'; "_s.arg(variantProduct) + later(u"stockDialog.openFor(ctl.row(0))"_s)},
            {"store-coupons", "ecommerce", hub, openFromHub("CouponsScreen.qml"), {}},
            {"store-coupon-form", "ecommerce", hub, openFromHub("CouponsScreen.qml"), u"form.openFor(ctl.row(0))"_s},
            {"store-coupon-expiry", "ecommerce", hub, openFromHub("CouponsScreen.qml"),
                u"form.openFor(ctl.row(0)); expiryPicker.selectedDate = form.expiryDay || new Date(); expiryPicker.open()"_s},
            {"store-reviews", "ecommerce", hub, openFromHub("ReviewsScreen.qml"), {}},
            {"store-reviews-all", "ecommerce", hub, openFromHub("ReviewsScreen.qml"), u"ctl.filter = ''"_s},
            {"store-settings", "ecommerce", hub, openFromHub("StoreSettingsScreen.qml"),
                later(u"walkKeys.type(areaName, 'সাভার'); walkKeys.type(areaCharge, '120'); ctl.addArea(areaName.text, areaCharge.text)"_s)},
            {"store-brands", "ecommerce", hub, openFromHub("BrandsScreen.qml"), {}},
            {"store-brand-editor", "ecommerce", hub, openFromHub("BrandsScreen.qml"), u"editor.openFor(ctl.row(0), '')"_s},
            {"store-affiliates", "ecommerce", hub, openFromHub("AffiliateSummaryScreen.qml"), {}},
            {"store-affiliate-decision", "ecommerce", hub, openFromHub("AffiliateSummaryScreen.qml"),
                u"decision.openFor(ctl.requests[0], 'paid')"_s},
            {"store-affiliate-settings", "ecommerce", hub, openFromHub("AffiliateSummaryScreen.qml"),
                u"page.StackView.view.push(Qt.resolvedUrl('AffiliateSettingsScreen.qml'))"_s},
        };
        // The restaurant's floor, order, sheets and kitchen (the demo run as a restaurant:
        // --business-type restaurant). The order is the first occupied table's.
        const QString openOccupied = u"const t = ctl.tables.find(x => x.occupied); ctl.openTable(t.id, t.name)"_s;
        const QString settle = u"settleCtl.quote = { orderId: ctl.orderId, orderRemoteId: 'ro-1', subtotal: ctl.total, "
                               u"discount: 0, deliveryCharge: 0, orderType: 'dine_in', rate: 10, rateKnown: true }; settleSheet.open(); "_s;
        const std::vector<StockScene> restaurantScenes = {
            {"restaurant-add-table", "restaurant", controllerOf((RestaurantFloorController*)nullptr), u"page.addTable()"_s, {}},
            {"restaurant-order", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied, {}},
            {"restaurant-void", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied,
                u"page.askVoid(ctl.items[0].id, ctl.items[0].name); voidSheet.picked = 4; voidSheet.showError = true"_s},
            {"restaurant-modifiers", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied,
                u"picker.productName = (I18n.bengali ? 'কাচ্চি বিরিয়ানি' : 'Kacchi biryani'); pickerCtl.basePrice = 320; pickerCtl.groups = ["
                u"{ remoteId: 'g1', name: (I18n.bengali ? 'আকার' : 'Size'), single: true, required: true, options: [{ remoteId: 'o1', name: (I18n.bengali ? 'হাফ' : 'Half'), price: 0 }, { remoteId: 'o2', name: (I18n.bengali ? 'ফুল' : 'Full'), price: 160 }] }, "
                u"{ remoteId: 'g2', name: (I18n.bengali ? 'বাড়তি' : 'Extras'), single: false, required: true, options: [{ remoteId: 'o3', name: (I18n.bengali ? 'ডিম' : 'Egg'), price: 30 }, { remoteId: 'o4', name: (I18n.bengali ? 'জালি কাবাব' : 'Jali kabab'), price: 90 }] }, "
                u"{ remoteId: 'g3', name: (I18n.bengali ? 'ঝাল' : 'Spice'), single: true, required: false, options: [{ remoteId: 'o5', name: (I18n.bengali ? 'কম' : 'Mild'), price: 0 }, { remoteId: 'o6', name: (I18n.bengali ? 'বেশি' : 'Hot'), price: 0 }] }]; "
                u"pickerCtl.toggle('g3', 'o6'); pickerCtl.increase(); picker.open()"_s},
            {"restaurant-settle-exact", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied, settle},
            {"restaurant-settle-short", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied,
                settle + u"settleCtl.setLegAmount(0, '500'); if (settleCtl.contacts.length > 0) settleCtl.chooseContact(settleCtl.contacts[0].remoteId)"_s},
            {"restaurant-settle-change", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied,
                settle + u"settleCtl.setLegAmount(0, '1500')"_s},
            {"restaurant-settle-error", "restaurant", controllerOf((RestaurantFloorController*)nullptr), openOccupied,
                settle + u"settleCtl.showSheetError(qsTr('restaurant.settle.error_ambiguous'))"_s},
            {"restaurant-kitchen", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('KitchenScreen', 'কিচেন ডিসপ্লে', 'Kitchen Display', {})"_s, {}},
            {"restaurant-menu-setup", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('MenuSetupScreen', 'মেনু সেটআপ', 'Menu set-up', {})"_s, {}},
            {"restaurant-modifier-admin", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('ModifiersScreen', 'মডিফায়ার', 'Modifiers', {})"_s, {}},
            {"restaurant-modifier-group-sheet", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('ModifiersScreen', 'মডিফায়ার', 'Modifiers', {})"_s, u"page.openGroup(null)"_s},
            {"restaurant-reports-sales", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('RestaurantReportsScreen', 'রেস্টুরেন্ট রিপোর্ট', 'Restaurant reports', {})"_s,
                u"page.StackView.view.currentItem.choosePreset('week')"_s},
            {"restaurant-reports-waiters", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('RestaurantReportsScreen', 'রেস্টুরেন্ট রিপোর্ট', 'Restaurant reports', {})"_s,
                u"page.StackView.view.currentItem.choosePreset('month'); page.StackView.view.currentItem.showTab(1)"_s},
            {"restaurant-reports-range", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('RestaurantReportsScreen', 'রেস্টুরেন্ট রিপোর্ট', 'Restaurant reports', {})"_s,
                u"page.StackView.view.currentItem.openCustomRange()"_s},
            {"restaurant-reservations", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('ReservationsScreen', 'রিজার্ভেশন', 'Reservations', {})"_s, {}},
            {"restaurant-new-booking", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('ReservationsScreen', 'রিজার্ভেশন', 'Reservations', {})"_s, u"page.openNewBooking()"_s},
            // The booking's time, as the day picker hands on to it: two spin boxes.
            {"restaurant-booking-time", "restaurant", controllerOf((RestaurantFloorController*)nullptr),
                u"page.openScreen('ReservationsScreen', 'রিজার্ভেশন', 'Reservations', {})"_s,
                u"page.openNewBooking(); timePicker.hour = 19; timePicker.minute = 30; timePicker.open()"_s},
        };
        const QString push = u"page.StackView.view.push(Qt.resolvedUrl('%1'))"_s;
        const std::vector<StockScene> deliveryScenes = {
            {"delivery-actions", "sales.deliveries", controllerOf((DeliveryListController*)nullptr), u"page.openActions(ctl.row(1).id)"_s, {}},
            {"delivery-driver", "sales.deliveries", controllerOf((DeliveryListController*)nullptr),
                u"driverDialog.openFor(ctl.row(1).id)"_s, {}},
            {"delivery-form", "sales.deliveries", controllerOf((DeliveryListController*)nullptr), push.arg(u"CreateDeliveryScreen.qml"_s),
                u"ctl.recipientName = 'রহিম উদ্দিন'; ctl.recipientPhone = '01711-223344'; ctl.recipientAddress = 'বাড়ি ১২, রোড ৪'; "
                u"ctl.codAmount = 'abc'; walkKeys.typedAs(ctl.codAmount); ctl.save()"_s},
            {"lead-actions", "insights.crm", controllerOf((LeadListController*)nullptr), u"page.openActions(ctl.row(2).id)"_s, {}},
            {"lead-form", "insights.crm", controllerOf((LeadListController*)nullptr), push.arg(u"CreateLeadScreen.qml"_s),
                u"ctl.name = 'Nasir Traders'; walkKeys.typedAs(ctl.name); ctl.phone = '01712-000111'; walkKeys.typedAs(ctl.phone); ctl.estimatedValue = '15000'; walkKeys.typedAs(ctl.estimatedValue)"_s},
            {"project-actions", "insights.projects", controllerOf((ProjectListController*)nullptr), u"page.openActions(ctl.row(1).id)"_s, {}},
            {"project-form", "insights.projects", controllerOf((ProjectListController*)nullptr), push.arg(u"CreateProjectScreen.qml"_s),
                u"ctl.name = 'Showroom'; walkKeys.typedAs(ctl.name); ctl.budget = '250000'; walkKeys.typedAs(ctl.budget); ctl.startDate = new Date(2026, 2, 5); "
                u"page.party = { id: 1, name: 'মেসার্স হাসান এন্টারপ্রাইজ' }"_s},
            {"todo-form", "insights.todo", controllerOf((TodoBoardController*)nullptr), push.arg(u"CreateTodoScreen.qml"_s),
                u"ctl.title = 'Count the rice stock'; walkKeys.typedAs(ctl.title)"_s},
            {"todo-board", "insights.todo", controllerOf((TodoBoardController*)nullptr), push.arg(u"CreateTodoScreen.qml"_s),
                u"ctl.title = 'চালের স্টক গুনে দেখা'; walkKeys.typedAs(ctl.title); ctl.description = 'Godown 2, before Friday'; walkKeys.typedAs(ctl.description); ctl.save()"_s},
            {"dist-dues", "distribution", controllerOf((DistributionHubController*)nullptr), push.arg(u"DistReceivablesScreen.qml"_s), {}},
            {"dist-collect", "distribution", controllerOf((DistributionHubController*)nullptr), push.arg(u"DistReceivablesScreen.qml"_s),
                u"page.openCollect(ctl.dealers[1])"_s},
            {"dist-orders", "distribution", controllerOf((DistributionHubController*)nullptr), push.arg(u"DistOrdersScreen.qml"_s), {}},
        };
        // Attendance, leave, the user's own HR page and the advanced registers with
        // their sheets (the demo user is linked to the cashier).
        const auto hubScene = [&](const char* name, const char* script) {
            return StockScene{name, "hr.advanced", controllerOf((HrAdvancedHubController*)nullptr), QString::fromUtf8(script), {}};
        };
        const std::vector<StockScene> hrScenes = {
            {"hr-leave-form", "hr.leaves", controllerOf((LeaveScreenController*)nullptr), u"page.formShown = true"_s, {}},
            {"hr-leave-reject", "hr.leaves", controllerOf((LeaveScreenController*)nullptr),
                u"rejectDialog.ask(ctl.requests[0].id)"_s, {}},
            {"hr-my-hr", "hr.leaves", controllerOf((LeaveScreenController*)nullptr), push.arg(u"MyHrScreen.qml"_s), {}},
            {"hr-my-hr-apply", "hr.leaves", controllerOf((LeaveScreenController*)nullptr), push.arg(u"MyHrScreen.qml"_s),
                u"applyDialog.openFor(ctl.employeeId)"_s},
            {"hr-attendance-search", "hr.attendance", controllerOf((AttendanceRosterController*)nullptr),
                u"ctl.setSearch('rina')"_s, {}},
            hubScene("hr-advanced-applicants", "hub.section = 'recruitment'"),
            hubScene("hr-advanced-training", "hub.section = 'training'"),
            hubScene("hr-advanced-review-sheet", "reviewSheet.openNew()"),
            hubScene("hr-advanced-applicant-sheet", "applicantSheet.openNew()"),
            hubScene("hr-advanced-training-sheet", "trainingSheet.openNew()"),
            hubScene("hr-advanced-training-picker", "trainingSheet.openNew(); trainingSheet.employeeField.open()"),
            hubScene("hr-advanced-hire-sheet",
                "hub.section = 'recruitment'; hireSheet.openFor({ id: 1, name: 'Sumon Mia', position: 'Cashier', expectedSalary: 13000 })"),
        };
        // The HR pay screens' dialogs, panes, payslip and reports (--hrpay-scenes).
        const auto payroll = controllerOf((PayrollController*)nullptr);
        const auto wages = controllerOf((WageBalanceController*)nullptr);
        const auto reports = controllerOf((HrReportsController*)nullptr);
        const std::vector<StockScene> hrPayScenes = {
            {"hrpay-payroll-processed", "hr.payroll", payroll, u"ctl.select(ctl.periods[0].id)"_s, {}},
            {"hrpay-payroll-paid", "hr.payroll", payroll, u"ctl.select(ctl.periods[1].id)"_s, {}},
            {"hrpay-payroll-generate", "hr.payroll", payroll, u"generateDialog.openFresh()"_s, {}},
            {"hrpay-payroll-bonus", "hr.payroll", payroll, u"bonusDialog.openFresh()"_s, {}},
            {"hrpay-payroll-pay", "hr.payroll", payroll, u"payDialog.openFor(ctl.periods[0])"_s, {}},
            {"hrpay-payroll-reverse", "hr.payroll", payroll, u"reverseDialog.openFor(ctl.periods[1])"_s, {}},
            {"hrpay-payroll-correction", "hr.payroll", payroll, u"ctl.select(ctl.periods[0].id)"_s,
                u"itemDialog.openFor(ctl.selectedId, ctl.items[0])"_s},
            {"hrpay-payslip", "hr.payroll", payroll, u"ctl.select(ctl.periods[1].id)"_s, u"page.openPayslip(ctl.items[0])"_s},
            {"hrpay-wages-ledger", "hr.wages", wages, u"ctl.select(ctl.workers[0].employeeId)"_s, {}},
            {"hrpay-wages-accrue", "hr.wages", wages, u"accrueDialog.openFresh()"_s, {}},
            {"hrpay-wages-pay", "hr.wages", wages, u"ctl.select(ctl.workers[0].employeeId); withdrawDialog.openFor(ctl.workers[0]); walkKeys.type(amountField, '3000')"_s, {}},
            {"hrpay-statutory-deposit", "hr.statutory", controllerOf((StatutoryController*)nullptr), u"depositDialog.openFresh(); typeBox.currentIndex = 1; depositDialog.type = 'pf'"_s, {}},
            {"hrpay-advances-detail", "hr.advances", controllerOf((AdvanceListController*)nullptr), u"ctl.select(ctl.rows[0].remoteId)"_s, {}},
            // The sheet's employee as the HR employee picker gives it (the sheet's own picker
            // has read the list by then, so a second one has it at once).
            {"hrpay-advances-issue", "hr.advances", controllerOf((AdvanceListController*)nullptr), u"page.showCreateAdvanceSheet()"_s,
                u"const p = Qt.createQmlObject('import Brovan; EmployeePickerController {}', page); "
                u"issueSheet.employee = p.employee(p.rows[0].id); p.destroy(); "
                u"const find = (o, n) => { if (!o) return null; if (o.objectName === n) return o; const c = o.children || []; "
                u"for (let i = 0; i < c.length; ++i) { const r = find(c[i], n); if (r) return r } return null }; "
                u"walkKeys.type(find(issueSheet.contentItem, 'advanceAmount'), '2500')"_s},
            {"hrpay-settings-holidays", "hr.settings", controllerOf((HrSettingsController*)nullptr), u"ctl.section = 1"_s, {}},
            {"hrpay-settings-rules", "hr.settings", controllerOf((HrSettingsController*)nullptr), u"ctl.section = 2"_s, {}},
            {"hrpay-report-register", "hr.reports", reports, u"ctl.periodId = ctl.periods[1].id"_s, {}},
            {"hrpay-report-disbursement", "hr.reports", reports, u"ctl.report = 1; ctl.periodId = ctl.periods[1].id"_s, {}},
            {"hrpay-report-muster", "hr.reports", reports, u"ctl.report = 2"_s, {}},
            {"hrpay-report-department", "hr.reports", reports, u"ctl.report = 3"_s, {}},
            {"hrpay-report-headcount", "hr.reports", reports, u"ctl.report = 4"_s, {}},
        };
        // --stock-scenes (stock control and the reports' index), --samity-scenes,
        // --bank-scenes, --store-scenes, --restaurant-scenes, --delivery-scenes,
        // --hr-scenes, --hrpay-scenes, --ai-scenes: only that area's scenes; --scenes: all.
        std::vector<StockScene> allScenes;
        if (wants(u"stock"_s))
            allScenes.assign(std::begin(stockScenes), std::end(stockScenes));
        // The samity's savings and member screens, opened from the savings list the way
        // its buttons and rows open them.
        const QString openType = u"page.openScreen('%1', '', '', %2)"_s;
        const QString pickLoan = u"ctl.selectedId = ctl.rows.find(r => r.status === '%1').id"_s;
        const std::vector<StockScene> samityScenes = {
            {"samity-open-account", "samity.savings", controllerOf((SamitySavingsController*)nullptr), u"page.newAccount()"_s,
                u"ctl.chooseMember(1)"_s},
            {"samity-member-picker", "samity.savings", controllerOf((SamitySavingsController*)nullptr), u"page.newAccount()"_s,
                u"pickerSheet.openFresh()"_s},
            {"samity-ledger", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                u"page.openLedger(ctl.accounts[0].id)"_s, {}},
            {"samity-deposit", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                openType.arg(u"SavingsTransactionScreen"_s, u"{ accountId: ctl.accounts[0].id, initialType: 'deposit' }"_s), {}},
            {"samity-withdraw-limit", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                openType.arg(u"SavingsTransactionScreen"_s, u"{ accountId: ctl.accounts[0].id, initialType: 'withdraw' }"_s),
                u"walkKeys.type(amount, '999999'); ctl.record('withdraw', '999999', new Date(), '')"_s},
            {"samity-add-member", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                openType.arg(u"AddMemberScreen"_s, u"{}"_s), u"walkKeys.type(nameField, 'Rahima'); ctl.setBranch('sb-1')"_s},
            {"samity-edit-member", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                openType.arg(u"AddMemberScreen"_s, u"{ memberId: 1 }"_s), u"ctl.setBranch('sb-2')"_s},
            // The member register with the first member's profile, and a collection on
            // the disbursed loan with its next instalment offered.
            {"samity-member-detail", "samity.members", controllerOf((SamityMemberListController*)nullptr),
                u"ctl.selectedId = ctl.rows[0].id"_s, {}},
            {"samity-collect", "samity.savings", controllerOf((SamitySavingsController*)nullptr),
                openType.arg(u"CollectLoanScreen"_s, u"{ loanId: 1 }"_s), u"amount.text = ctl.suggestion.fill || ''"_s},
            // The loan register with a disbursed, a pending and an approved loan in its
            // detail pane, the approval's question, a new application with its estimate,
            // and the detail as a page of its own.
            {"samity-loan-disbursed", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                pickLoan.arg(u"disbursed"_s), {}},
            {"samity-loan-pending", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                pickLoan.arg(u"pending"_s), {}},
            {"samity-loan-approved", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                pickLoan.arg(u"approved"_s), {}},
            {"samity-loan-confirm", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                pickLoan.arg(u"pending"_s) + u"; const t = Qt.createQmlObject('import QtQuick; Timer { interval: 500; running: true }', page); "
                                             u"t.triggered.connect(() => detail.item.ask('approve'))"_s, {}},
            {"samity-loan-collections", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                pickLoan.arg(u"disbursed"_s) + u"; const t = Qt.createQmlObject('import QtQuick; Timer { interval: 500; running: true }', page); "
                    u"t.triggered.connect(() => { const f = Array.from(detail.item.contentItem.children).find(c => c.visible && c.contentHeight !== undefined); "
                    u"f.contentY = f.contentHeight - f.height })"_s, {}},
            {"samity-loan-apply", "samity.loans", controllerOf((SamityLoanListController*)nullptr), u"page.newApplication()"_s,
                u"walkKeys.type(principal, Fmt.localiseDigits('10000')); ctl.chooseMember(1); form.contentY = 560"_s},
            {"samity-loan-apply-scheme", "samity.loans", controllerOf((SamityLoanListController*)nullptr), u"page.newApplication()"_s,
                u"ctl.chooseMember(1); page.applyScheme('ls-1'); walkKeys.type(principal, Fmt.localiseDigits('12000'))"_s},
            {"samity-loan-page", "samity.loans", controllerOf((SamityLoanListController*)nullptr),
                openType.arg(u"SamityLoanDetailScreen"_s, u"{ loanId: ctl.rows.find(r => r.status === 'disbursed').id }"_s), {}},
        };
        // The reports that only the index of reports opens, each as its tile opens it.
        const auto reportIndex = [](QQuickWindow* w) -> QObject* {
            std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* i) -> QQuickItem* {
                if (i->isVisible() && QString::fromLatin1(i->metaObject()->className()).startsWith(u"FinancialReportsScreen"_s))
                    return i;
                for (QQuickItem* child : i->childItems())
                    if (QQuickItem* hit = find(child))
                        return hit;
                return nullptr;
            };
            return find(w->contentItem());
        };
        const QString openTile = u"page.open({ screen: '%1', title: '%2' })"_s;
        const std::vector<StockScene> reportScenes = {
            {"report-cash-book", "reports.all", reportIndex, openTile.arg(u"CashBookScreen"_s, u"auto.cash_book"_s), {}},
            {"report-journal", "reports.all", reportIndex, openTile.arg(u"JournalReportScreen"_s, u"finance.journal_report"_s), {}},
            {"report-trial-balance", "reports.all", reportIndex,
                openTile.arg(u"TrialBalanceScreen"_s, u"finance.trial_balance"_s), {}},
        };
        if (wants(u"stock"_s))
            allScenes.insert(allScenes.end(), reportScenes.begin(), reportScenes.end());
        if (wants(u"bank"_s))
            allScenes.insert(allScenes.end(), bankScenes.begin(), bankScenes.end());
        if (wants(u"store"_s))
            allScenes.insert(allScenes.end(), storeScenes.begin(), storeScenes.end());
        if (wants(u"restaurant"_s) && !businessType.isEmpty())
            allScenes.insert(allScenes.end(), restaurantScenes.begin(), restaurantScenes.end());
        if (wants(u"delivery"_s))
            allScenes.insert(allScenes.end(), deliveryScenes.begin(), deliveryScenes.end());
        if (wants(u"hr"_s))
            allScenes.insert(allScenes.end(), hrScenes.begin(), hrScenes.end());
        if (wants(u"hrpay"_s))
            allScenes.insert(allScenes.end(), hrPayScenes.begin(), hrPayScenes.end());
        if (wants(u"samity"_s))
            allScenes.insert(allScenes.end(), samityScenes.begin(), samityScenes.end());
        // The samity's reference data: its four sections, its four forms (the scheme
        // forms with a figure that is no number tried), and a branch and a centre.
        const auto reference = controllerOf((SamityReferenceController*)nullptr);
        const std::vector<StockScene> samityReferenceScenes = {
            {"samity-ref-centers", "samity.setup", reference, u"ctl.section = 'center'"_s, {}},
            {"samity-ref-savings", "samity.setup", reference, u"ctl.section = 'savingsScheme'"_s, {}},
            {"samity-ref-loans", "samity.setup", reference, u"ctl.section = 'loanScheme'"_s, {}},
            {"samity-ref-branch-form", "samity.setup", reference, u"page.openAdd(); walkKeys.type(branchName, 'Gazipur')"_s, {}},
            {"samity-ref-center-form", "samity.setup", reference, u"ctl.section = 'center'; page.openAdd(); walkKeys.type(centerName, 'Tongi Kendra')"_s, {}},
            {"samity-ref-savings-form", "samity.setup", reference,
                u"ctl.section = 'savingsScheme'; page.openAdd(); walkKeys.type(savingsName, 'Eid savings'); walkKeys.type(savingsRate, 'ছয়'); "
                u"ctl.createSavingsScheme({ name: savingsName.text, schemeType: 'regular', interestRate: savingsRate.text, "
                u"interestInterval: 'yearly', minBalance: savingsMin.text, termMonths: savingsTerm.text })"_s, {}},
            {"samity-ref-loan-form", "samity.setup", reference,
                u"ctl.section = 'loanScheme'; page.openAdd(); loanForm.method = 'reducing'; walkKeys.type(loanName, 'Farm loan'); walkKeys.type(loanGrace, 'two'); "
                u"ctl.createLoanScheme({ name: loanName.text, interestMethod: 'reducing', interestRate: loanRate.text, installmentType: 'monthly', "
                u"defaultTerm: loanTerm.text, serviceCharge: loanCharge.text, gracePeriods: loanGrace.text })"_s, {}},
            {"samity-branch-detail", "samity.setup", reference, u"page.openRow(0)"_s, {}},
            {"samity-center-detail", "samity.setup", reference, u"ctl.section = 'center'; page.openRow(0)"_s, {}},
        };
        if (wants(u"samity"_s))
            allScenes.insert(allScenes.end(), samityReferenceScenes.begin(), samityReferenceScenes.end());
        if (wants(u"ai"_s)) {
            // The assistant's screens with its consents given, as a user who agreed once.
            AiConsentStore::grant(AiConsentScope::serverAi);
            AiConsentStore::grant(AiConsentScope::voiceAssistant);
            AiSettingsRepository::setCanPostExpense(true);
            const QString byType = u"page.StackView.view.push(AppMenu.resolveType('%1', '', '', {}).url)"_s;
            const std::vector<StockScene> ai = {
                {"ai-setup", "settings", walkSettingsHub, byType.arg(u"AiSetupScreen"_s), {}},
                {"ai-activity", "settings", walkSettingsHub, byType.arg(u"AiActivityScreen"_s), {}},
                {"ai-receipt-scan", "settings", walkSettingsHub, byType.arg(u"ReceiptScanScreen"_s), {}},
                {"ai-overlay", "dashboard", walkDashboard, u"VoiceAgent.resetConversation(); voiceOverlay.show()"_s, {}},
                // A large amount waits for a yes; a refusal then cancels it.
                {"ai-overlay-large-amount", "dashboard", walkDashboard,
                    u"VoiceAgent.resetConversation(); voiceOverlay.show(); VoiceAgent.submitTypedCommandAsync(I18n.bengali ? 'দোকান ভাড়া ২৫০০০০০ টাকা খরচ লেখো' : 'Record shop rent of 2500000 taka')"_s, {}},
                {"ai-overlay-refused", "dashboard", walkDashboard,
                    u"VoiceAgent.resetConversation(); voiceOverlay.show(); "
                    "const answer = function() { if (VoiceAgent.hasPendingAction && !VoiceAgent.isProcessing && !VoiceAgent.isSpeaking) {"
                    " VoiceAgent.stateChanged.disconnect(answer); Qt.callLater(function() { VoiceAgent.submitTypedCommandAsync('না, বাতিল করো') }) } }; "
                    "VoiceAgent.stateChanged.connect(answer); "
                    "VoiceAgent.submitTypedCommandAsync(I18n.bengali ? 'দোকান ভাড়া ২৫০০০০০ টাকা খরচ লেখো' : 'Record shop rent of 2500000 taka')"_s, {},
                    // Without the voice, the card's question is not read out first.
                    [] { AiConsentStore::withdraw(AiConsentScope::voiceAssistant); },
                    // The refusal is the user's own words, Bengali on an English page too,
                    // as the transcript repeats them.
                    {u"না, বাতিল করো"_s}},
                {"ai-overlay-typed", "dashboard", walkDashboard,
                    u"VoiceAgent.resetConversation(); voiceOverlay.show(); VoiceAgent.submitTypedCommandAsync(I18n.bengali ? 'আজ কত বিক্রি হলো?' : 'How much did I sell today?')"_s, {},
                    [] { AiConsentStore::grant(AiConsentScope::voiceAssistant); }},
                {"ai-quick-entry", "quick_entry", walkQuickEntry, {}, {}},
                {"ai-quick-sale", "quick_entry", walkQuickEntry, u"ctl.send(I18n.bengali ? 'রহিমকে চাল বিক্রি ১২০ টাকা' : 'Sold rice to Rahim for 120 taka')"_s, {}},
                {"ai-quick-expense", "quick_entry", walkQuickEntry, u"ctl.send(I18n.bengali ? 'দোকান ভাড়া ৮০০০ টাকা দিলাম খরচ' : 'Paid 8000 taka shop rent')"_s, {}},
                {"ai-quick-receipt", "quick_entry", walkQuickEntry, u"ctl.send(I18n.bengali ? 'করিমের কাছ থেকে ৫০০ টাকা পেলাম' : 'Received 500 taka from Karim')"_s, {}},
                {"ai-quick-supplier", "quick_entry", walkQuickEntry, u"ctl.send(I18n.bengali ? 'সাপ্লায়ারকে ১৫০০ টাকা দিলাম' : 'Paid 1500 taka to the supplier')"_s, {}},
                {"ai-quick-other", "quick_entry", walkQuickEntry, u"ctl.send(I18n.bengali ? 'হ্যালো' : 'Hello')"_s, {}},
                // Dictating: the microphone open and the first words heard.
                {"ai-quick-listening", "quick_entry",
                    [recognizer](QQuickWindow* w) {
                        QObject* ctl = walkQuickEntry(w);
                        if (ctl)
                            QMetaObject::invokeMethod(ctl, "toggleMic");
                        recognizer->init = FakeSpeechRecognizer::Init::Unavailable;
                        recognizer->emitResult(Localization::instance().language() == u"bn"_s
                                ? u"রহিমকে দুই কেজি চাল বিক্রি একশো বিশ টাকা"_s
                                : u"Sold two kilos of rice to Rahim for"_s);
                        return ctl;
                    },
                    {}, {}, [recognizer] { recognizer->init = FakeSpeechRecognizer::Init::Available; }},
                // Four sentences that could not reach the server: the bar counts them all
                // and lists the three newest.
                {"ai-quick-drafts", "quick_entry",
                    [](QQuickWindow* w) {
                        const bool bn = Localization::instance().language() == u"bn"_s;
                        const QStringList sentences = bn
                            ? QStringList{u"জামালকে ৩ বস্তা সার বিক্রি"_s, u"বিদ্যুৎ বিল ১২০০ টাকা দিলাম"_s,
                                  u"করিমের কাছ থেকে ৫০০ টাকা পেলাম"_s, u"রহিমকে ২ কেজি চাল ১২০ টাকায় বিক্রি, নগদ"_s}
                            : QStringList{u"Sold 3 bags of fertilizer to Jamal"_s, u"Paid 1,200 taka electricity bill"_s,
                                  u"Received 500 taka from Karim"_s, u"Sold 2 kg rice to Rahim for 120 taka, paid cash"_s};
                        for (const QString& s : sentences)
                            QCoro::waitFor(QuickEntryRepository::forCurrentDatabase().saveDraft(s));
                        return walkQuickEntry(w);
                    },
                    {}, {}},
                {"ai-insights", "insights.ai", walkInsights, {}, {}},
                {"ai-insights-asked", "insights.ai", walkInsights, u"ctl.ask(I18n.bengali ? 'এই মাসে কত বিক্রি হলো?' : 'How much did I sell this month?')"_s, {}},
            };
            allScenes.insert(allScenes.end(), ai.begin(), ai.end());
        }
        for (const QString& lang : languages) {
            Localization::instance().setLanguage(lang);
            settleWindow(window, 2000);
            takeProblems();
            platform.dialogs->answers.append(statement);
            for (const StockScene& scene : allScenes) {
                if (!only.isEmpty() && !only.contains(QString::fromLatin1(scene.entry)))
                    continue;
                if (scene.before)
                    scene.before();
                QElapsedTimer took;
                took.start();
                shell->select(QString::fromLatin1(scene.entry));
                settleWindow(window, 4000);
                QObject* controller = scene.find(window);
                QQmlContext* context = controller ? qmlContext(controller) : nullptr;
                QObject* page = context ? context->contextObject() : nullptr;
                QString failure;
                const auto run = [&failure](QQmlContext* in, QObject* scope, const QString& script) {
                    QQmlExpression expression(in, scope, script);
                    expression.evaluate();
                    if (expression.hasError())
                        failure = expression.error().toString();
                };
                if (!page)
                    failure = u"no screen for "_s + QString::fromLatin1(scene.entry);
                else
                    run(context, page, scene.listScript);
                settleWindow(window, 4000);
                if (failure.isEmpty() && !scene.pageScript.isEmpty()) {
                    QQmlExpression topOf(context, page, u"page.StackView.view ? page.StackView.view.currentItem : null"_s);
                    QObject* top = qvariant_cast<QObject*>(topOf.evaluate());
                    // Still the screen itself: its controller's context, which is the one
                    // that names its parts also when the screen's file only derives from
                    // the layout that holds them.
                    QQmlContext* topContext = top == page ? context : top ? qmlContext(top) : nullptr;
                    if (!topContext)
                        failure = u"no pushed page"_s;
                    else
                        run(topContext, topContext->contextObject(), scene.pageScript);
                    settleWindow(window, 4000);
                }
                const qint64 shown = took.elapsed();
                const QString png = u"%1/%2/scene-%3.png"_s.arg(outDir, lang, QString::fromLatin1(scene.name));
                const QImage shot = window->grabWindow();
                const bool saved = shot.save(png);
                QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot, scene.typed);
                problems << typingFaults(lang, problems);
                if (!failure.isEmpty())
                    problems.prepend(failure);
                if (!problems.isEmpty() || !saved)
                    ++failures;
                dropPages(window);
                settleWindow(window, 3000);
                takeProblems();
                line(u"%1 %2 scene %3 %4%5"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang,
                    QString::fromLatin1(scene.name), problems.join(u" | "_s), sceneTime(shown, took.elapsed())));
            }
        }
    }
    // The counter's states and dialogs (--pos-scenes), driven through the counter page
    // the way its buttons drive it; a step after the script reaches a pushed page.
    if (posScenes) {
        struct PosScene {
            const char* name;
            const char* script; // in the counter page's context
            std::function<void()> after;
            int settleMs = 1500;
        };
        const char* lines = "for (const i of [0, 1, 3, 6]) ctl.addProduct(ctl.grid.data(ctl.grid.index(i, 0), 257)); "
                            "ctl.increase(ctl.grid.data(ctl.grid.index(1, 0), 257));";
        const auto join = [](const char* a, const char* b) { return QString::fromLatin1(a) + u' ' + QString::fromLatin1(b); };
        const std::vector<std::pair<PosScene, QString>> posList = {
            {{"pos-empty", "", {}}, QString()},
            {{"pos-lines", "", {}}, QString::fromLatin1(lines)},
            {{"pos-payment", "", {}}, join(lines, "page.startCheckout()")},
            {{"pos-payment-split", "", {}},
                join(lines, "const d = page.startCheckout(); ")},
            {{"pos-checkout-running", "", {}, 700},
                join(lines, "ctl.pay([{ method: 'cash', amount: 2000 }], false)")},
            {{"pos-sale-complete", "", {}, 2500},
                join(lines, "ctl.pay([{ method: 'cash', amount: 1000 }, { method: 'bkash', amount: 1000 }], false)")},
            // The sale's answer cut after the server stored it: in doubt, then retried.
            {{"pos-sale-in-doubt", "", {}, 6000}, join(lines, "ctl.pay([{ method: 'cash', amount: 2000 }], false)")},
            {{"pos-sale-settled-retry", "", {}, 2500}, u"ctl.retryNow()"_s},
            // The server taken away: Pay is refused before anything reaches it, the
            // sale is not in doubt and the cart stays free.
            {{"pos-offline", "", {}, 2500}, join(lines, "ctl.pay([{ method: 'cash', amount: 2000 }], false)")},
            // A sale made, then "print receipt" of the sale-complete dialog: the preview
            // of what the server stored, with the lines sold.
            {{"pos-receipt-preview", "", [&] {
                  pumpUntil([&] { return findVisibleItem(window->contentItem(), u"printReceipt"_s) != nullptr; }, 5000);
                  if (QQuickItem* print = findVisibleItem(window->contentItem(), u"printReceipt"_s))
                      QMetaObject::invokeMethod(print, "clicked");
              }},
                join(lines, "ctl.pay([{ method: 'cash', amount: 2000 }], false)")},
            {{"pos-held-sales", "", {}},
                join(lines, "ctl.hold(); ctl.addProduct(ctl.grid.data(ctl.grid.index(8, 0), 257)); ctl.hold(); "
                            "page.openDialog(heldDialog, { rows: ctl.heldSales() })")},
            {{"pos-returns", "", [&] {
                  if (auto* r = findInWindow<PosReturnsController>(window)) {
                      QCoro::waitFor(r->lookupNow(u"POS-00002"_s));
                      pump(300);
                      walkTypeInto(window, u"returnQty0"_s, u"1"_s);
                  }
              }},
                u"page.openPage('DesktopPosReturnsScreen.qml')"_s},
            {{"pos-z-report", "", {}}, u"page.openPage('DesktopZReportScreen.qml')"_s},
            // The day's report when the server cannot be reached: the live local invoices.
            {{"z-report-offline", "", {}}, u"page.openPage('ZReportScreen.qml')"_s},
        };
        for (const QString& lang : languages) {
            Localization::instance().setLanguage(lang);
            settleWindow(window, 2000);
            takeProblems();
            for (const auto& [scene, script] : posList) {
                if (QString::fromLatin1(scene.name) == u"pos-checkout-running"_s)
                    checkoutHold.arm(1);
                if (QString::fromLatin1(scene.name) == u"pos-sale-in-doubt"_s)
                    sync.inject({"POST", "/sales/fast-billing", 0, {}, 0, true, 1});
                if (QString::fromLatin1(scene.name) == u"z-report-offline"_s)
                    sync.inject({"GET", "/sales/pos/z-report", 503, QJsonObject{}, 0, false, 10});
                const bool away = QString::fromLatin1(scene.name) == u"pos-offline"_s;
                // The checkout under way is shown while its request waits for the server.
                const bool midFlight = QString::fromLatin1(scene.name) == u"pos-checkout-running"_s;
                QElapsedTimer took;
                took.start();
                shell->select(u"pos"_s);
                settleWindow(window, 4000);
                pumpUntil([&] {
                    auto* c = findInWindow<FastBillingController>(window);
                    return c && !c->loading();
                }, 10000);
                auto* counter = findInWindow<FastBillingController>(window);
                QQmlContext* context = counter ? qmlContext(counter) : nullptr;
                QObject* page = context ? context->contextObject() : nullptr;
                QString failure;
                if (away && !server.goAway())
                    failure = u"the server did not go away"_s;
                if (!page)
                    failure = u"no counter"_s;
                else if (!script.isEmpty()) {
                    QQmlExpression run(context, page, script);
                    run.evaluate();
                    if (run.hasError())
                        failure = run.error().toString();
                }
                if (QString::fromLatin1(scene.name) == u"pos-payment-split"_s) {
                    // A second tender beside the cash leg, as the dialog's buttons make it.
                    settleWindow(window, 4000);
                    if (auto* pay = findInWindow<PaymentDialogController>(window)) {
                        walkTypeInto(window, u"legAmount0"_s, u"500"_s);
                        pay->addLeg();
                        pay->setMethod(1, u"bkash"_s);
                        settleWindow(window, 2000);
                        walkTypeInto(window, u"legAmount1"_s, QString::number(std::ceil(pay->total() - 500 + 100)));
                        pay->setKeepExcess(true);
                    }
                }
                // The server has stored the sale and holds its answer: the checkout runs
                // until the picture has been judged.
                if (midFlight && failure.isEmpty() && !checkoutHold.waitHeld(1, 10000))
                    failure = u"the sale did not reach the server"_s;
                settleWindow(window, 4000, !midFlight);
                if (scene.after)
                    scene.after();
                settleWindow(window, std::max(scene.settleMs, 4000), !midFlight);
                const qint64 shown = took.elapsed();
                const QString png = u"%1/%2/scene-%3.png"_s.arg(outDir, lang, QString::fromLatin1(scene.name));
                const QImage shot = window->grabWindow();
                const bool saved = shot.save(png);
                QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot);
                problems << typingFaults(lang, problems);
                if (!failure.isEmpty())
                    problems.prepend(failure);
                if (!problems.isEmpty() || !saved)
                    ++failures;
                if (away)
                    server.comeBack();
                if (midFlight)
                    checkoutHold.release();
                // Let a checkout end, then leave the counter with an empty cart.
                pumpUntil([&] { return !cartProvider().checkoutRunning(); }, 5000);
                cartProvider().clearCart();
                HeldCartsStore::wipeScopeOfDatabase(databaseProvider().filePath());
                dropPages(window);
                settleWindow(window, 3000);
                takeProblems();
                line(u"%1 %2 scene %3 %4%5"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang,
                    QString::fromLatin1(scene.name), problems.join(u" | "_s), sceneTime(shown, took.elapsed())));
            }
        }
    }
    // The trade verticals' screens and dialogs, opened from each hub the way its buttons
    // do (the hubs show for their business type only: run with --business-type).
    if (args.contains(u"--trade-scenes"_s)) {
        struct TradeScene {
            const char* name;
            const char* entry;
            QObject* (*find)(QQuickWindow*);
            const char* script;
            const char* then;
        };
        const auto showroomHub = [](QQuickWindow* w) -> QObject* { return findInWindow<ShowroomHubController>(w); };
        const auto serviceHub = [](QQuickWindow* w) -> QObject* { return findInWindow<ServiceHubController>(w); };
        const auto pharmacyHub = [](QQuickWindow* w) -> QObject* { return findInWindow<PharmacyHubController>(w); };
        const auto lpgHub = [](QQuickWindow* w) -> QObject* { return findInWindow<LpgHubController>(w); };
        const char* const firstInstalment = "let k = 0; for (let i = 0; i < ctl.count; ++i) if (ctl.row(i).paymentType === 'installment') { k = i; break } ";
        const TradeScene tradeScenes[] = {
            {"showroom-new-sale", "sales.showroom", showroomHub, "page.openPage('CreateSaleScreen.qml')",
                "const s = page.StackView.view.currentItem; const f = (o, n) => { if (!o) return null; if (o.objectName === n) return o;"
                " const c = o.children || []; for (let i = 0; i < c.length; ++i) { const r = f(c[i], n); if (r) return r } return null };"
                " walkKeys.type(f(s, 'bikeName'), 'Bajaj Discover 125'); walkKeys.type(f(s, 'price'), '500'); walkKeys.type(f(s, 'downPayment'), '100')"},
            {"showroom-detail", "sales.showroom", showroomHub, "", ""},
            {"showroom-payment", "sales.showroom", showroomHub, "", "page.StackView.view.currentItem.openPayment(3)"},
            {"service-final-bill", "service", serviceHub, "page.openFinalBill(3)", ""},
            {"service-new-job", "service", serviceHub, "page.openNewJob()", ""},
            {"pharmacy-add-batch", "pharmacy", pharmacyHub, "page.openAddBatch()", ""},
            {"pharmacy-expiry", "pharmacy", pharmacyHub, "page.openExpiry()", ""},
            {"lpg-deliveries", "lpg", lpgHub, "page.StackView.view.push(Qt.resolvedUrl('LpgDeliveriesScreen.qml'))", ""},
        };
        for (const QString& lang : languages) {
            Localization::instance().setLanguage(lang);
            settleWindow(window, 2000);
            takeProblems();
            int played = 0;
            for (const TradeScene& scene : tradeScenes) {
                if (!only.isEmpty() && !only.contains(QString::fromLatin1(scene.entry)))
                    continue;
                // Each hub shows for its own business type only: the others' scenes wait
                // for a run as that type.
                bool inMenu = false;
                for (const WalkEntry& e : entries)
                    inMenu = inMenu || e.id == QString::fromLatin1(scene.entry);
                if (!inMenu)
                    continue;
                ++played;
                QElapsedTimer took;
                took.start();
                shell->select(QString::fromLatin1(scene.entry));
                settleWindow(window, 4000);
                QObject* hub = scene.find(window);
                QQmlContext* context = hub ? qmlContext(hub) : nullptr;
                QObject* page = context ? context->contextObject() : nullptr;
                QString failure;
                const auto evaluate = [&](const QString& code) {
                    QQmlExpression run(context, page, code);
                    run.evaluate();
                    if (run.hasError())
                        failure = run.error().toString();
                };
                QString script = QString::fromLatin1(scene.script);
                if (QString::fromLatin1(scene.name).startsWith(u"showroom-"_s) && script.isEmpty())
                    script = QString::fromLatin1(firstInstalment) + u"page.openPage('SaleDetailScreen.qml', { saleId: ctl.row(k).id })"_s;
                if (!page)
                    failure = u"no hub on "_s + QString::fromLatin1(scene.entry);
                else {
                    evaluate(script);
                    if (*scene.then && failure.isEmpty()) {
                        settleWindow(window, 4000);
                        evaluate(QString::fromLatin1(scene.then));
                    }
                }
                settleWindow(window, 4000);
                const qint64 shown = took.elapsed();
                const QString png = u"%1/%2/scene-%3.png"_s.arg(outDir, lang, QString::fromLatin1(scene.name));
                const QImage shot = window->grabWindow();
                const bool saved = shot.save(png);
                QStringList problems = takeProblems() + takeUnknown() + screenFaults(lang, shot);
                problems << typingFaults(lang, problems);
                if (!failure.isEmpty())
                    problems.prepend(failure);
                if (!problems.isEmpty() || !saved)
                    ++failures;
                dropPages(window);
                settleWindow(window, 3000);
                takeProblems();
                line(u"%1 %2 scene %3 %4%5"_s.arg(problems.isEmpty() && saved ? u"ok  "_s : u"FAIL"_s, lang,
                    QString::fromLatin1(scene.name), problems.join(u" | "_s), sceneTime(shown, took.elapsed())));
            }
            if (played == 0) {
                ++failures;
                line(u"FAIL %1 trade scenes: no trade hub in the menu (run with --business-type motorcycle, service, pharmacy or lpg)"_s.arg(lang));
            }
        }
    }
    if (markup) {
        pump(1000); // an image asked for by the last screen
        markupFetchesAll << markupFetches;
        if (!markupFetchesAll.isEmpty()) {
            ++failures;
            line(u"FAIL the markup listener was asked: "_s + markupFetchesAll.join(u", "_s));
        } else {
            line(u"ok   the markup listener was asked for nothing"_s);
        }
    }
    line(u"placeholder pages (%1): %2"_s.arg(placeholders.size()).arg(placeholders.join(u", "_s)));
    line(u"entries: %1, languages: %2, failures: %3"_s.arg(entries.size()).arg(languages.join(u' ')).arg(failures));
    summary.close();

    root.reset();
    pump(100);
    qInstallMessageHandler(walkPrevious);
    return failures == 0 ? 0 : 1;
}

#include "view_walk.moc"
