// The review and training sheets in a real window on a real encrypted file: the employee
// is chosen through the shared employee field and its picker, which offers only
// employees the server knows; the picked employee's server id and shown name are what
// the saved record names.
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/hr/providers/attendance_roster_controller.h"
#include "features/hr/providers/hr_reports_controller.h"
#include "features/hr/providers/leave_controllers.h"
#include "hr_test_env.h"
#include "support/language_scope.h"
#include "support/page_day.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"
#include "support/view_checks.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <QFile>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace hr_sheets_view_test {

// Each test hands show() a piece of QML, which is loaded with a new engine into a window that is
// really shown, then drives it by object names, properties and invoked signals. The helpers wait
// on the event loop for a state to come, because sheets, pickers and saves finish some turns after
// the call that starts them.
class HrSheetsView : public HrTest {
protected:
    void SetUp() override
    {
        HrTest::SetUp();
        // Who the screens see as signed in: user 7 with one permission. It is saved before a scene
        // is built; a test that needs more permissions saves a wider profile before its own
        // show().
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
            {u"permissions"_s, QJsonArray{u"hr.employee.manage"_s}}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    void TearDown() override
    {
        // The scene goes first, then the window that draws it, then the engine whose objects the
        // scene is made of, and all three before the base class takes down its own environment.
        root.reset();
        window.reset();
        engine.reset();
        HrTest::TearDown();
    }
    // The scene is QML source for the inside of an Item, so several screens can stand side by side
    // in it. An ASSERT in here ends this function and not the test, which is why callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    void show(const QByteArray& scene = "HrReviewSheet { objectName: \"review\" } HrTrainingSheet { objectName: \"training\" }")
    {
        // The same file is written over by each call: WriteOnly truncates it, and the new engine
        // below has nothing cached from the scene before.
        QFile f(dir.filePath(u"Scene.qml"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("import QtQuick\nimport Brovan\nItem { " + scene + " }\n");
        f.close();
        engine = makeEngine();
        // Connected before the component is created, so that warnings raised while it loads are
        // caught as well. The engine is also the context object, so the connection ends with it.
        QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                problems << e.toString();
        });
        window = std::make_unique<QQuickWindow>();
        QQmlComponent component(engine.get(), QUrl::fromLocalFile(f.fileName()), QQmlComponent::PreferSynchronous);
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(root.get());
        // This sets the visual parent only, without which nothing would be drawn. Ownership stays
        // with root, so closing the window does not delete the item.
        item->setParentItem(window->contentItem());
        item->setSize({1000, 760});
        window->resize(1000, 760);
        window->show();
        // Text, sizes and grabbed pixels are of use only once the window is on screen; the short
        // spin after it lets the first queued events run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spinFor(50);
    }
    // The sheet opened afresh, and an item of its content.
    QObject* openSheet(const QString& name)
    {
        QObject* sheet = root->findChild<QObject*>(name);
        if (!sheet)
            return nullptr;
        QMetaObject::invokeMethod(sheet, "openNew");
        // Null stands both for a sheet that is not in the scene and for one that did not open in
        // time, so one check after the call covers both.
        return spinUntil([&] { return sheet->property("opened").toBool(); }) ? sheet : nullptr;
    }
    // A screen's controller in the scene, by its class.
    QObject* controllerOf(const char* className) const
    {
        // Searches the whole object tree under the root and returns the first match. The name must
        // carry its namespace, as in "brovan::HrSettingsController", because inherits() compares
        // full class names.
        for (QObject* o : root->findChildren<QObject*>())
            if (o->inherits(className))
                return o;
        // The test is marked failed but goes on, so an empty object is returned in place of null
        // and a chained setProperty() does not crash. A qobject_cast of that object to a real
        // controller gives null, which the payroll month test checks for.
        ADD_FAILURE() << "no " << className;
        static QObject none;
        return &none;
    }
    static QQuickItem* inSheet(QObject* sheet, const QString& name)
    {
        // The search starts from the content item, since the sheet itself is a plain QObject here
        // and its content is reached through that property.
        return findItemNamed(sheet->property("contentItem").value<QQuickItem*>(), name);
    }
    // Opens the field's picker and taps its first employee; false when the picker
    // listed none within the wait.
    bool pickFirst(QQuickItem* field, int listed)
    {
        QObject* chooser = field->findChild<QObject*>(u"employeeChooser"_s);
        if (!chooser)
            return false;
        // Invoked by name because the chooser's type is known to QML only. The picker list is
        // looked up after the chooser reports itself opened.
        QMetaObject::invokeMethod(chooser, "open");
        if (!spinUntil([&] { return chooser->property("opened").toBool(); }))
            return false;
        QQuickItem* list = findItemNamed(chooser->property("contentItem").value<QQuickItem*>(), u"employeePickerList"_s);
        // The count must equal the number expected, not just reach it, so a picker that offers one
        // employee too many fails as well.
        if (!list || !spinUntil([&] { return list->property("count").toInt() == listed; }))
            return false;
        // Expecting nobody is a success too: the chooser is closed without a choice, and the
        // result is true once it has gone from view.
        if (listed == 0) {
            QMetaObject::invokeMethod(chooser, "close");
            return spinUntil([&] { return !chooser->property("visible").toBool(); });
        }
        QQuickItem* card = nullptr;
        // The view hands back null for a row whose delegate it has not created, hence the check
        // before the card is used.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, 0));
        if (!card)
            return false;
        // Raises the card's own signal instead of sending a mouse press, so the result does not
        // depend on where the card lies on screen. The chooser hiding itself is the sign that the
        // choice was taken, and the caller can read the field right after.
        QMetaObject::invokeMethod(card, "tapped");
        return spinUntil([&] { return !chooser->property("visible").toBool(); });
    }

    QTemporaryDir dir;
    // Engine, window and root are declared in this order so that plain member destruction, which
    // runs backwards, also drops the scene before the engine.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> root;
    // QML warnings from each engine the test makes, added up over its show() calls. The list is
    // declared last and would be destroyed first, so the scene has to be gone by the end of
    // TearDown: a warning raised while it closes still writes here.
    QStringList problems;
};

TEST_F(HrSheetsView, TheSheetsTakeTheirEmployeeFromThePickerAndSaveItsServerIdAndName)
{
    const qint64 rina = hire(u"Rina"_s);
    // The Bengali name is written straight into the row, next to the Latin "Rina". With two
    // different names on record, a field or a saved row that took the wrong one cannot pass.
    run(u"UPDATE employees SET full_name_bn = 'রিনা' WHERE id = ?"_s, {rina});
    show();
    // Both sheets go through the same steps; a row names the sheet, its employee field, the text
    // box that must be filled, and the table its save writes to.
    const struct {
        const char* sheet;
        const char* field;
        const char* text;
        const char* table;
    } cases[] = {
        {"review", "reviewEmployee", "reviewPeriod", "performance_reviews"},
        {"training", "trainingEmployee", "trainingName", "training_records"},
    };

    // Before its first push the employee has no server id: the picker offers nobody.
    for (const auto& c : cases) {
        QObject* sheet = openSheet(QString::fromLatin1(c.sheet));
        ASSERT_TRUE(sheet) << c.sheet;
        QQuickItem* field = inSheet(sheet, QString::fromLatin1(c.field));
        ASSERT_TRUE(field) << c.field;
        ASSERT_TRUE(pickFirst(field, 0)) << c.sheet;
        EXPECT_EQ(findItemNamed(field, u"employeeFieldText"_s)->property("text").toString(),
            Localization::instance().t(u"ui_hr.picker.choose"_s))
            << c.sheet << ": closing the picker without a choice changes nothing";
        // Closed, and waited for, so that the second round opens the sheet anew and the next sheet
        // does not open over one still on its way out.
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); }));
    }

    // The push is what gives the employee a server id. The same picker that listed 0 employees
    // above must now list 1.
    pushAll();
    const QString serverId = remoteOf(u"employees"_s, rina);
    ASSERT_FALSE(serverId.isEmpty());
    for (const auto& c : cases) {
        QObject* sheet = openSheet(QString::fromLatin1(c.sheet));
        ASSERT_TRUE(sheet) << c.sheet;
        QQuickItem* field = inSheet(sheet, QString::fromLatin1(c.field));
        QQuickItem* save = inSheet(sheet, u"sheetSave"_s);
        QQuickItem* text = inSheet(sheet, QString::fromLatin1(c.text));
        ASSERT_TRUE(field && save && text) << c.sheet;
        // The reopened sheet must start without an employee again.
        EXPECT_EQ(findItemNamed(field, u"employeeFieldText"_s)->property("text").toString(),
            Localization::instance().t(u"ui_hr.picker.choose"_s));
        // The text is filled in first, so that the missing employee is all that can hold the save
        // button back. The button coming alive after the pick, with nothing else touched, confirms
        // it.
        text->setProperty("text", u"Q2 / fire drill"_s);
        spinFor(20);
        EXPECT_FALSE(save->isEnabled()) << c.sheet << ": no employee chosen yet";

        ASSERT_TRUE(pickFirst(field, 1)) << c.sheet;
        EXPECT_EQ(findItemNamed(field, u"employeeFieldText"_s)->property("text").toString(), u"রিনা"_s)
            << "the Bengali name first";
        ASSERT_TRUE(spinUntil([&] { return save->isEnabled(); })) << c.sheet;
        QMetaObject::invokeMethod(save, "clicked");
        const QString table = QString::fromLatin1(c.table);
        // Each sheet writes to a table of its own, so one row is the right count in both rounds.
        ASSERT_TRUE(spinUntil([&] { return number(u"SELECT COUNT(*) FROM "_s + table) == 1; })) << c.sheet;
        // Both columns are compared in one string, the server id, a slash and then রিনা. In SQL a
        // null on either side makes the whole string null, so a column left unset fails here too.
        EXPECT_EQ(value(u"SELECT employee_remote_id || '/' || employee_name FROM "_s + table).toString(),
            serverId + u"/রিনা"_s);
        EXPECT_TRUE(spinUntil([&] { return !sheet->property("visible").toBool(); })) << c.sheet << " stays open";
    }
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(u'\n'));
}

