#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "core/ui/row_write.h"
#include "support/language_scope.h"
#include "support/spin_until.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <tuple>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace brovan::test {
namespace load_and_write_test {

// A task's result, once it ended (the test's event loop turns meanwhile).
template <class T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> out;
    auto runner = [&out](QCoro::Task<T> t) -> QCoro::Task<> { out = co_await std::move(t); };
    auto run = runner(std::move(task));
    spinUntil([&out] { return out.has_value(); });
    EXPECT_TRUE(out.has_value()) << "the task never ended";
    return out.value_or(T{});
}

// The controller a screen would have: it only exposes the shared write to the test.
class Form : public FormController {
public:
    using FormController::FormController;
    template <class Write>
    QCoro::Task<bool> write(Write w, WriteEnd end)
    {
        return runWrite(std::move(w), std::move(end));
    }
    template <class Write>
    QCoro::Task<bool> refusable(Write w, WriteEnd end)
    {
        return runRefusableWrite(std::move(w), std::move(end));
    }
    using FormState::setErrorKey;
    using FormState::setErrorText;
    using FormState::setFailure;
    using FormState::showErrorText;
};

struct Notice {
    QString text;
    QString kind;
};

void noticesOf(Form& form, std::vector<Notice>& into)
{
    QObject::connect(&form, &FormController::notice, [&into](const QString& text, const QString& kind) {
        into.push_back({text, kind});
    });
}

QCoro::Task<> answerAfter(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
}

QCoro::Task<> failAfter(std::chrono::milliseconds wait, std::string words)
{
    co_await QCoro::sleepFor(wait);
    throw std::runtime_error(words);
}

// Every end a write can have, worded as the page shows it: the success's text and
// result, a failure in its own words, wrapped by a key, or with no words at all, and a
// refusal in its own words.
TEST(RunWrite, EachEndShowsWhatItSaysAndTellsWhetherItWentThrough)
{
    const QString fallback = Localization::instance().t(u"app.failed_without_reason"_s);
    const QString wrappedBoom = Localization::instance().t(u"auto.save_failed"_s, {{u"error"_s, u"boom"_s}});
    ASSERT_NE(fallback, u"app.failed_without_reason"_s) << "the fallback is a real text";
    struct Case {
        const char* name;
        std::function<QCoro::Task<std::optional<QString>>()> write;
        QString failureKey;
        bool ok;
        QString notice;
        QString kind;
    };
    const std::vector<Case> cases = {
        {"success", []() -> QCoro::Task<std::optional<QString>> {
             co_await answerAfter(5ms);
             co_return std::nullopt;
         },
            {}, true, u"done"_s, u"success"_s},
        {"failure in its own words", []() -> QCoro::Task<std::optional<QString>> {
             co_await failAfter(5ms, "boom");
             co_return std::nullopt;
         },
            {}, false, u"boom"_s, u"error"_s},
        {"failure worded by a key", []() -> QCoro::Task<std::optional<QString>> {
             co_await failAfter(5ms, "boom");
             co_return std::nullopt;
         },
            u"auto.save_failed"_s, false, wrappedBoom, u"error"_s},
        {"failure without words", []() -> QCoro::Task<std::optional<QString>> {
             co_await failAfter(5ms, "");
             co_return std::nullopt;
         },
            {}, false, fallback, u"error"_s},
        {"refusal in its own words, never wrapped", []() -> QCoro::Task<std::optional<QString>> {
             co_await answerAfter(5ms);
             co_return u"not this month"_s;
         },
            u"auto.save_failed"_s, false, u"not this month"_s, u"error"_s},
        {"refusal without words", []() -> QCoro::Task<std::optional<QString>> {
             co_await answerAfter(5ms);
             co_return QString();
         },
            {}, false, fallback, u"error"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        std::vector<Notice> notices;
        noticesOf(form, notices);
        QSignalSpy saved(&form, &FormController::saved);
        int after = 0;
        int done = 0;
        const bool ok = finish(form.refusable(c.write,
            {.success = u"done"_s, .failureKey = c.failureKey, .afterSuccess = [&after] { ++after; },
                .saved = QVariant(7), .done = [&done] { ++done; }}));
        EXPECT_EQ(ok, c.ok);
        EXPECT_FALSE(form.busy());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].text, c.notice);
        EXPECT_EQ(notices[0].kind, c.kind);
        EXPECT_EQ(after, c.ok ? 1 : 0);
        EXPECT_EQ(done, c.ok ? 1 : 0);
        ASSERT_EQ(saved.count(), c.ok ? 1 : 0);
        if (c.ok)
            EXPECT_EQ(saved.at(0).at(0), QVariant(7));
    }
}

