// Behaviour of the shared views in a real window: the search field's pause, the
// dialog's size limits and Escape, the ledger table's lazily built rows, the manual
// code entry, and the attachments section against the loopback server.
#include "core/access/session_profile_store.h"
#include "core/attachments/attachments_list_cache.h"
#include "core/network/session_test_env.h"
#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/view_checks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFont>
#include <QTest>
#include <functional>
#include <map>
#include <set>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One view inside a shown window of the given size.
class Scene {
public:
    Scene(const QByteArray& qml, QSize size)
    {
        QFile f(m_dir.filePath(u"Scene.qml"_s));
        f.open(QIODevice::WriteOnly);
        f.write("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Brovan\n" + qml);
        f.close();
        QQmlComponent component(m_engine.get(), QUrl::fromLocalFile(f.fileName()), QQmlComponent::PreferSynchronous);
        m_root.reset(component.create());
        if (!m_root)
            ADD_FAILURE() << component.errorString().toStdString();
        if (auto* item = qobject_cast<QQuickItem*>(m_root.get())) {
            item->setParentItem(m_window.contentItem());
            item->setSize(size);
        }
        m_window.resize(size);
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            ADD_FAILURE() << "window never exposed";
        spin(50);
    }
    QQuickItem* root() const { return qobject_cast<QQuickItem*>(m_root.get()); }
    template <class T = QQuickItem> T* find(const char* name) const { return m_root->findChild<T*>(QString::fromLatin1(name)); }
    QQuickWindow* window() { return &m_window; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QQmlEngine> m_engine = makeEngine();
    QQuickWindow m_window;
    std::unique_ptr<QObject> m_root;
};

// QTest types strings into widgets only; a Quick window takes one key at a time.
void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

TEST(SearchFieldView, ReportsOnlyTheTextThatStoodStill)
{
    TestPlatform platform;
    Scene s("SearchField { hint: \"x\" }", {400, 60});
    QSignalSpy searched(s.root(), SIGNAL(searched(QString)));
    s.root()->forceActiveFocus();
    typeText(s.window(), u"abcde"_s);
    spin(120);
    EXPECT_EQ(searched.count(), 0);
    spinUntil([&] { return searched.count() > 0; });
    ASSERT_EQ(searched.count(), 1);
    EXPECT_EQ(searched.at(0).at(0).toString(), u"abcde"_s);

    typeText(s.window(), u"f"_s);
    QTest::keyClick(s.window(), Qt::Key_Return);
    spin(450);
    ASSERT_EQ(searched.count(), 2); // the Enter, not a second report after the pause
    EXPECT_EQ(searched.at(1).at(0).toString(), u"abcdef"_s);

    typeText(s.window(), u"g"_s);
    auto* clear = s.find("clearButton");
    ASSERT_TRUE(clear && clear->isVisible());
    QMetaObject::invokeMethod(s.root(), "clearNow");
    ASSERT_EQ(searched.count(), 3);
    EXPECT_EQ(searched.at(2).at(0).toString(), QString());
    spin(450);
    EXPECT_EQ(searched.count(), 3); // the pending "abcdefg" never fires
    EXPECT_FALSE(clear->isVisible());
}

TEST(SearchFieldView, TextGivenAtStartShowsTheClearButton)
{
    TestPlatform platform;
    Scene s("SearchField { text: \"rice\" }", {400, 60});
    EXPECT_TRUE(s.find("clearButton")->isVisible());
}

struct DialogCase {
    int windowWidth;
    double contentWidth;
};
class AppDialogWidth : public ::testing::TestWithParam<DialogCase> { };

TEST_P(AppDialogWidth, FollowsTheWindow)
{
    TestPlatform platform;
    Scene s("Item { property alias dialog: d\n AppDialog { id: d; contentItem: Item { implicitWidth: 2000; implicitHeight: 2000 } } }",
        {GetParam().windowWidth, 900});
    QObject* d = s.root()->property("dialog").value<QObject*>();
    QMetaObject::invokeMethod(d, "open");
    spin(300);
    EXPECT_DOUBLE_EQ(d->property("maxContentWidth").toDouble(), GetParam().contentWidth);
    EXPECT_LE(d->property("width").toDouble(), GetParam().contentWidth);
    EXPECT_LE(d->property("height").toDouble(), 900 * 0.86 + 0.01);
}

INSTANTIATE_TEST_SUITE_P(Windows, AppDialogWidth, ::testing::Values(DialogCase{600, 504}, DialogCase{1920, 760}));

// A layout given as the content computes its own implicit width and overwrites one set
// on it, so the width a dialog asks for is the dialog's own; the window still caps it.
struct AskedWidthCase {
    const char* dialog;
    int windowWidth;
    double width;
};
class AppDialogAskedWidth : public ::testing::TestWithParam<AskedWidthCase> { };

TEST_P(AppDialogAskedWidth, IsKeptWhenTheContentIsALayout)
{
    TestPlatform platform;
    Scene s(QByteArray("Item { property alias dialog: d\n ") + GetParam().dialog + " }",
        {GetParam().windowWidth, 800});
    ASSERT_NE(s.root(), nullptr);
    QObject* d = s.root()->property("dialog").value<QObject*>();
    ASSERT_NE(d, nullptr);
    QMetaObject::invokeMethod(d, "open");
    // Judged once the dialog is open and laid out: a width that starts right and is
    // overridden by the layout would show by then.
    ASSERT_TRUE(spinUntil([&] { return d->property("opened").toBool(); }));
    spin(50);
    EXPECT_DOUBLE_EQ(d->property("width").toDouble(), GetParam().width);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, AppDialogAskedWidth,
    ::testing::Values(AskedWidthCase{"AppDialog { id: d; preferredWidth: 420; contentItem: ColumnLayout { Text { text: 'x' } } }", 1366, 420},
        AskedWidthCase{"AppDialog { id: d; preferredWidth: 420; contentItem: ColumnLayout { Text { text: 'x' } } }", 400, 304},
        AskedWidthCase{"CounterPaymentDialog { id: d; total: 100 }", 1366, 420},
        AskedWidthCase{"CounterLineEditor { id: d }", 1366, 380},
        AskedWidthCase{"EleCollectSheet { id: d; mode: 'emi'; targetId: 'c-1' }", 1366, 400},
        AskedWidthCase{"ServiceJobSheet { id: d }", 1366, 480},
        AskedWidthCase{"ServiceJobUpdateSheet { id: d }", 1366, 460}));

TEST(AppDialogView, WithoutDismissEscapeAndOutsideClicksKeepItOpen)
{
    TestPlatform platform;
    Scene s("Item { property alias dialog: d\n AppDialog { id: d; dismissible: false; contentItem: Item { implicitWidth: 300; implicitHeight: 200 } } }",
        {900, 700});
    QObject* d = s.root()->property("dialog").value<QObject*>();
    QMetaObject::invokeMethod(d, "open");
    ASSERT_TRUE(spinUntil([&] { return d->property("opened").toBool(); }));
    QTest::keyClick(s.window(), Qt::Key_Escape);
    QTest::mouseClick(s.window(), Qt::LeftButton, {}, QPoint(10, 10));
    spin(300);
    EXPECT_TRUE(d->property("opened").toBool());

    Scene closable("Item { property alias dialog: d\n AppDialog { id: d; contentItem: Item { implicitWidth: 300; implicitHeight: 200 } } }",
        {900, 700});
    QObject* c = closable.root()->property("dialog").value<QObject*>();
    QSignalSpy finished(c, SIGNAL(finished(QVariant)));
    QMetaObject::invokeMethod(c, "open");
    ASSERT_TRUE(spinUntil([&] { return c->property("opened").toBool(); }));
    QTest::keyClick(closable.window(), Qt::Key_Escape);
    spinUntil([&] { return !c->property("opened").toBool() && finished.count() > 0; });
    EXPECT_FALSE(c->property("opened").toBool());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).isValid()); // dismissed: no value
}