// The year chips of the reports and the settings and the review's example period are
// written in the page's digits; the chips keep their years as numbers.
TEST_F(HrSheetsView, TheYearChipsAndTheExamplePeriodAreInThePagesDigits)
{
    const int year = BusinessDay::today().year(); // as the chips take it
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        LanguageScope page(lang);
        ASSERT_NO_FATAL_FAILURE(show("HrReviewSheet { objectName: \"review\" } "
                                     "HrReportsScreen { width: 1000; height: 700 } "
                                     "HrSettingsScreen { y: 700; width: 1000; height: 700 }"));
        // The years show on the headcount report and on the holidays.
        controllerOf("brovan::HrReportsController")->setProperty("report", 4);
        // The reports and the settings each show their years only in one section, so both are
        // switched there before the buttons are read.
        controllerOf("brovan::HrSettingsController")->setProperty("section", 1);
        spinFor(100);
        // The digits that must not appear: ASCII ones on the Bengali page, and U+09E6 to U+09EF,
        // the Bengali digits, on the English one.
        const QRegularExpression foreign(lang == u"bn"_s ? u"[0-9]"_s : u"[\u09E6-\u09EF]"_s);
        QStringList buttons;
        // Goes down the item tree and keeps the text of visible buttons. isVisible() takes hidden
        // parents into account, so buttons on a hidden page are left out although the walk passes
        // through them.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickAbstractButton") && item->isVisible())
                buttons << item->property("text").toString();
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        const QString shownYear = lang == u"bn"_s ? Fmt::localiseDigits(QString::number(year)) : QString::number(year);
        // At least two, because both screens have a chip for the current year. For 2026 the text
        // looked for is ২০২৬ on the Bengali page and 2026 on the English one.
        EXPECT_GE(buttons.count(shownYear), 2) << lang.toStdString() << ": " << buttons.join(u" | "_s).toStdString();
        for (const QString& text : buttons)
            EXPECT_FALSE(text.contains(foreign)) << lang.toStdString() << ": " << text.toStdString();
        QQuickItem* chip = findItemNamed(window->contentItem(), u"year_"_s + QString::number(year));
        ASSERT_TRUE(chip) << "the chip is named by its year as a number";
        QObject* sheet = openSheet(u"review"_s);
        ASSERT_TRUE(sheet);
        const QString example = inSheet(sheet, u"reviewPeriod"_s)->property("placeholderText").toString();
        EXPECT_TRUE(example.endsWith(u"("_s + (lang == u"bn"_s ? u"২০২৬ Q২"_s : u"2026 Q2"_s) + u")"_s)) << example.toStdString();
        EXPECT_FALSE(example.contains(foreign)) << lang.toStdString() << ": " << example.toStdString();
        // Dropped in the same order as in TearDown, so that the next language's show() does not
        // replace the engine under a living scene.
        root.reset();
        window.reset();
        engine.reset();
    }
}