// While the write is out the form is busy; a page that closes with its success keeps
// busy on, so nothing is sent twice before it goes.
TEST(RunWrite, BusyWhileOutAndKeptOnlyWhereTheSuccessClosesThePage)
{
    for (const bool keep : {false, true}) {
        Form form;
        auto task = form.write([] { return answerAfter(20ms); }, {.keepBusy = keep});
        EXPECT_TRUE(form.busy());
        EXPECT_TRUE(finish(std::move(task)));
        EXPECT_EQ(form.busy(), keep);
    }
    Form form;
    EXPECT_FALSE(finish(form.write([] { return failAfter(5ms, "boom"); }, {.keepBusy = true})));
    EXPECT_FALSE(form.busy()) << "a failure leaves the form free to try again";
}

// A page closed while its write was out: nothing is shown or emitted, what others hold
// of it is still dropped, and the write's own outcome is returned.
TEST(RunWrite, APageClosedMeanwhileIsLeftAloneAndTheOutcomeStillCounts)
{
    for (const bool fails : {false, true}) {
        auto* form = new Form;
        int after = 0;
        auto task = form->write([fails] { return fails ? failAfter(20ms, "boom") : answerAfter(20ms); },
            {.success = u"done"_s, .afterSuccess = [&after] { ++after; }, .saved = QVariant(true)});
        delete form;
        EXPECT_EQ(finish(std::move(task)), !fails);
        EXPECT_EQ(after, fails ? 0 : 1);
    }
}

// A write answered after its session ended (a sign-out, another company, a new sign-in)
// tells the screen of the next session nothing: no notice of its success or failure, no
// follow-up of the page and no result to close it with, and nothing for the caller to go
// on with; what others hold of it is still dropped, and the page is free again.
TEST(RunWrite, AWriteWhoseSessionEndedOnTheWayTellsTheNextSessionNothing)
{
    using Start = std::function<QCoro::Task<bool>(Form&, WriteEnd)>;
    const std::vector<std::tuple<const char*, Start, bool>> writes{
        {"went through", [](Form& f, WriteEnd e) { return f.write([] { return answerAfter(20ms); }, std::move(e)); }, true},
        {"failed", [](Form& f, WriteEnd e) { return f.write([] { return failAfter(20ms, "boom"); }, std::move(e)); },
            false},
        {"refused in its own words",
            [](Form& f, WriteEnd e) {
                return f.refusable(
                    []() -> QCoro::Task<std::optional<QString>> {
                        co_await QCoro::sleepFor(20ms);
                        co_return u"refused"_s;
                    },
                    std::move(e));
            },
            false},
    };
    for (const auto& [name, start, wentThrough] : writes) {
        SCOPED_TRACE(name);
        Form page;
        std::vector<Notice> told;
        noticesOf(page, told);
        int dropped = 0; // what others hold of it
        int followed = 0; // the page's follow-up and its close
        QObject::connect(&page, &FormController::saved, [&followed] { ++followed; });
        auto task = start(page, {.success = u"done"_s, .afterSuccess = [&dropped] { ++dropped; },
                                    .saved = QVariant(true), .done = [&followed] { ++followed; }});
        ScopeTicket::endSession();
        EXPECT_FALSE(finish(std::move(task)));
        EXPECT_TRUE(told.empty()) << qPrintable(told.empty() ? QString() : told[0].text);
        EXPECT_EQ(followed, 0);
        EXPECT_EQ(dropped, wentThrough ? 1 : 0);
        EXPECT_FALSE(page.busy());
    }
    // A row's write alike: its failure is not told in the next session.
    Form page;
    std::vector<Notice> told;
    noticesOf(page, told);
    auto row = writeFromRow(&page, u"auto.delete_failed"_s, [] { return failAfter(20ms, "boom"); });
    ScopeTicket::endSession();
    EXPECT_FALSE(finish(std::move(row)));
    EXPECT_TRUE(told.empty());
}

// A row's write: the page is never held busy; a failure says so in the key's words, or in
// its own with no key, and one that came with no words at all is still a failure with a
// text that says so. A page closed meanwhile is left alone.
TEST(RowWrite, AFailureIsShownWhileThePageIsThereAndNeverCountsAsDone)
{
    const auto& l10n = Localization::instance();
    const QString fallback = l10n.t(u"app.failed_without_reason"_s);
    struct Case {
        const char* name;
        bool fails;
        std::string words;
        QString key;
        QString notice; // empty: none
    };
    const Case cases[] = {
        {"done", false, "", u"auto.delete_failed"_s, {}},
        {"keyed", true, "boom", u"auto.delete_failed"_s, l10n.t(u"auto.delete_failed"_s, {{u"error"_s, u"boom"_s}})},
        {"own words", true, "boom", {}, u"boom"_s},
        {"no words", true, "", {}, fallback},
    };
    for (const Case& c : cases) {
        Form form;
        std::vector<Notice> notices;
        noticesOf(form, notices);
        auto task = writeFromRow(&form, c.key, [&c] { return c.fails ? failAfter(10ms, c.words) : answerAfter(10ms); });
        EXPECT_FALSE(form.busy()) << c.name;
        EXPECT_EQ(finish(std::move(task)), !c.fails) << c.name;
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(notices.empty()) << c.name;
        } else {
            ASSERT_EQ(notices.size(), 1u) << c.name;
            EXPECT_EQ(notices[0].text, c.notice) << c.name;
            EXPECT_EQ(notices[0].kind, u"error"_s) << c.name;
        }
    }
    auto* gone = new Form;
    std::vector<Notice> notices;
    noticesOf(*gone, notices);
    auto task = writeFromRow(gone, u"auto.delete_failed"_s, [] { return failAfter(10ms, "boom"); });
    delete gone;
    EXPECT_FALSE(finish(std::move(task)));
    EXPECT_TRUE(notices.empty());
}