// A dialog's title often names a record (the employee whose line is corrected, the
// worker paid): the style's title label would draw its markup, so it shows as written.
TEST(TitledDialogView, ARecordNameInTheTitleIsShownAsWritten)
{
    TestPlatform platform;
    Scene s("Item { property alias dialog: d\n TitledDialog { id: d; parent: Overlay.overlay; width: 400;"
            " title: '<b class=\"walk-markup\">Rina</b> <img class=\"walk-markup\" src=\"http://127.0.0.1:9/x.png\">' } }",
        {900, 700});
    QObject* d = s.root()->property("dialog").value<QObject*>();
    ASSERT_NE(d, nullptr);
    QMetaObject::invokeMethod(d, "open");
    ASSERT_TRUE(spinUntil([&] { return d->property("opened").toBool(); }));
    const QStringList shown = markupTexts(s.window()->contentItem());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    auto* header = d->property("header").value<QObject*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->property("textFormat").toInt(), 0); // Text.PlainText
}

const QByteArray ledger = R"(LedgerTable {
    // A counter the cells' bindings cannot depend on: counting in a property would
    // re-run every cell binding on each count.
    property var counter: ({ built: 0 })
    function built() { return counter.built }
    columns: [ { label: "A", flex: 2 }, { label: "B", flex: 1, align: "right", sortKey: "b" } ]
    cellText: function (row, column) { counter.built++; return column === 0 ? "row " + row : "" + row }
})";