// The payroll report's month on a computer west of UTC: the month shown is the one the
// report is of, and each arrow moves it by one month. A day handed to the page as a date
// alone would be UTC's midnight there, the evening of the month's last day before.
TEST_F(HrSheetsView, TheReportsMonthArrowsMoveOneMonthOnAComputerWestOfUtc)
{
    // Set before the engine and the page are made, so they work in this zone from the start. On 1
    // March 2026 it is eight hours behind UTC: midnight UTC is 16:00 on 28 February there, and a
    // month read from that would be 2 and not 3.
    const test::ScopedTimeZone machine("America/Los_Angeles");
    LanguageScope page(u"en"_s);
    ASSERT_NO_FATAL_FAILURE(show("HrReportsScreen { width: 1000; height: 700 }"));
    auto* ctl = qobject_cast<HrReportsController*>(controllerOf("brovan::HrReportsController"));
    ASSERT_TRUE(ctl);
    ctl->setReport(2);
    ctl->setMonth(QDate(2026, 3, 1));
    spinFor(50);
    QQuickItem* previous = findItemNamed(window->contentItem(), u"previousMonth"_s);
    QQuickItem* next = findItemNamed(window->contentItem(), u"nextMonth"_s);
    ASSERT_TRUE(previous && next);
    // Reads the visible texts beside the arrows that hold a slash, which leaves out any other
    // label there. A second such text would be joined on and break the comparison.
    const auto shown = [&] {
        QStringList texts;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->isVisible() && item->inherits("QQuickText") && item->property("text").toString().contains(u'/'))
                texts << item->property("text").toString();
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(previous->parentItem());
        return texts.join(u" "_s).toStdString();
    };
    EXPECT_EQ(shown(), "3/2026");
    QMetaObject::invokeMethod(next, "clicked");
    EXPECT_EQ(ctl->month(), QDate(2026, 4, 1));
    // One step forward and two back, from March to April and then to February, so both arrows are
    // tried and the way back passes the month it began with.
    QMetaObject::invokeMethod(previous, "clicked");
    QMetaObject::invokeMethod(previous, "clicked");
    EXPECT_EQ(ctl->month(), QDate(2026, 2, 1));
    spinFor(20);
    EXPECT_EQ(shown(), "2/2026");
}