// A screen's read: the newest run wins, whatever order the answers come in.
TEST(RunLoad, AnOlderAnswerArrivingLateIsDropped)
{
    QObject owner;
    LoadSlot slot;
    std::vector<int> stored;
    int changes = 0;
    const auto start = [&](int value, std::chrono::milliseconds wait) {
        auto answer = std::make_shared<int>(0);
        return runLoad(&owner, &slot,
            {.fetch =
                    [answer, value, wait]() -> QCoro::Task<> {
                        co_await QCoro::sleepFor(wait);
                        *answer = value;
                    },
                .store =
                    [&stored, answer](bool ok) {
                        if (ok)
                            stored.push_back(*answer);
                    },
                .changed = [&changes] { ++changes; }});
    };
    auto older = start(1, 60ms);
    EXPECT_TRUE(slot.loading);
    auto newer = start(2, 5ms);
    ASSERT_TRUE(spinUntil([&] { return !slot.loading; }));
    ASSERT_TRUE(spinUntil([&] { return older.isReady(); }));
    EXPECT_EQ(stored, std::vector<int>{2});
    EXPECT_FALSE(slot.loading);
    EXPECT_TRUE(slot.error.isEmpty());
    EXPECT_EQ(changes, 3) << "each start, and the end of the run that counts";
}

// A failing read keeps its words (or a fallback, never a blank that would pass for an
// answer) and clears what the screen held; an owner gone meanwhile is not touched.
TEST(RunLoad, FailuresAndAGoneOwner)
{
    const QString fallback = Localization::instance().t(u"app.failed_without_reason"_s);
    for (const auto& [words, shown] : std::vector<std::pair<std::string, QString>>{{"down", u"down"_s}, {"", fallback}}) {
        QObject owner;
        LoadSlot slot{.error = u"old"_s};
        std::optional<bool> outcome;
        auto run = runLoad(&owner, &slot,
            {.fetch = [words]() { return failAfter(5ms, words); }, .store = [&outcome](bool ok) { outcome = ok; }});
        EXPECT_TRUE(slot.error.isEmpty()) << "a new run clears the last error";
        ASSERT_TRUE(spinUntil([&] { return outcome.has_value(); }));
        EXPECT_FALSE(*outcome);
        EXPECT_EQ(slot.error, shown);
        EXPECT_FALSE(slot.loading);
    }
    {
        auto owner = std::make_unique<QObject>();
        auto slot = std::make_unique<LoadSlot>();
        int stores = 0;
        auto run = runLoad(owner.get(), slot.get(),
            {.fetch = [] { return answerAfter(20ms); }, .store = [&stores](bool) { ++stores; }});
        owner.reset();
        slot.reset();
        ASSERT_TRUE(spinUntil([&] { return run.isReady(); }));
        EXPECT_EQ(stores, 0);
    }
}

// A failed read's error is worded when read: after a switch of language it reads in the
// new language at once and the owner is told; a text the server gave stays as it came.
TEST(RunLoad, ItsErrorFollowsASwitchOfLanguage)
{
    const auto offline = [] {
        return std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"down"_s));
    };
    struct Case {
        const char* name;
        std::function<QString(std::exception_ptr)> words;
        QString permission;
    };
    for (const Case& c : {Case{"shared words", {}, {}},
             Case{"own words", [](std::exception_ptr) { return Localization::instance().t(u"auto.no_permission"_s); }, {}},
             Case{"no permission", {}, u"no.such.key"_s}}) {
        QObject owner;
        LoadSlot slot;
        int changes = 0;
        bool done = false;
        auto run = runLoad(&owner, &slot,
            {.permission = c.permission,
                .fetch = [offline]() -> QCoro::Task<> {
                    co_await QCoro::sleepFor(5ms);
                    std::rethrow_exception(offline());
                },
                .wordError = c.words,
                .store = [&done](bool) { done = true; },
                .changed = [&changes] { ++changes; }});
        ASSERT_TRUE(spinUntil([&] { return done; })) << c.name;
        const QString before = slot.error;
        ASSERT_FALSE(before.isEmpty()) << c.name;
        const int told = changes;
        {
            test::LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
            EXPECT_GT(changes, told) << c.name;
            EXPECT_NE(QString(slot.error).toStdString(), before.toStdString()) << c.name;
        }
        EXPECT_EQ(QString(slot.error).toStdString(), before.toStdString()) << c.name;
    }
    // The server's own words are no key of ours: they stay as they came.
    QObject owner;
    LoadSlot slot;
    bool done = false;
    auto run = runLoad(&owner, &slot,
        {.fetch = []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(5ms);
            throw std::runtime_error("Store closed for the day");
        },
            .store = [&done](bool) { done = true; }});
    ASSERT_TRUE(spinUntil([&] { return done; }));
    test::LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
    EXPECT_EQ(QString(slot.error), u"Store closed for the day"_s);
}