// Items made by a Repeater have a parent item but no parent object, so findChildren
// misses them: walk the visual tree instead.
QList<QQuickItem*> itemsNamed(QQuickItem* from, const QString& name)
{
    QList<QQuickItem*> found;
    for (auto* child : from->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

int builtCells(QObject* table)
{
    QVariant n;
    QMetaObject::invokeMethod(table, "built", Q_RETURN_ARG(QVariant, n));
    return n.toInt();
}

// The sidebar's sync line at the sidebar's width: a run's summary is read in full, in
// either language, not cut after its first words.
class SyncLineSummary : public ::testing::TestWithParam<const char*> { };

TEST_P(SyncLineSummary, IsShownWhole)
{
    TestPlatform platform;
    const QString summary = QString::fromUtf8(GetParam());
    Scene s(QByteArray("SyncStatusIndicator { width: 240; label: \"") + GetParam() + "\" }", {240, 80});
    ASSERT_NE(s.root(), nullptr);
    spin(100);
    QQuickItem* shown = nullptr;
    for (QQuickItem* t : s.root()->findChildren<QQuickItem*>())
        if (t->inherits("QQuickText") && t->property("text").toString() == summary)
            shown = t;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->property("truncated").toBool()) << GetParam() << ": " << shown->property("lineCount").toInt() << " lines in " << shown->width() << " px";
    EXPECT_LE(shown->height(), s.root()->height());
}

INSTANTIATE_TEST_SUITE_P(Languages, SyncLineSummary,
    ::testing::Values("↑ ০টি আপলোড হয়েছে, ↓ ২১২টি ডাউনলোড হয়েছে", "↑ 3 uploaded, ↓ 212 downloaded, 1 failed"));

// Every kind of button the style would draw in capitals (buttons, tabs, tool buttons,
// round and delay buttons, a dialog's standard buttons) shows its label as written in
// the program's window, in both languages; and the sign-in page's "Sign in with an SMS
// code" reads so, not "SIGN IN WITH AN SMS CODE".
TEST(ButtonLabels, KeepTheirOwnCase)
{
    TestPlatform platform;
    for (const char* lang : {"en", "bn"}) {
        LanguageScope language(QString::fromLatin1(lang));
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        ASSERT_TRUE(window);
        QQmlComponent c(engine.get());
        c.setData(R"(import QtQuick
            import QtQuick.Controls
            Column {
                Button { text: "Send by WhatsApp" }
                Button { text: "New customer"; highlighted: true }
                ToolButton { text: "Print" }
                RoundButton { text: "Add" }
                DelayButton { text: "Hold to delete" }
                TabBar { TabButton { text: "Open orders" } TabButton { text: "Paid" } }
                Dialog { visible: true; title: "Question"; standardButtons: Dialog.Ok | Dialog.Cancel }
            })", QUrl(u"buttons.qml"_s));
        std::unique_ptr<QObject> root(c.create());
        ASSERT_TRUE(root) << c.errorString().toStdString();
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spin(300);
        const QStringList capitals = capitalisedLatin(window->contentItem(), true);
        EXPECT_TRUE(capitals.isEmpty()) << lang << ": " << capitals.join(u'\n').toStdString();
        int buttons = 0;
        const std::function<void(QQuickItem*)> each = [&](QQuickItem* item) {
            if (item->inherits("QQuickAbstractButton")) {
                ++buttons;
                EXPECT_NE(item->property("font").value<QFont>().capitalization(), QFont::AllUppercase)
                    << lang << " " << item->property("text").toString().toStdString();
            }
            for (QQuickItem* child : item->childItems())
                each(child);
        };
        each(window->contentItem());
        EXPECT_EQ(buttons, 9) << lang; // the dialog's two as well
    }

    LanguageScope english(u"en"_s);
    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    ASSERT_TRUE(window);
    QObject owner;
    auto load = loadQml(*engine, moduleQmlFile(u"LoginScreen"_s), fixtureFor(u"LoginScreen"_s, &owner));
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_NE(page, nullptr) << load.problems.join(u'\n').toStdString();
    page->setParentItem(window->contentItem());
    page->setSize(QSizeF(1366, 800));
    window->resize(1366, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    spin(300);
    const QString sms = Localization::instance().t(u"auto.otp_use_sms"_s);
    QQuickItem* smsButton = nullptr;
    for (QQuickItem* b : page->findChildren<QQuickItem*>())
        if (b->inherits("QQuickAbstractButton") && b->property("text").toString() == sms)
            smsButton = b;
    ASSERT_NE(smsButton, nullptr);
    EXPECT_EQ(smsButton->property("font").value<QFont>().capitalization(), QFont::MixedCase);
    const QStringList capitals = capitalisedLatin(window->contentItem(), true);
    EXPECT_TRUE(capitals.isEmpty()) << capitals.join(u'\n').toStdString();
}

// The rows of the table's body, by their place from the top.
QList<QQuickItem*> bodyRows(QObject* body)
{
    QList<QQuickItem*> rows;
    for (auto* r : body->property("contentItem").value<QQuickItem*>()->childItems())
        if (r->property("index").isValid())
            rows << r;
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return rows;
}

TEST(LedgerTableView, BuildsOnlyTheRowsInView)
{
    TestPlatform platform;
    Scene s(ledger, {900, 600});
    s.root()->setProperty("rowCount", 10000);
    spinUntil([&] { return builtCells(s.root()) > 0; });
    spin(200);
    QObject* body = s.root()->property("body").value<QObject*>();
    const int built = builtCells(s.root());
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 2 * 60); // a screenful of two-column rows, not 10,000
    body->setProperty("contentY", 36 * 5000);
    spin(200);
    EXPECT_LT(builtCells(s.root()), 4 * 60);
}

TEST(LedgerTableView, EmptyStripesAndSorting)
{
    TestPlatform platform;
    Scene s(ledger, {900, 400});
    auto* empty = s.find("emptyState");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->childItems().at(1)->property("text").toString(), u"\u2014"_s);
    // No sort callback: no indicator.
    const auto indicators = itemsNamed(s.root(), u"sortIndicator"_s);
    ASSERT_EQ(indicators.size(), 2);
    for (auto* i : indicators)
        EXPECT_FALSE(i->isVisible());

    s.root()->setProperty("rowCount", 3);
    s.root()->setProperty("sortable", true);
    QObject* body = s.root()->property("body").value<QObject*>();
    spinUntil([&] { return bodyRows(body).size() >= 2; });
    EXPECT_FALSE(empty->isVisible());
    int shown = 0;
    for (auto* i : indicators)
        shown += i->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1); // the one column with a sort key
    const QList<QQuickItem*> rows = bodyRows(body);
    ASSERT_GE(rows.size(), 2);
    const QColor background = rows[0]->property("color").value<QColor>();
    EXPECT_NE(rows[1]->property("color").value<QColor>(), background); // the second row is striped
}

