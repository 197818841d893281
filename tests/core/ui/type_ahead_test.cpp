// The key table of the type-ahead picker, and the window-wide key registry: arrows
// clamp, Enter on a blank query does nothing, an exact code wins until the arrows
// moved the highlight, a text change puts the highlight back on the first row; the
// newest registration is asked first and an unregistered handler never again.
#include "core/navigation/key_registry.h"
#include "core/ui/type_ahead_controller.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace type_ahead_test {

TEST(TypeAhead, ArrowsClampToTheMatches)
{
    TypeAheadController k;
    k.setText(u"te"_s);
    EXPECT_TRUE(k.handleKey(Qt::Key_Down)); // no matches: stays at 0, still handled
    EXPECT_EQ(k.highlight(), 0);
    k.setCount(3);
    k.handleKey(Qt::Key_Up);
    EXPECT_EQ(k.highlight(), 0);
    for (int i = 0; i < 5; ++i)
        k.handleKey(Qt::Key_Down);
    EXPECT_EQ(k.highlight(), 2);
    k.handleKey(Qt::Key_Down, 0, true); // a held key moves once
    EXPECT_EQ(k.highlight(), 2);
    k.setCount(1); // fewer matches pull the highlight in
    EXPECT_EQ(k.highlight(), 0);
    k.setCount(3);
    k.handleKey(Qt::Key_Down);
    k.setText(u"tea"_s);
    EXPECT_EQ(k.highlight(), 0);
    EXPECT_FALSE(k.handleKey(Qt::Key_Tab));
    EXPECT_FALSE(k.handleKey(Qt::Key_Enter)); // the keypad's Enter goes on to the field
}

TEST(TypeAhead, EnterTakesTheHighlightOrTheExactCodeAndNothingOnABlankQuery)
{
    TypeAheadController k;
    QSignalSpy chosen(&k, &TypeAheadController::chosen);
    k.setCount(50);
    k.setText(u"   "_s);
    EXPECT_TRUE(k.handleKey(Qt::Key_Return));
    EXPECT_EQ(chosen.count(), 0); // a stray Enter adds nothing
    k.setText(u"89001"_s);
    k.setCount(3);
    k.setExactIndex(2);
    k.handleKey(Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2); // a scanned code: its own product, not the first row
    k.setExactIndex(-1);
    k.handleKey(Qt::Key_Down);
    k.handleKey(Qt::Key_Down);
    k.handleKey(Qt::Key_Return);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2); // the highlight, moved twice
    k.setCount(0);
    EXPECT_TRUE(k.handleKey(Qt::Key_Return)); // nothing matches: consumed, nothing chosen
    EXPECT_EQ(chosen.count(), 2);
}

// Once the user has moved the highlight, Enter takes the row the user moved to, even
// when the text is also some row's exact code; a new text gives the code back its say.
TEST(TypeAhead, AMovedHighlightWinsOverTheExactCodeUntilTheTextChanges)
{
    struct Case {
        const char* name;
        std::vector<int> arrows;
        bool retype;
        int expected;
    };
    const std::vector<Case> cases{
        {"no arrows: the code", {}, false, 2},
        {"down once: the highlight", {Qt::Key_Down}, false, 1},
        {"down and back up: the highlight, even on the first row", {Qt::Key_Down, Qt::Key_Up}, false, 0},
        {"moved, then the text changed: the code again", {Qt::Key_Down}, true, 2},
    };
    for (const Case& c : cases) {
        TypeAheadController k;
        QSignalSpy chosen(&k, &TypeAheadController::chosen);
        k.setText(u"8900"_s);
        k.setCount(3);
        k.setExactIndex(2);
        for (int key : c.arrows)
            k.handleKey(key);
        if (c.retype)
            k.setText(u"89001"_s);
        k.handleKey(Qt::Key_Return);
        ASSERT_EQ(chosen.count(), 1) << c.name;
        EXPECT_EQ(chosen.at(0).at(0).toInt(), c.expected) << c.name;
    }
}

TEST(TypeAhead, EscapeClears)
{
    TypeAheadController k;
    QSignalSpy escaped(&k, &TypeAheadController::escaped);
    k.setText(u"x"_s);
    EXPECT_TRUE(k.handleKey(Qt::Key_Escape));
    EXPECT_TRUE(k.text().isEmpty());
    EXPECT_EQ(escaped.count(), 1);
}

TEST(KeyRegistry, NewestRegistrationFirstInstalledOnce)
{
    KeyRegistry& r = KeyRegistry::instance();
    std::vector<int> asked;
    const quint64 older = r.registerHandler([&](int key, Qt::KeyboardModifiers, bool) {
        asked.push_back(1);
        return key == Qt::Key_F9;
    });
    const quint64 newer = r.registerHandler([&](int key, Qt::KeyboardModifiers, bool) {
        asked.push_back(2);
        return key == Qt::Key_F9;
    });
    EXPECT_TRUE(r.installed());
    EXPECT_TRUE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    EXPECT_EQ(asked, (std::vector<int>{2})); // the newest took it
    asked.clear();
    EXPECT_FALSE(r.dispatch(Qt::Key_A, Qt::NoModifier, false));
    EXPECT_EQ(asked, (std::vector<int>{2, 1}));
    r.unregisterHandler(newer);
    asked.clear();
    EXPECT_TRUE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    EXPECT_EQ(asked, (std::vector<int>{1}));
    r.unregisterHandler(older);
    EXPECT_TRUE(r.installed()); // the filter stays for the process

    KeyRegistration form;
    QSignalSpy activated(&form, &KeyRegistration::activated);
    form.setKeys({int(Qt::Key_F9)});
    EXPECT_FALSE(r.dispatch(Qt::Key_F9, Qt::ControlModifier, false)); // Ctrl+F9 is not F9
    EXPECT_TRUE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    EXPECT_EQ(activated.count(), 1);
    form.setEnabled(false);
    EXPECT_FALSE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
}

// A registration serves its page only while the user sees that page: in a shown window
// and visible (a hidden tab or a page under another one declines, and the key goes on).
TEST(KeyRegistry, ARegistrationOfAPageNotShownDeclines)
{
    KeyRegistry& r = KeyRegistry::instance();
    QQuickWindow window;
    QQuickItem page;
    auto* form = new KeyRegistration(&page);
    QSignalSpy activated(form, &KeyRegistration::activated);
    form->setKeys({int(Qt::Key_F9)});
    EXPECT_FALSE(form->onTop()); // in no window yet
    EXPECT_FALSE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    page.setParentItem(window.contentItem());
    EXPECT_TRUE(form->onTop());
    EXPECT_TRUE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    page.setVisible(false);
    EXPECT_FALSE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    page.setVisible(true);
    window.contentItem()->setVisible(false); // hidden with what holds it
    EXPECT_FALSE(r.dispatch(Qt::Key_F9, Qt::NoModifier, false));
    EXPECT_EQ(activated.count(), 1);
    page.setParentItem(nullptr);
    delete form;
}

} // namespace type_ahead_test
} // namespace brovan