// A form's error line kept as what happened reads in the language of the moment, and the
// page is told of each switch while it shows: the program's own words, a failure in the
// shared words and one in words of its own. A text given as it is stays as it came. A
// cleared line is told of no switch.
TEST(FormError, AKeptErrorFollowsASwitchOfLanguage)
{
    const QString here = Localization::instance().language();
    const QString other = here == u"bn"_s ? u"en"_s : u"bn"_s;
    const auto offline = [] { return std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"down"_s)); };
    struct Case {
        const char* name;
        std::function<void(Form&)> set;
        bool follows;
    };
    const std::vector<Case> cases = {
        {"the program's own words", [](Form& f) { f.setErrorKey(u"auto.no_permission"_s); }, true},
        {"a failure in the shared words", [&](Form& f) { f.setFailure(offline()); }, true},
        {"a failure in words of its own",
            [&](Form& f) {
                f.setFailure(offline(), [](std::exception_ptr e) {
                    return Localization::instance().t(u"auto.delete_failed"_s, {{u"error"_s, failureText(e)}});
                });
            },
            true},
        {"a text as it is", [](Form& f) { f.setErrorText(u"Store closed for the day"_s); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        QSignalSpy told(&form, &FormState::errorTextChanged);
        c.set(form);
        EXPECT_EQ(told.count(), 1);
        const QString before = form.errorText();
        ASSERT_FALSE(before.isEmpty());
        {
            test::LanguageScope switched(other);
            if (c.follows) {
                EXPECT_NE(form.errorText().toStdString(), before.toStdString());
                EXPECT_GE(told.count(), 2);
            } else {
                EXPECT_EQ(form.errorText().toStdString(), before.toStdString());
            }
        }
        EXPECT_EQ(form.errorText().toStdString(), before.toStdString());
        form.setErrorText(QString());
        EXPECT_TRUE(form.errorText().isEmpty());
        const int cleared = told.count();
        test::LanguageScope switched(other);
        EXPECT_TRUE(form.errorText().isEmpty());
        EXPECT_EQ(told.count(), cleared);
    }
}

// The same text set again is told once by `showErrorText` (each failure shown anew) and not
// at all by `setErrorText`.
TEST(FormError, TheSameTextAgainIsToldOnlyWhenShownAnew)
{
    Form form;
    QSignalSpy told(&form, &FormState::errorTextChanged);
    form.showErrorText(u"Wrong PIN"_s);
    form.showErrorText(u"Wrong PIN"_s);
    EXPECT_EQ(told.count(), 2);
    form.setErrorText(u"Wrong PIN"_s);
    EXPECT_EQ(told.count(), 2);
    form.setErrorKey(u"auto.no_permission"_s);
    form.setErrorKey(u"auto.no_permission"_s);
    EXPECT_EQ(told.count(), 3);
    EXPECT_EQ(form.errorText(), Localization::instance().t(u"auto.no_permission"_s));
}

// A read begun under one company's database and answered after it was put away (a
// switch to another company) shows nothing of it: the screen's rows are cleared and no
// error is shown.
TEST(RunLoad, AnAnswerForADatabasePutAwayMeanwhileIsNotShown)
{
    QObject owner;
    LoadSlot slot;
    std::vector<bool> outcomes;
    auto run = runLoad(&owner, &slot,
        {.fetch = [] { return answerAfter(20ms); }, .store = [&outcomes](bool ok) { outcomes.push_back(ok); }});
    ScopeTicket::endScope();
    ASSERT_TRUE(spinUntil([&] { return run.isReady(); }));
    EXPECT_EQ(outcomes, std::vector<bool>{false});
    EXPECT_FALSE(slot.loading);
    EXPECT_TRUE(slot.error.isEmpty());
}

} // namespace load_and_write_test
} // namespace brovan::test