// A scroll recycles the rows that leave the view for those that come in: each shows its
// own stripe at once, not a fade from the stripe of the row it was.
TEST(LedgerTableView, RecycledRowsTakeTheirStripeAtOnce)
{
    TestPlatform platform;
    Scene s(ledger, {900, 400});
    s.root()->setProperty("rowCount", 10000);
    spin(100);
    QObject* body = s.root()->property("body").value<QObject*>();
    auto* contentItem = body->property("contentItem").value<QQuickItem*>();
    const auto stripes = [contentItem] {
        // index parity -> the colours the rows of that parity show
        std::map<int, std::set<QRgb>> byParity;
        for (auto* r : contentItem->childItems())
            if (r->isVisible() && r->property("index").isValid())
                byParity[r->property("index").toInt() % 2].insert(r->property("color").value<QColor>().rgba());
        return byParity;
    };
    // Wheel notches, then far by an odd number of 36 px rows: the far scrolls recycle
    // rows for indexes of the other parity.
    for (const int y : {120, 240, 360, 480, 36 * 505, 36 * 1010}) {
        body->setProperty("contentY", y);
        spin(20); // well inside the 200 ms of a fade
        const auto byParity = stripes();
        ASSERT_EQ(byParity.size(), 2u) << "at " << y;
        EXPECT_EQ(byParity.at(0).size(), 1u) << "even rows at " << y;
        EXPECT_EQ(byParity.at(1).size(), 1u) << "odd rows at " << y;
        EXPECT_NE(*byParity.at(0).begin(), *byParity.at(1).begin());
    }
}