// The holiday calendar on a computer west of UTC opens on today's day of the year shown.
// A day handed to the page as a date alone is UTC's midnight, which there is the evening
// of the day before (on the 1st of January, in the year before).
TEST_F(HrSheetsView, TheHolidayCalendarOpensOnItsDayWestOfUtc)
{
    const test::ScopedTimeZone machine("America/Los_Angeles");
    ASSERT_NO_FATAL_FAILURE(show("HrSettingsScreen { width: 1000; height: 700 }"));
    QObject* ctl = controllerOf("brovan::HrSettingsController");
    ctl->setProperty("section", 1);
    spinFor(20);
    QQuickItem* add = findItemNamed(window->contentItem(), u"addRecord"_s);
    QObject* picker = root->findChild<QObject*>(u"holidayPicker"_s);
    ASSERT_TRUE(add && picker);
    const QDate today = BusinessDay::today();
    // The calendar opens on today's day in the year shown, so the comparison below holds only
    // while that year is the current one.
    ASSERT_EQ(ctl->property("year").toInt(), today.year());
    QMetaObject::invokeMethod(add, "clicked");
    // The day is read through the page's engine, as the page itself sees it. It is compared
    // without padding, so 5 March 2026 is "2026-3-5".
    EXPECT_EQ(pageDay(*engine, picker, u"selectedDate"_s),
        QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()).toStdString());
    // The picker counts months from 0, as JavaScript does, while QDate counts from 1: March is 2
    // here.
    EXPECT_EQ(picker->property("shownMonth").toInt(), today.month() - 1);
}

