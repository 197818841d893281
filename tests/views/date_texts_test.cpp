// The day a form shows is in the one shared date form and the page's digits, whichever
// screen draws it: "05-03-2026" on an English page, "০৫-০৩-২০২৬" on a Bengali one, never
// a "5/3/2026" of the form's own.
#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/test_platform.h"
#include "support/scoped_time_zone.h"
#include "core/utils/business_day.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "support/spin_until.h"

#include <QDateTime>
#include <QQmlEngine>
#include <QTimeZone>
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

// The calendar marks the company's today, not the machine's: a computer at UTC+14
// (Kiritimati) for a company at UTC-11 (Pago Pago) is a day or two ahead at any hour.
TEST(DateTexts, TheCalendarMarksTheCompanysToday)
{
    const test::ScopedTimeZone machine("Pacific/Kiritimati");
    test::TestPlatform platform;
    auto engine = test::makeEngine();
    QObject owner;
    const QString type = u"DatePickerDialog"_s;
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(type), test::fixtureFor(type, &owner));
    ASSERT_TRUE(load.object) << load.problems.join(u"; "_s).toStdString();
    BusinessDay::setZoneId(u"Pacific/Pago_Pago"_s);
    const QDate company = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Pacific/Pago_Pago")).date();
    const auto marked = [&](const QDate& day) {
        QVariant out;
        EXPECT_TRUE(QMetaObject::invokeMethod(load.object.get(), "isToday", Q_RETURN_ARG(QVariant, out),
            Q_ARG(QVariant, QVariant(QDateTime(day, QTime(0, 0))))));
        return out.toBool();
    };
    const bool companyDay = marked(company), machineDay = marked(QDate::currentDate());
    BusinessDay::setZoneId(QString::fromLatin1(BusinessDay::defaultZoneId));
    ASSERT_NE(QDate::currentDate(), company);
    EXPECT_TRUE(companyDay);
    EXPECT_FALSE(machineDay);
}

// A form that may be dated tomorrow offers the company's tomorrow as its calendar's last
// day, not the machine's: on a computer at UTC+14 for a company at UTC-11 the machine's
// tomorrow is the company's day after tomorrow or later, at any hour.
TEST(DateTexts, TheCalendarsLastDayIsTheCompanysTomorrow)
{
    const test::ScopedTimeZone machine("Pacific/Kiritimati");
    test::TestPlatform platform;
    auto engine = test::makeEngine();
    // A screen that opens the company's file brings back the zone kept in it as the open
    // ends (`opened` follows), which may come after the screen's load: while an open is in
    // flight the test waits for its end, then sets the company's zone again; with none (a
    // file open already, or one that no screen opens, or that failed) it goes on at once.
    // The default zone comes back however the test ends.
    struct CompanyZone {
        AppDatabase& database = databaseProvider();
        bool ended = database.state() == AppDatabase::State::Open;
        QObject watch;
        CompanyZone()
        {
            QObject::connect(&database, &AppDatabase::opened, &watch, [this] { ended = true; });
        }
        // Begun, or its file open while the end (the kept zone brought back) is still to come.
        bool openInFlight() const
        {
            const AppDatabase::State state = database.state();
            return state == AppDatabase::State::Opening || (state == AppDatabase::State::Open && !ended);
        }
        void set()
        {
            // An open begun since an earlier one ended (another file) has its own end.
            if (database.state() == AppDatabase::State::Opening)
                ended = false;
            EXPECT_TRUE(test::spinUntil([this] { return !openInFlight(); })) << "the company's file open never ended";
            BusinessDay::setZoneId(u"Pacific/Pago_Pago"_s);
        }
        ~CompanyZone() { BusinessDay::setZoneId(QString::fromLatin1(BusinessDay::defaultZoneId)); }
    } company;
    BusinessDay::setZoneId(u"Pacific/Pago_Pago"_s);
    const auto open = [&](const QString& name, QObject& owner) {
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(name), test::fixtureFor(name, &owner));
        EXPECT_TRUE(load.object) << name.toStdString() << ": " << load.problems.join(u"; "_s).toStdString();
        company.set();
        return load;
    };
    // The company's tomorrow as the check is made: a run across its midnight checks the
    // day the picker offers then.
    const auto tomorrow = [] {
        return QDateTime::currentDateTimeUtc()
            .toTimeZone(QTimeZone("Pacific/Pago_Pago"))
            .date()
            .addDays(1)
            .toString(Qt::ISODate)
            .toStdString();
    };
    const auto ofType = [](QObject* root, const char* type) {
        QList<QObject*> out;
        for (QObject* o : root->findChildren<QObject*>())
            if (QByteArray(o->metaObject()->className()).startsWith(type))
                out << o;
        return out;
    };
    const auto lastDay = [](QObject* picker, const char* property = "maximumDate") {
        return picker->property(property).toDateTime().toLocalTime().date().toString(Qt::ISODate).toStdString();
    };
    // A samity form's date field opens the form's one picker.
    for (const char16_t* type : {u"AddMemberScreen", u"ApplyLoanScreen", u"OpenSavingsAccountScreen", u"CollectLoanScreen",
             u"SavingsTransactionScreen"}) {
        QObject owner;
        const QString name = QString::fromUtf16(type);
        test::QmlLoad load = open(name, owner);
        ASSERT_TRUE(load.object);
        const QList<QObject*> fields = ofType(load.object.get(), "SamityDateField");
        const QList<QObject*> pickers = ofType(load.object.get(), "DatePickerDialog");
        ASSERT_EQ(fields.size(), 1) << name.toStdString();
        ASSERT_EQ(pickers.size(), 1) << name.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(fields.front(), "tapped")) << name.toStdString();
        EXPECT_EQ(lastDay(pickers.front()), tomorrow()) << name.toStdString();
    }
    {
        QObject owner;
        const QString name = u"SamityLoanDetailScreen"_s;
        test::QmlLoad load = open(name, owner);
        ASSERT_TRUE(load.object);
        const QList<QObject*> pickers = ofType(load.object.get(), "DatePickerDialog");
        ASSERT_EQ(pickers.size(), 1);
        ASSERT_TRUE(QMetaObject::invokeMethod(load.object.get(), "startDisburse"));
        EXPECT_EQ(lastDay(pickers.front()), tomorrow()) << name.toStdString();
    }
    {
        // A report's range: either end may be set up to tomorrow.
        QObject owner;
        const QString name = u"RangeButtons"_s;
        test::QmlLoad load = open(name, owner);
        ASSERT_TRUE(load.object);
        EXPECT_EQ(lastDay(load.object.get(), "latestFrom"), tomorrow());
        EXPECT_EQ(lastDay(load.object.get(), "latestTo"), tomorrow());
    }
}

}} // namespace brovan::date_texts_test