// A scroll by a few rows gives only the rows that left the view to the rows coming in:
// the same row items stay in the scene, shown, and the rows still in view keep their
// cells (their texts are not asked for, nor laid out, again).
TEST(LedgerTableView, AScrollRebindsOnlyTheRowsComingIn)
{
    TestPlatform platform;
    Scene s(ledger, {900, 400});
    s.root()->setProperty("rowCount", 10000);
    spin(100);
    QObject* body = s.root()->property("body").value<QObject*>();
    const QList<QQuickItem*> before = bodyRows(body);
    ASSERT_GE(before.size(), 10);
    const auto shownRows = [&] {
        std::set<int> shown;
        for (auto* r : bodyRows(body)) {
            EXPECT_TRUE(r->isVisible());
            shown.insert(r->property("index").toInt());
        }
        return shown;
    };
    for (const int rows : {3, 1, 4}) {
        const int built = builtCells(s.root());
        const qreal y = body->property("contentY").toReal() + 36 * rows;
        body->setProperty("contentY", y);
        spin(20);
        EXPECT_EQ(builtCells(s.root()) - built, rows * 2) << "a scroll by " << rows << " rows";
        const QList<QQuickItem*> after = bodyRows(body);
        EXPECT_EQ(std::set<QQuickItem*>(after.begin(), after.end()), std::set<QQuickItem*>(before.begin(), before.end()));
        // Every row in view is shown, in order, each where its index puts it.
        const int first = int(y / 36);
        const std::set<int> shown = shownRows();
        for (int i = first; i * 36 < y + body->property("height").toReal(); ++i)
            EXPECT_TRUE(shown.count(i)) << "row " << i << " at " << y;
        for (auto* r : after)
            EXPECT_DOUBLE_EQ(r->y(), r->property("index").toInt() * 36.0);
    }
    // Far away, every row is given another; back at the top, the first row is row 0.
    body->setProperty("contentY", 36 * 7000);
    spin(20);
    EXPECT_TRUE(shownRows().count(7000));
    body->setProperty("contentY", 0);
    spin(20);
    EXPECT_EQ(bodyRows(body).first()->property("index").toInt(), 0);
}