// The employee form's national ID is a number the user types from either keyboard: shown
// in the page's digits as typed and as filled from the record, and handed on in the
// stored Latin digits that are sent and searched.
TEST_F(HrSheetsView, TheEmployeeFormsNationalIdIsShownInThePagesDigitsAndKeptInLatinOnes)
{
    // Each row gives the page's language, the keys typed and the text expected in the box. On the
    // Bengali page both kinds of digits must end up looking the same.
    for (const auto& [lang, keys, shown] : {std::tuple{u"bn"_s, u"1990123456"_s, u"১৯৯০১২৩৪৫৬"_s},
             std::tuple{u"bn"_s, u"১৯৯০১২৩৪৫৬"_s, u"১৯৯০১২৩৪৫৬"_s}, std::tuple{u"en"_s, u"1990123456"_s, u"1990123456"_s}}) {
        SCOPED_TRACE((lang + u' ' + keys).toStdString());
        LanguageScope page(lang);
        ASSERT_NO_FATAL_FAILURE(show("EmployeeFormFields { objectName: \"form\"; width: 900 }"));
        QObject* form = root->findChild<QObject*>(u"form"_s);
        ASSERT_TRUE(form);
        QQuickItem* box = findItemNamed(window->contentItem(), u"nidInput"_s);
        ASSERT_TRUE(box);
        // The record's number differs from the typed one, so text left over from the filling
        // cannot pass for typed text.
        const QVariant record = QVariantMap{{u"nid"_s, u"1990000001"_s}};
        // The argument is wrapped as a QVariant because untyped QML functions take and return that
        // type; a call with another type would not find the method.
        QMetaObject::invokeMethod(form, "fill", Q_ARG(QVariant, record));
        spinFor(20);
        EXPECT_EQ(box->property("text").toString(), lang == u"bn"_s ? u"১৯৯০০০০০০১"_s : u"1990000001"_s) << "filled";
        // Keys go to the item with focus, and selecting all makes the first key replace the filled
        // number instead of adding to it.
        box->forceActiveFocus();
        QMetaObject::invokeMethod(box, "selectAll");
        typeText(window.get(), keys);
        spinFor(20);
        EXPECT_EQ(box->property("text").toString(), shown) << "typed";
        QVariant values;
        // Whatever the box shows, the form's values must give "1990123456": the typed ১৯৯০১২৩৪৫৬
        // has to be turned back into Latin digits on the way out.
        QMetaObject::invokeMethod(form, "values", Q_RETURN_ARG(QVariant, values));
        EXPECT_EQ(values.toMap().value(u"nid"_s).toString(), u"1990123456"_s) << "kept in Latin digits";
        root.reset();
        window.reset();
        engine.reset();
    }
}

