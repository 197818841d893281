// The key table of the type-ahead picker, and the window-wide key registry: arrows
// clamp, Enter on a blank query does nothing, an exact code wins over the highlight,
// a text change puts the highlight back on the first row; the newest registration is
// asked first and an unregistered handler never again.
#include "core/navigation/key_registry.h"
#include "core/ui/type_ahead_controller.h"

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
    k.handleKey(Qt::Key_Down);
    k.setExactIndex(0);
    k.handleKey(Qt::Key_Return);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 0); // the code's own product, not the highlight
    k.setExactIndex(-1);
    k.handleKey(Qt::Key_Down);
    k.handleKey(Qt::Key_Return);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2); // the highlight, moved twice
    k.setCount(0);
    EXPECT_TRUE(k.handleKey(Qt::Key_Return)); // nothing matches: consumed, nothing chosen
    EXPECT_EQ(chosen.count(), 2);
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

} // namespace type_ahead_test
} // namespace brovan