// A scroll under a pointer that stays still moves the hover to another row: the row now
// under the pointer shows the hover colour and the row that left it its stripe, both at
// once (a fade would animate both for 200 ms after every notch of the wheel), and the
// window stops drawing within a few frames; a pointer moving over still rows fades.
TEST(LedgerTableView, AScrollMovesTheHoverAtOnce)
{
    TestPlatform platform;
    Scene s(ledger, {900, 400});
    s.root()->setProperty("rowCount", 10000);
    spin(100);
    QObject* body = s.root()->property("body").value<QObject*>();
    auto* content = body->property("contentItem").value<QQuickItem*>();
    const auto rowAt = [&](int index) -> QQuickItem* {
        for (auto* r : bodyRows(body))
            if (r->property("index").toInt() == index)
                return r;
        return nullptr;
    };
    const auto colour = [](QQuickItem* r) { return r->property("color").value<QColor>().rgba(); };
    // The pointer on row 4 of the view, the fade done.
    const QPoint pointer = content->mapToScene(QPointF(300, 4 * 36 + 18)).toPoint();
    QTest::mouseMove(s.window(), pointer);
    spin(400);
    ASSERT_TRUE(rowAt(4) && rowAt(6));
    const QRgb hovered = colour(rowAt(4));
    const QRgb evenStripe = colour(rowAt(6));
    ASSERT_NE(hovered, evenStripe);

    int frames = 0;
    QObject::connect(s.window(), &QQuickWindow::frameSwapped, s.window(), [&frames] { ++frames; });
    body->setProperty("contentY", 36 * 2);
    spin(60); // well inside the 200 ms of a fade
    ASSERT_TRUE(rowAt(4) && rowAt(6));
    EXPECT_EQ(colour(rowAt(6)), hovered) << "the row the scroll brought under the pointer";
    EXPECT_EQ(colour(rowAt(4)), evenStripe) << "the row the scroll took from under the pointer";
    spin(300);
    EXPECT_LE(frames, 4) << "frames drawn after one scroll";

    // A pointer moving to another row still fades: half way through, the row it left is
    // neither hovered nor striped.
    QTest::mouseMove(s.window(), pointer + QPoint(0, 2 * 36));
    spin(60);
    ASSERT_TRUE(rowAt(6));
    EXPECT_NE(colour(rowAt(6)), hovered);
    EXPECT_NE(colour(rowAt(6)), evenStripe);
}

// A cell taller than a line makes every row as tall, so rows never overlap, and the
// footer (a list's "loading more" line) sits under the last row.
TEST(LedgerTableView, ATallCellGivesTheRowsItsHeightAndTheFooterFollows)
{
    TestPlatform platform;
    Scene s(R"(LedgerTable {
        columns: [ { label: "A" }, { label: "B" } ]
        rowCount: 30
        cellDelegate: Component { Item { implicitHeight: parent && parent.rowIndex === 2 && parent.columnIndex === 1 ? 50 : 16 } }
        footer: Component { Item { objectName: "tableFooter"; width: parent ? parent.width : 0; height: 56 } }
    })", {900, 400});
    QObject* body = s.root()->property("body").value<QObject*>();
    spinUntil([&] { return bodyRows(body).size() >= 3; });
    const QList<QQuickItem*> rows = bodyRows(body);
    ASSERT_GE(rows.size(), 3);
    for (int i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i]->y(), rows[i - 1]->y() + rows[i - 1]->height()) << "row " << i;
    EXPECT_DOUBLE_EQ(rows[0]->height(), 60.0);
    EXPECT_DOUBLE_EQ(body->property("contentHeight").toReal(), 30 * 60.0 + 56);
    body->setProperty("contentY", body->property("contentHeight").toReal() - body->property("height").toReal());
    spinUntil([&] {
        return !itemsNamed(body->property("contentItem").value<QQuickItem*>(), u"tableFooter"_s).isEmpty()
            && !bodyRows(body).isEmpty() && bodyRows(body).last()->property("index").toInt() == 29;
    });
    QQuickItem* footer = itemsNamed(body->property("contentItem").value<QQuickItem*>(), u"tableFooter"_s).value(0);
    ASSERT_TRUE(footer);
    EXPECT_DOUBLE_EQ(footer->mapToItem(body->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y(), 30 * 60.0);
    EXPECT_EQ(bodyRows(body).last()->property("index").toInt(), 29);
}