// The advanced hub's figures and the pay rules (rates, the overtime multiplier) come in
// ASCII digits from their controllers and are shown in the page's digits.
TEST_F(HrSheetsView, TheHubsFiguresAndThePayRulesAreInThePagesDigits)
{
    // The rates and the multiplier read below come from this configuration, so the server must
    // hold it before the first screen asks.
    standIn.seedHrConfig(2026);
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        LanguageScope page(lang);
        ASSERT_NO_FATAL_FAILURE(show("HrAdvancedHubScreen { width: 1000; height: 700 } HrSettingsScreen { y: 700; width: 1000; height: 700 }"));
        controllerOf("brovan::HrSettingsController")->setProperty("section", 2);
        const QRegularExpression foreign(lang == u"bn"_s ? u"[0-9]"_s : u"[\u09E6-\u09EF]"_s);
        // Walks the tree anew on each call, since the texts change as the data comes in. A hidden
        // item ends its branch. The lower screen reaches past the window's edge, but being out of
        // view does not make an item invisible, so its texts count too.
        const auto texts = [&] {
            QStringList out;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return;
                if (item->inherits("QQuickText"))
                    out << item->property("text").toString();
                for (QQuickItem* child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            return out;
        };
        const QString rate = lang == u"bn"_s ? u"৫.০%"_s : u"5.0%"_s;
        // Waiting for the rate shows that the pay rules have arrived. Only then does looking for
        // foreign digits mean anything, as a page still empty would have none.
        ASSERT_TRUE(spinUntil([&] { return texts().contains(rate); })) << lang.toStdString() << ": " << texts().join(u" | "_s).toStdString();
        EXPECT_TRUE(texts().contains(lang == u"bn"_s ? u"২.০\u00D7"_s : u"2.0\u00D7"_s)) << texts().join(u" | "_s).toStdString();
        for (const QString& text : texts())
            EXPECT_FALSE(text.contains(foreign)) << lang.toStdString() << ": " << text.toStdString();
        root.reset();
        window.reset();
        engine.reset();
    }
}

// The own page's leave figures and the leave list's dates come in ASCII digits (the
// controllers' texts as before) and are shown in the page's digits.
TEST_F(HrSheetsView, TheOwnPageAndTheLeaveListShowTheirFiguresInThePagesDigits)
{
    // Half a day in the remaining figure brings in a decimal point: 7.5 of 10 must read "7.5 /
    // 10", or "৭.৫ / ১০" in Bengali.
    standIn.putRow("hr_me", "me",
        QJsonObject{{u"employee"_s, QJsonObject{{u"id"_s, u"emp-1"_s}, {u"fullName"_s, u"Rina"_s}}},
            {u"leaveBalance"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"casual"_s}, {u"entitled"_s, 10}, {u"remaining"_s, 7.5}}}}});
    const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
        {u"permissions"_s, QJsonArray{u"hr.employee.manage"_s, u"hr.leave.request"_s}}});
    ASSERT_TRUE(profile.has_value());
    wait(SessionProfileStore::save(*profile));
    LeaveFormController form;
    form.setEmployeeId(hire(u"Rina"_s));
    // A leave of one day, so the list shows the same date at both ends. With 21 as the day and 12
    // as the month, the order of the two cannot be mistaken.
    form.pickStart(QDate(2026, 12, 21));
    form.pickEnd(QDate(2026, 12, 21));
    ASSERT_TRUE(wait(form.submitAsync(QString())));
    const struct {
        const char16_t* lang;
        const char16_t *figure, *dates;
    } pages[] = {{u"bn", u"৭.৫ / ১০", u"২১/১২ – ২১/১২"}, {u"en", u"7.5 / 10", u"21/12 – 21/12"}};
    for (const auto& p : pages) {
        const QString lang = QString::fromUtf16(p.lang);
        LanguageScope page(lang);
        ASSERT_NO_FATAL_FAILURE(show("MyHrScreen { width: 1000; height: 700 } LeaveScreen { y: 700; width: 1000; height: 700 }"));
        const QRegularExpression foreign(lang == u"bn"_s ? u"[0-9]"_s : u"[\u09E6-\u09EF]"_s);
        const auto texts = [&] {
            QStringList out;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return;
                if (item->inherits("QQuickText"))
                    out << item->property("text").toString();
                for (QQuickItem* child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            return out;
        };
        // Only the start of a text is compared, so a label may carry more after the figure or the
        // dates.
        const auto shows = [&](const QString& start) {
            const QStringList all = texts();
            return std::any_of(all.begin(), all.end(), [&](const QString& t) { return t.startsWith(start); });
        };
        ASSERT_TRUE(spinUntil([&] { return shows(QString::fromUtf16(p.figure)) && shows(QString::fromUtf16(p.dates)); }))
            << lang.toStdString() << ": " << texts().join(u" | "_s).toStdString();
        for (const QString& text : texts())
            EXPECT_FALSE(text.contains(foreign)) << lang.toStdString() << ": " << text.toStdString();
        root.reset();
        window.reset();
        engine.reset();
    }
}

