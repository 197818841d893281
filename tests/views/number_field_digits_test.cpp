// Number boxes of the forms show their figure in the page's digits: a figure the form
// fills in (from a record, a scheme, a suggestion) and every digit typed, Latin or
// Bengali. What the form reads back is the same number either way.
#include "core/utils/typed_number.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace number_field_digits_test {

void settle(int ms)
{
    QElapsedTimer t;
    for (t.start(); t.elapsed() < ms;)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the box shows `text` (at most thirty seconds), so that a check
// reads what the box came to show rather than what it showed after a guessed time.
bool showsText(QQuickItem* box, const QString& text)
{
    return QTest::qWaitFor([&] { return box->property("text").toString() == text; }, 30000);
}

struct FieldCase {
    const char* screen;
    const char* field;    // the box's object name, or a samity field's that holds the box
    const char* property; // the form controller's text the box is bound to; none when the screen fills the box itself
};

// The controller of the screen that holds the property.
QObject* controllerWith(QObject* page, const char* property)
{
    for (QObject* o : page->findChildren<QObject*>())
        if (QByteArray(o->metaObject()->className()).contains("Controller") && o->metaObject()->indexOfProperty(property) >= 0)
            return o;
    return nullptr;
}

class NumberFieldDigits : public ::testing::TestWithParam<FieldCase> { };

TEST_P(NumberFieldDigits, ShowsThePagesDigitsFilledAndTyped)
{
    const FieldCase& c = GetParam();
    TestPlatform platform;
    for (const char* lang : {"bn", "en"}) {
        SCOPED_TRACE(lang);
        const bool bengali = QByteArray(lang) == "bn";
        LanguageScope language(QString::fromLatin1(lang));
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        QObject owner;
        const QString type = QString::fromLatin1(c.screen);
        QmlLoad load = loadQml(*engine, moduleQmlFile(type), fixtureFor(type, &owner));
        QObject* page = load.object.get();
        ASSERT_NE(page, nullptr) << load.problems.join(u'\n').toStdString();
        window->resize(1280, 800);
        if (auto* item = qobject_cast<QQuickItem*>(page)) {
            item->setParentItem(window->contentItem());
            item->setSize({1280, 800});
        } else { // a dialog: opened over the window
            page->setProperty("parent", QVariant::fromValue(window->contentItem()));
            QMetaObject::invokeMethod(page, "open");
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A dialog moves the focus to its first box once its entry has played (its
        // "opened"), which takes longer than any fixed wait on a busy machine: typed
        // before then, the keys after that moment would land in the other box.
        if (!qobject_cast<QQuickItem*>(page))
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->property("opened").toBool(); }, 30000)) << "the dialog did not open";
        settle(150);
        QQuickItem* named = findItemNamed(window->contentItem(), QString::fromLatin1(c.field));
        ASSERT_NE(named, nullptr) << c.field;
        QQuickItem* box = named->inherits("QQuickTextInput") ? named : named->property("field").value<QQuickItem*>();
        ASSERT_NE(box, nullptr) << c.field << " holds no box";
        QObject* ctl = *c.property ? controllerWith(page, c.property) : nullptr;
        ASSERT_TRUE(!*c.property || ctl) << "no controller with " << c.property;
        const auto readBack = [&] {
            return readTypedNumber(ctl ? ctl->property(c.property).toString() : box->property("text").toString());
        };

        // Filled by the form: its controller's text, or the screen setting the box's text.
        if (ctl)
            ctl->setProperty(c.property, u"1557.50"_s);
        else
            named->setProperty("text", u"1557.50"_s);
        showsText(box, bengali ? u"১৫৫৭.৫০"_s : u"1557.50"_s);
        EXPECT_EQ(box->property("text").toString(), bengali ? u"১৫৫৭.৫০"_s : u"1557.50"_s) << "filled";

        // Typed over, in Latin digits and (on Bengali pages) in Bengali ones.
        QStringList typings{u"123.5"_s};
        if (bengali)
            typings << u"১২৩.৫"_s;
        for (const QString& keys : typings) {
            SCOPED_TRACE(keys.toStdString());
            box->forceActiveFocus();
            QMetaObject::invokeMethod(box, "selectAll");
            typeText(window.get(), keys);
            showsText(box, bengali ? u"১২৩.৫"_s : u"123.5"_s);
            EXPECT_EQ(box->property("text").toString(), bengali ? u"১২৩.৫"_s : u"123.5"_s) << "typed";
            EXPECT_EQ(readBack(), 123.5);
        }
        load.object.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, NumberFieldDigits,
    ::testing::Values(FieldCase{"CreateExpenseScreen", "amountField", "amount"},
        FieldCase{"CreateRecurringInvoiceScreen", "amountField", "amount"},
        FieldCase{"CreateRecurringInvoiceScreen", "dueDaysField", "dueDays"},
        FieldCase{"ReceivePaymentScreen", "paymentAmount", "amountText"},
        FieldCase{"SupplierPaymentScreen", "paymentAmount", "amountText"},
        FieldCase{"ApplyLoanScreen", "loanPrincipal", ""}, FieldCase{"ApplyLoanScreen", "loanServiceCharge", ""},
        FieldCase{"AddMemberScreen", "memberShare", ""}, FieldCase{"CollectLoanScreen", "collectAmount", ""},
        FieldCase{"CollectLoanScreen", "collectPenalty", ""}, FieldCase{"DocumentItemDialog", "itemPrice", ""},
        FieldCase{"DocumentItemDialog", "itemQuantity", ""}, FieldCase{"DocumentAmountRow", "amountField", ""},
        FieldCase{"CreatePurchaseScreen", "discountField", "discountText"},
        FieldCase{"AddContactScreen", "openingField", "openingBalance"},
        FieldCase{"CreateDeliveryScreen", "codField", "codAmount"},
        FieldCase{"DesktopBarcodePrintScreen", "copiesField", ""}),
    [](const auto& info) { return std::string(info.param.screen) + "_" + info.param.field; });

// Registration numbers (TIN, BIN) are codes, not figures: shown in the page's digits,
// filled and as typed in either kind, and kept by the form in the stored Latin digits that
// are sent and searched.
struct CodeCase {
    const char* screen;
    const char* field;    // the box's object name
    const char* property; // the form controller's text, or the key of its "values" map
    bool inValues;
};

class CodeFieldDigits : public ::testing::TestWithParam<CodeCase> { };

TEST_P(CodeFieldDigits, ShowsThePagesDigitsAndKeepsLatinOnes)
{
    const CodeCase& c = GetParam();
    TestPlatform platform;
    for (const char* lang : {"bn", "en"}) {
        SCOPED_TRACE(lang);
        const bool bengali = QByteArray(lang) == "bn";
        LanguageScope language(QString::fromLatin1(lang));
        auto engine = makeEngine();
        auto window = makeProgramWindow(*engine);
        QObject owner;
        const QString type = QString::fromLatin1(c.screen);
        QmlLoad load = loadQml(*engine, moduleQmlFile(type), fixtureFor(type, &owner));
        auto* page = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_NE(page, nullptr) << load.problems.join(u'\n').toStdString();
        window->resize(1280, 800);
        page->setParentItem(window->contentItem());
        page->setSize({1280, 800});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle(300);
        const char* held = c.inValues ? "values" : c.property;
        QObject* ctl = controllerWith(page, held);
        ASSERT_NE(ctl, nullptr) << "no controller with " << held;
        if (c.inValues) // a settings form shows its code box once the section it belongs to is on
            for (const char* flag : {"vatRegistered"})
                QMetaObject::invokeMethod(ctl, "set", Q_ARG(QString, QString::fromLatin1(flag)), Q_ARG(QVariant, true));
        settle(50);
        QQuickItem* named = findItemNamed(window->contentItem(), QString::fromLatin1(c.field));
        ASSERT_NE(named, nullptr) << c.field;
        QQuickItem* box = named->inherits("QQuickTextInput") ? named : named->property("field").value<QQuickItem*>();
        if (!box)
            for (QQuickItem* child : named->findChildren<QQuickItem*>())
                if (child->inherits("QQuickTextInput"))
                    box = child;
        ASSERT_NE(box, nullptr) << c.field << " holds no box";
        const auto stored = [&] {
            return c.inValues ? ctl->property("values").toMap().value(QString::fromLatin1(c.property)).toString()
                              : ctl->property(c.property).toString();
        };
        if (c.inValues)
            QMetaObject::invokeMethod(ctl, "set", Q_ARG(QString, QString::fromLatin1(c.property)), Q_ARG(QVariant, u"000123456-0101"_s));
        else
            ctl->setProperty(c.property, u"000123456-0101"_s);
        settle(20);
        EXPECT_EQ(box->property("text").toString(), bengali ? u"০০০১২৩৪৫৬-০১০১"_s : u"000123456-0101"_s) << "filled";

        QStringList typings{u"1234567890"_s};
        if (bengali)
            typings << u"১২৩৪৫৬৭৮৯০"_s;
        for (const QString& keys : typings) {
            SCOPED_TRACE(keys.toStdString());
            box->forceActiveFocus();
            QMetaObject::invokeMethod(box, "selectAll");
            typeText(window.get(), keys);
            settle(20);
            EXPECT_EQ(box->property("text").toString(), bengali ? u"১২৩৪৫৬৭৮৯০"_s : u"1234567890"_s) << "typed";
            EXPECT_EQ(stored(), u"1234567890"_s) << "kept in Latin digits";
        }
        load.object.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, CodeFieldDigits,
    ::testing::Values(CodeCase{"AddContactScreen", "taxIdField", "taxId", false},
        CodeCase{"DesktopTaxSettingsScreen", "binNumber", "binNumber", true},
        CodeCase{"DesktopCompanySettingsScreen", "tinNumber", "tinNumber", true}),
    [](const auto& info) { return std::string(info.param.screen) + "_" + info.param.field; });

} // namespace number_field_digits_test