TEST(ManualCodeEntry, ReturnsTheTrimmedCodeOnly)
{
    TestPlatform platform;
    Scene s("BarcodeCameraScreen { }", {600, 500});
    QSignalSpy entered(s.root(), SIGNAL(codeEntered(QString)));
    auto* field = s.find("codeField");
    ASSERT_TRUE(field);
    field->setProperty("text", u"   "_s);
    QMetaObject::invokeMethod(s.root(), "confirm");
    EXPECT_EQ(entered.count(), 0);
    field->setProperty("text", u"  8941000123456 "_s);
    QMetaObject::invokeMethod(s.root(), "confirm");
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toString(), u"8941000123456"_s);
}

class AttachmentsSectionView : public SessionTest {
protected:
    AttachmentsSectionView()
    {
        signIn();
        AttachmentsListCache::instance().clear();
        server.on("GET", "/api/attachments",
            ScriptedResponse::json(QJsonObject{{u"data"_s,
                QJsonArray{QJsonObject{{u"id"_s, 1}, {u"fileName"_s, u"চালান-মার্চ.pdf"_s}, {u"mimeType"_s, u"application/pdf"_s},
                               {u"fileSize"_s, 245760}, {u"createdAt"_s, u"2025-03-05T04:00:00Z"_s}},
                    QJsonObject{{u"id"_s, 2}, {u"fileName"_s, u"stock-count.xlsx"_s},
                        {u"mimeType"_s, u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s}, {u"fileSize"_s, 18000}},
                    QJsonObject{{u"id"_s, 3}, {u"fileName"_s, u"note.txt"_s}, {u"mimeType"_s, u"text/plain"_s}}}}}));
    }
    ~AttachmentsSectionView() override { AttachmentsListCache::instance().clear(); }
    void snapshot(Scene& s, const char* name)
    {
        // BROVAN_SNAPSHOT_DIR=... keeps a picture of the section for looking at.
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            s.window()->grabWindow().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
};

TEST_F(AttachmentsSectionView, ShowsTheFilesAndWhatTheUserMayDo)
{
    Scene s("AttachmentsSection { entityType: \"invoice\"; entityId: \"7\"; permissionKeys: [\"sales.invoice.create\"] }", {520, 420});
    QObject* controller = s.root()->property("controller").value<QObject*>();
    ASSERT_TRUE(controller);
    spinUntil([&] { return controller->property("items").toList().size() == 3; });
    EXPECT_EQ(controller->property("items").toList().size(), 3);
    EXPECT_TRUE(s.find("attachmentsAdd")->isVisible());
    EXPECT_FALSE(s.find("afterSyncNote")->isVisible());
    snapshot(s, "attachments_section.png");

    SessionProfile none;
    none.fetchedAt = QDateTime::currentDateTimeUtc();
    run(SessionProfileStore::save(none));
    spinUntil([&] { return !s.find("attachmentsAdd")->isVisible(); });
    EXPECT_FALSE(s.find("attachmentsAdd")->isVisible());

    s.root()->setProperty("entityId", QString());
    spinUntil([&] { return s.find("afterSyncNote")->isVisible(); });
    EXPECT_TRUE(s.find("afterSyncNote")->isVisible());
    snapshot(s, "attachments_after_sync.png");
}

} // namespace