// The roster's mark chips in the status colours: the chosen one white on its tone, the
// others in their tone on a tint of it; each must read under the renderer in force.
TEST_F(HrSheetsView, TheRostersMarkChipsStandOutChosenOrNot)
{
    const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
        {u"permissions"_s, QJsonArray{u"hr.employee.manage"_s, u"hr.attendance.manage"_s}}});
    ASSERT_TRUE(profile.has_value());
    wait(SessionProfileStore::save(*profile));
    // Three employees with three different marks, so that each row has a chosen chip of its own
    // tone next to chips that are not chosen.
    const qint64 marked[] = {hire(u"Rina"_s), hire(u"Kamal"_s), hire(u"Sumi"_s)};
    const QString statuses[] = {u"present"_s, u"half_day"_s, u"holiday"_s};
    for (const char16_t* lang : {u"bn", u"en"}) {
        LanguageScope page(QString::fromUtf16(lang));
        ASSERT_NO_FATAL_FAILURE(show("AttendanceScreen { width: 1000; height: 760 }"));
        QObject* roster = controllerOf("brovan::AttendanceRosterController");
        // The rows must be loaded before any of them is marked.
        ASSERT_TRUE(spinUntil([&] { return roster->property("rows").toList().size() == 3; }));
        for (int i = 0; i < 3; ++i)
            QMetaObject::invokeMethod(roster, "mark", Q_ARG(qint64, marked[i]), Q_ARG(QString, statuses[i]));
        // Past the chips' colour change.
        spinFor(400);
        // Makes sure the chips are really on the page; without them the check below would have
        // nothing to fault.
        ASSERT_NE(findVisibleItem(window->contentItem(), u"mark_half_day"_s), nullptr);
        // The controls are judged against a picture of the window, so it is the colours actually
        // drawn that count.
        const QStringList faults = unreadableControls(window->contentItem(), window->grabWindow());
        EXPECT_TRUE(faults.isEmpty()) << QString::fromUtf16(lang).toStdString() << ":\n" << faults.join(u'\n').toStdString();
    }
}

