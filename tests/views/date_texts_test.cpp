// The day a form shows is in the one shared date form and the page's digits, whichever
// screen draws it: "05-03-2026" on an English page, "০৫-০৩-২০২৬" on a Bengali one, never
// a "5/3/2026" of the form's own.
#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QDateTime>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace date_texts_test {

TEST(DateTexts, FormsShowTheirDayInTheSharedFormAndThePagesDigits)
{
    test::TestPlatform platform;
    auto engine = test::makeEngine();
    QObject owner;
    const QDateTime day(QDate(2026, 3, 5), QTime(0, 0));
    const struct {
        const char16_t* type;
        const char* function;
    } forms[] = {
        {u"ReverseDeliveryDialog", "dayText"},
        {u"SaleDetailScreen", "dayText"},
        {u"PharmacyAddBatchSheet", "dayText"},
        {u"CreateBatchScreen", "dayText"},
        {u"AddBankTxnSheet", "shownDate"},
    };
    for (const auto& form : forms) {
        const QString type = QString::fromUtf16(form.type);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
        ASSERT_TRUE(load.object) << type.toStdString() << ": " << load.problems.join(u"; "_s).toStdString();
        for (const auto& [lang, shown] : {std::pair{u"en"_s, u"05-03-2026"_s}, std::pair{u"bn"_s, u"০৫-০৩-২০২৬"_s}}) {
            test::LanguageScope page(lang);
            QVariant text;
            ASSERT_TRUE(QMetaObject::invokeMethod(load.object.get(), form.function, Q_RETURN_ARG(QVariant, text),
                Q_ARG(QVariant, QVariant(day))))
                << type.toStdString();
            EXPECT_EQ(text.toString(), shown) << type.toStdString() << " " << lang.toStdString();
        }
    }
}

}} // namespace brovan::date_texts_test