// A shift's times are kept and sent as the server has them ("09:00") and shown in the
// page's digits, on the list and in the new shift's sheet, whichever digits were typed.
TEST_F(HrSheetsView, TheShiftsTimesAreShownInThePagesDigitsAndSentInTheServers)
{
    standIn.seedHrConfig(2026);
    const struct {
        const char16_t* lang;
        const char16_t* listed; // the day shift's times
        const char16_t* start;  // the new shift's first time as the sheet shows it
        const char16_t* typedEnd;
    } pages[] = {{u"bn", u"০৯:০০ – ১৭:০০", u"০৯:০০", u"১৮:৩০"}, {u"en", u"09:00 – 17:00", u"09:00", u"১৮:৩০"}};
    for (const auto& p : pages) {
        const QString lang = QString::fromUtf16(p.lang);
        LanguageScope page(lang);
        ASSERT_NO_FATAL_FAILURE(show("HrSettingsScreen { width: 1000; height: 700 }"));
        const QRegularExpression foreign(lang == u"bn"_s ? u"[0-9]"_s : u"[\u09E6-\u09EF]"_s);
        const auto texts = [&] {
            QStringList out;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item->isVisible())
                    return;
                // The time boxes are text inputs and not plain texts, so both kinds are gathered.
                if (item->inherits("QQuickText") || item->inherits("QQuickTextInput"))
                    out << item->property("text").toString();
                for (QQuickItem* child : item->childItems())
                    walk(child);
            };
            walk(window->contentItem());
            return out;
        };
        ASSERT_TRUE(spinUntil([&] { return texts().contains(QString::fromUtf16(p.listed)); }))
            << lang.toStdString() << ": " << texts().join(u" | "_s).toStdString();
        for (const QString& text : texts())
            EXPECT_FALSE(text.contains(foreign)) << lang.toStdString() << ": " << text.toStdString();

        QObject* sheet = root->findChild<QObject*>(u"shiftSheet"_s);
        ASSERT_TRUE(sheet);
        QQuickItem* add = nullptr;
        // The button is known only by its label starting with "+". The walk does not stop at a
        // match, so if several were visible the last one found would be used.
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (item->inherits("QQuickAbstractButton") && item->isVisible() && item->property("text").toString().startsWith(u"+"_s))
                add = item;
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(window->contentItem());
        ASSERT_TRUE(add) << "the new shift's button";
        QMetaObject::invokeMethod(add, "clicked");
        ASSERT_TRUE(spinUntil([&] { return sheet->property("opened").toBool(); }));
        QQuickItem* start = inSheet(sheet, u"shiftStart"_s);
        QQuickItem* end = inSheet(sheet, u"shiftEnd"_s);
        ASSERT_TRUE(start && end);
        EXPECT_EQ(start->property("text").toString(), QString::fromUtf16(p.start)) << lang.toStdString();
        // Typed in Bengali digits on either page: shown in the page's, sent in Latin ones.
        end->setProperty("text", QString::fromUtf16(p.typedEnd));
        // No wait is needed before this: the box must have rewritten its text by the time the
        // property is set. The typed ১৮:৩০ stays as it is in Bengali and becomes 18:30 in English.
        EXPECT_FALSE(end->property("text").toString().contains(foreign)) << end->property("text").toString().toStdString();
        // The language is part of the name, so the two rounds make shifts with different names.
        inSheet(sheet, u"shiftName"_s)->setProperty("text", u"Late "_s + lang);
        // The server keeps the requests of the earlier round, so the new one is recognised by the
        // count going up by one and is then the last in the list.
        const auto sentBefore = server.requestsTo("POST", "/api/hr/shifts").size();
        QMetaObject::invokeMethod(inSheet(sheet, u"shiftSave"_s), "clicked");
        ASSERT_TRUE(spinUntil([&] { return server.requestsTo("POST", "/api/hr/shifts").size() == sentBefore + 1; }));
        const QJsonObject body = server.requestsTo("POST", "/api/hr/shifts").back().json().object();
        // The start was never touched, so this checks the sheet's own first value: shown as ০৯:০০
        // on the Bengali page, it must still be sent as "09:00".
        EXPECT_EQ(body.value(u"startTime"_s).toString(), u"09:00"_s) << lang.toStdString();
        EXPECT_EQ(body.value(u"endTime"_s).toString(), u"18:30"_s) << lang.toStdString();
        root.reset();
        window.reset();
        engine.reset();
    }
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(u'\n'));
}

} // namespace hr_sheets_view_test
} // namespace brovan::test
