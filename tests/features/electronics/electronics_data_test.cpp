#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/sync/sync_test_env.h"
#include "features/electronics/data/electronics_repository.h"
#include "support/sync_stand_in_electronics.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace electronics_data_test {

// Expected texts come from the same localisation instance as the code under test, so a test holds
// whichever language is loaded.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

TEST(ElectronicsRules, ImeiChecksAsATable)
{
    // A row gives the text as typed and the outcome; the two yes/no views of the same check are
    // derived from the outcome in the loop.
    struct Case {
        const char* text;
        ImeiCheck want;
    };
    const Case cases[] = {
        {"356938035643809", ImeiCheck::Valid},
        {"490154203237518", ImeiCheck::Valid},
        {"35-693803-564380-9", ImeiCheck::Valid},
        {"356938 035643 809", ImeiCheck::Valid},
        {"35/6938/0356/43809", ImeiCheck::Valid},
        {"356938035643808", ImeiCheck::BadCheckDigit}, // last digit changed
        {"356938035643800", ImeiCheck::BadCheckDigit},
        {"35693803564380", ImeiCheck::WrongLength}, // 14 digits
        {"35693803564380A", ImeiCheck::WrongLength}, // 15 characters, one a letter
        {" - / ", ImeiCheck::Empty},
        {"", ImeiCheck::Empty},
    };
    // Worked check for 356938035643809: from the right, every second digit is doubled and 9 is
    // taken off results above 9. The digits then add up to 70, a multiple of 10, so it is valid.
    // With 8 as the last digit the sum is 69, which gives BadCheckDigit.
    for (const Case& c : cases) {
        EXPECT_EQ(ElectronicsRules::checkImei(QString::fromLatin1(c.text)), c.want) << c.text;
        // A blank IMEI counts as fine, because a unit may be entered without one; a wrong length
        // or a bad check digit is what brings up the warning.
        const bool ok = c.want == ImeiCheck::Valid || c.want == ImeiCheck::Empty;
        EXPECT_EQ(ElectronicsRules::imeiLooksOk(QString::fromLatin1(c.text)), ok) << c.text;
        // The warning text is empty exactly when the IMEI looks fine, so a caller can use the text
        // itself as the sign that there is something to show.
        EXPECT_EQ(ElectronicsRules::imeiWarningText(QString::fromLatin1(c.text)).isEmpty(), ok) << c.text;
    }
    // An absent IMEI and a blank one give the same result, so callers need not tell them apart
    // first.
    EXPECT_EQ(ElectronicsRules::checkImei(std::nullopt), ImeiCheck::Empty);
    // Every other last digit fails the check.
    for (char d = '0'; d <= '9'; ++d)
        if (d != '9')
            EXPECT_EQ(ElectronicsRules::checkImei(u"35693803564380"_s + QLatin1Char(d)), ImeiCheck::BadCheckDigit);
    // Empty text has a digit sum of 0, which would divide by 10, so it has to be refused
    // explicitly.
    EXPECT_FALSE(ElectronicsRules::luhnValid(u""_s));
    // The bare digit check does not skip separators: the same number passes without the space.
    // Spaces, hyphens and slashes are dropped by checkImei instead.
    EXPECT_FALSE(ElectronicsRules::luhnValid(u"79927398 713"_s));
    EXPECT_TRUE(ElectronicsRules::luhnValid(u"79927398713"_s));
}

TEST(ElectronicsRules, BulkPasteAsATable)
{
    using L = QList<EleSerialInput>;
    // The IMEI defaults to absent, which differs from an empty text when units are compared.
    const auto in = [](const char* sn, std::optional<QString> imei = std::nullopt) {
        return EleSerialInput{QString::fromLatin1(sn), imei};
    };
    struct Case {
        QString text;
        L want;
    };
    // The rows fix the line format. Comma, semicolon and tab separate columns, blank columns and
    // lines are dropped, and a third column is ignored. A lone column with fifteen digits fills
    // both serial number and IMEI, with its separators kept as typed.
    const QList<Case> cases = {
        // The hint's sample.
        {u"SN-1001\nSN-1002, 356938035643809\n490154203237518"_s,
            L{in("SN-1001"), in("SN-1002", u"356938035643809"_s), in("490154203237518", u"490154203237518"_s)}},
        {u"SN-7;;\n"_s, L{in("SN-7")}},
        {u" , ,, \n\t\n;\nSN-8"_s, L{in("SN-8")}},
        {u"SN-1\r\nSN-2\r\n"_s, L{in("SN-1"), in("SN-2")}},
        // Fifteen digits with a bad check digit are still taken as the IMEI.
        {u"356938035643808"_s, L{in("356938035643808", u"356938035643808"_s)}},
        {u"35-693803-564380-9"_s, L{in("35-693803-564380-9", u"35-693803-564380-9"_s)}},
        {u"SN-3\tIMEI-X\textra"_s, L{in("SN-3", u"IMEI-X"_s)}},
        {u""_s, L{}},
    };
    // List equality covers the order of the units as well as their contents, so the parse must
    // keep the order of the lines.
    for (const Case& c : cases)
        EXPECT_EQ(parseBulkSerials(c.text), c.want) << qPrintable(c.text);
    // The parse accepts the number as an IMEI in spite of its check digit; the fault shows up
    // later as one warning.
    const L badDigit = parseBulkSerials(u"356938035643808"_s);
    EXPECT_EQ(imeiWarningCount(badDigit), 1);
}

TEST(ElectronicsRules, BatchRefusals)
{
    // A null pointer stands for no IMEI, so the optional stays empty instead of holding an empty
    // text.
    const auto in = [](const char* sn, const char* imei = nullptr) {
        return EleSerialInput{QString::fromLatin1(sn), imei ? std::optional<QString>(QString::fromLatin1(imei)) : std::nullopt};
    };
    // An empty batch is refused too, otherwise a save with nothing entered would go through.
    EXPECT_EQ(refuseBatch({})->key, u"ui_electronics_serials.need_one"_s);
    // The refusal carries a text key and the offending value. The repeat is found although another
    // unit stands between the two equal ones.
    const auto dup = refuseBatch({in("SN-1"), in("SN-2"), in("SN-1")});
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->key, u"ui_electronics_serials.dup_in_list"_s);
    EXPECT_EQ(dup->value, u"SN-1"_s);
    // Letter case makes another serial for the client; an IMEI equal to another row's
    // serial number is no duplicate either.
    EXPECT_FALSE(refuseBatch({in("sn-1"), in("SN-1"), in("490154203237518"), in("X", "SN-1")}));
    // The serial numbers differ here, so the clash lies in the IMEI, and the refusal names the
    // IMEI rather than a serial number.
    EXPECT_EQ(refuseBatch({in("A", "356938035643809"), in("B", "356938035643809")})->value, u"356938035643809"_s);
    // One handset typed three ways is one IMEI: the list and the stock held are compared
    // after normalising.
    struct ImeiCase {
        const char* pasted;
        const char* held; // an IMEI in stock, or none
        const char* key;  // empty: accepted
        const char* value;
    };
    // The value reported is the later entry exactly as typed. In the first row the second line
    // already repeats the first, so "35693803 5643809" is named with its space and the third line
    // is not reached. A held IMEI that matches no pasted one does not refuse the batch.
    const ImeiCase imeiCases[] = {
        {"356938035643809\n35693803 5643809\nSN-1, 356938-035643809", nullptr, "dup_in_list", "35693803 5643809"},
        {"SN-1, 356938035643809\nSN-2, 356938 035643809", nullptr, "dup_in_list", "356938 035643809"},
        {"SN-1, 35693803-5643809", "356938 035643809", "dup_in_stock", "35693803-5643809"},
        {"SN-1, 356938035643809", "490154203237518", "", ""},
        {"SN-1\nSN-2", "356938035643809", "", ""},
    };
    for (const ImeiCase& c : imeiCases) {
        QList<EleSerial> held;
        // The held unit's serial number appears in none of the pastes, so a refusal against the
        // stock can come from the IMEI alone.
        if (c.held) {
            EleSerial unit;
            unit.serialNumber = u"SN-HELD"_s;
            unit.imei = QString::fromLatin1(c.held);
            held << unit;
        }
        const auto refusal = refuseBatch(parseBulkSerials(QString::fromLatin1(c.pasted)), held);
        // Tests the first character of the key: an empty C string begins with its terminator,
        // which marks a batch that must be accepted.
        EXPECT_EQ(refusal.has_value(), *c.key != 0) << c.pasted;
        if (refusal) {
            EXPECT_EQ(refusal->key, u"ui_electronics_serials."_s + QString::fromLatin1(c.key)) << c.pasted;
            EXPECT_EQ(refusal->value, QString::fromLatin1(c.value)) << c.pasted;
        }
    }
    // Writing a unit trims the serial number and leaves out a blank IMEI altogether, so the server
    // receives no empty value for it.
    const EleSerialInput blankImei{u" SN-9 "_s, u"  "_s};
    EXPECT_EQ(blankImei.toJson(), (QJsonObject{{u"serialNumber"_s, u"SN-9"_s}}));
}

// A paste goes through the parse, the batch check and the warning count as one save
// does; the units, the refusal and the count must come out alike for awkward pastes.
TEST(ElectronicsRules, PasteThroughTheSaveChecksAsATable)
{
    using L = QList<EleSerialInput>;
    // Takes QString rather than Latin-1 text, since these rows hold Bengali digits, Unicode spaces
    // and broken surrogates.
    const auto in = [](const QString& sn, std::optional<QString> imei = std::nullopt) { return EleSerialInput{sn, imei}; };
    const QString nbsp(QChar(0x00A0));
    const QString ideographic(QChar(0x3000));
    const QString lone(QChar(0xD800)); // half a surrogate pair, as a broken copy leaves it
    const QString bengali = u"৩৫৬৯৩৮০৩৫৬৪৩৮০৯"_s; // 356938035643809 in Bengali digits
    struct Case {
        QString text;
        L want;
        QString refusalKey; // empty: accepted
        QString refusalValue;
        // Counted for refused pastes as well, since the warning count does not depend on the batch
        // check.
        int warnings;
    };
    // The parse keeps duplicates, as the first row shows; refusing them is left to the batch
    // check. Warnings count given IMEIs that fail the check: the 13-digit and the 17-digit ones
    // make 2, while fifteen characters with a letter among them stay a plain serial number and
    // make 0.
    const QList<Case> cases = {
        {u"SN-1\nSN-2\r\n  SN-1 \t"_s, L{in(u"SN-1"_s), in(u"SN-2"_s), in(u"SN-1"_s)}, u"dup_in_list"_s, u"SN-1"_s, 0},
        {u"\n\r\n   \n,;\t\n\r\rSN-1\r\r\n\n"_s, L{in(u"SN-1"_s)}, {}, {}, 0},
        {u", ; SN-5 ;, 356938035643809 , x"_s, L{in(u"SN-5"_s, u"356938035643809"_s)}, {}, {}, 0},
        // A bad check digit warns and never refuses; the second row repeats its IMEI.
        {u"SN-1, 356938035643808\n356938035643808"_s,
            L{in(u"SN-1"_s, u"356938035643808"_s), in(u"356938035643808"_s, u"356938035643808"_s)}, u"dup_in_list"_s,
            u"356938035643808"_s, 2},
        {u"SN-1; 3569380356438\nSN-2\t35693803564380912"_s,
            L{in(u"SN-1"_s, u"3569380356438"_s), in(u"SN-2"_s, u"35693803564380912"_s)}, {}, {}, 2},
        // Bengali digits are no IMEI on their own; given as one, they warn.
        {bengali + u"\nSN-2, "_s + bengali, L{in(bengali), in(u"SN-2"_s, bengali)}, {}, {}, 1},
        // Unicode spaces trim like ASCII ones and are left out of an IMEI; "-" and "/" too.
        {nbsp + u"SN-7"_s + ideographic + u"\n356938"_s + nbsp + u"035643809\n35/6938/0356-43809 "_s,
            L{in(u"SN-7"_s), in(u"356938"_s + nbsp + u"035643809"_s, u"356938"_s + nbsp + u"035643809"_s),
                in(u"35/6938/0356-43809"_s, u"35/6938/0356-43809"_s)},
            u"dup_in_list"_s, u"35/6938/0356-43809"_s, 0},
        {u"35693803564380A\n3569 3803 5643 809"_s,
            L{in(u"35693803564380A"_s), in(u"3569 3803 5643 809"_s, u"3569 3803 5643 809"_s)}, {}, {}, 0},
        // Letter case makes another serial; an IMEI may equal another row's serial number.
        {u"sn-1\nSN-1\nX, SN-1"_s, L{in(u"sn-1"_s), in(u"SN-1"_s), in(u"X"_s, u"SN-1"_s)}, {}, {}, 1},
        {u"SN-1, 356938035643809\nSN-2, 35693803 5643809"_s,
            L{in(u"SN-1"_s, u"356938035643809"_s), in(u"SN-2"_s, u"35693803 5643809"_s)}, u"dup_in_list"_s,
            u"35693803 5643809"_s, 0},
        // A broken character keeps its whole line as one serial number.
        {u"SN-1"_s + lone + u", 356938035643809\nSN-2, 490154203237518"_s,
            L{in(u"SN-1"_s + lone + u", 356938035643809"_s), in(u"SN-2"_s, u"490154203237518"_s)}, {}, {}, 0},
        {u"SN-3; 490154203237518"_s + QChar(0xDC00), L{in(u"SN-3; 490154203237518"_s + QChar(0xDC00))}, {}, {}, 0},
        {u"SN-\U0001F600, 490154203237518"_s, L{in(u"SN-\U0001F600"_s, u"490154203237518"_s)}, {}, {}, 0},
        {u"\n \r\n"_s, L{}, u"need_one"_s, {}, 0},
    };
    for (const Case& c : cases) {
        const L units = parseBulkSerials(c.text);
        EXPECT_EQ(units, c.want) << qPrintable(c.text);
        // No stock is passed, so a refusal here can only concern the paste itself.
        const auto refusal = refuseBatch(units);
        EXPECT_EQ(refusal.has_value(), !c.refusalKey.isEmpty()) << qPrintable(c.text);
        if (refusal) {
            EXPECT_EQ(refusal->key, u"ui_electronics_serials."_s + c.refusalKey) << qPrintable(c.text);
            EXPECT_EQ(refusal->value, c.refusalValue) << qPrintable(c.text);
        }
        // Stands outside the refusal branch, so a paste that is both refused and doubtful has both
        // results checked.
        EXPECT_EQ(imeiWarningCount(units), c.warnings) << qPrintable(c.text);
    }
}

TEST(ElectronicsRules, WarrantyDaysAndBadges)
{
    // A fixed day keeps the table independent of the clock.
    const QDate today(2026, 3, 10);
    struct Case {
        // Without a readable end date both the in-warranty flag and the day count must be absent,
        // not false and 0, since 0 means that the warranty ends today.
        std::optional<QString> end;
        std::optional<bool> in;
        std::optional<int> days;
        const char* tone;
    };
    // The last day still counts as in warranty, with 0 days left. From 10 March, 9 April is 30
    // days away and still a warning, while 10 April is 31 away and turns to success. The day
    // before today gives -1 and the destructive tone. Missing, empty and unreadable dates are
    // treated alike.
    const Case cases[] = {
        {u"2026-03-10"_s, true, 0, "warning"},
        {u"2026-03-10T00:00:00.000Z"_s, true, 0, "warning"},
        {u"2026-04-09"_s, true, 30, "warning"},
        {u"2026-04-10"_s, true, 31, "success"},
        {u"2026-03-09"_s, false, -1, "destructive"},
        {std::nullopt, std::nullopt, std::nullopt, "muted"},
        {u""_s, std::nullopt, std::nullopt, "muted"},
        {u"soon"_s, std::nullopt, std::nullopt, "muted"},
    };
    for (const Case& c : cases) {
        const WarrantyStatus w = WarrantyStatus::of(c.end, today);
        EXPECT_EQ(w.inWarranty, c.in) << qPrintable(c.end.value_or(u"none"_s));
        EXPECT_EQ(w.days, c.days) << qPrintable(c.end.value_or(u"none"_s));
        EXPECT_EQ(w.badge().value(u"tone"_s).toString(), QString::fromLatin1(c.tone));
    }
    // The label states the days since the end as a positive number: -1 in the status becomes "1"
    // in the text.
    EXPECT_EQ(WarrantyStatus::of(u"2026-03-09"_s, today).badge().value(u"label"_s).toString(),
        tr(u"ui_electronics_serials.out_of_warranty_days"_s, {{u"days"_s, u"1"_s}}));
}

TEST(ElectronicsModels, ReadersTakePrefixedKeysAndLooseValues)
{
    // The same unit is written twice, once with plain keys and once with prefixed ones. A plain
    // key that is null, such as "id" or "model" in the second text, must give way to its prefixed
    // form just as a missing one does.
    const EleSerial plain = EleSerial::fromJson(obj(R"({"id":"s1","serialNumber":"SN-1","imei":"  ","status":"sold",
        "brand":"Samsung","model":"A15","warrantyEnd":"2026-05-01T18:00:00.000Z","saleId":" "})"));
    const EleSerial prefixed = EleSerial::fromJson(obj(R"({"id":null,"se_id":"s1","serialNumber":"SN-1","se_imei":"  ",
        "se_status":"sold","p_brand":"Samsung","model":null,"p_model":"A15","warrantyEnd":"2026-05-01T18:00:00.000Z"})"));
    for (const EleSerial& s : {plain, prefixed}) {
        EXPECT_EQ(s.id, u"s1"_s);
        EXPECT_EQ(s.status, u"sold"_s);
        // A text of spaces is read as no value, both for the IMEI and for the sale id; a blank
        // sale id would otherwise look like a sold unit.
        EXPECT_FALSE(s.imei);
        EXPECT_FALSE(s.saleId);
        EXPECT_EQ(s.productLabel, u"Samsung A15"_s);
        // The date is the first part of the timestamp, with no zone conversion. Moved to a zone
        // six hours ahead, 18:00 UTC would become 2 May and lengthen the warranty by a day.
        EXPECT_EQ(s.warrantyEnd, u"2026-05-01"_s);
    }
    // The label joins the parts that hold text, so a blank brand leaves no leading space.
    EXPECT_EQ(EleSerial::fromJson(obj(R"({"brand":"  ","model":"A15","variant":"8/128"})")).productLabel, u"A15 8/128"_s);
    // A product counts as active unless it is told otherwise: null reads as true, and an explicit
    // false is respected.
    EXPECT_TRUE(EleProduct::fromJson(obj(R"({"isActive":null})")).isActive);
    EXPECT_FALSE(EleProduct::fromJson(obj(R"({"isActive":false})")).isActive);

    const EleSerial unit = EleSerial::fromJson(obj(R"({"serialNumber":"SN-1001","imei":"356938035643809","model":"GALAXY A15"})"));
    // The query is reduced to 35693803 before it is looked for inside the IMEI, so the user's
    // spacing does not matter.
    EXPECT_TRUE(unit.matches(u"3569 3803"_s));
    EXPECT_TRUE(unit.matches(u"35-6938-03"_s));
    EXPECT_TRUE(unit.matches(u"galaxy"_s));
    EXPECT_FALSE(unit.matches(u"SN1001"_s)); // separators are ignored for the IMEI only
    // An exact match ignores letter case in the serial number and separators in the IMEI, but
    // wants the whole value: "SN-100" is just the beginning of this one.
    EXPECT_TRUE(unit.exactlyMatches(u"sn-1001"_s));
    EXPECT_TRUE(unit.exactlyMatches(u"35 6938-0356/43809"_s));
    EXPECT_FALSE(unit.exactlyMatches(u"SN-100"_s));

    // Service jobs: prefixed fallbacks, the flag read as the engine reads flags, charges
    // as decimal texts.
    const EleServiceJob j = EleServiceJob::fromJson(obj(R"({"j_id":"j1","jobNumber":"SVC-1","j_issue":"No display",
        "j_status":"open","j_charge":"850.5","j_technician":" Masud ","isWarranty":"true","receivedDate":"2025-03-01T00:00:00.000Z"})"));
    EXPECT_EQ(j.id, u"j1"_s);
    EXPECT_EQ(j.issue, u"No display"_s);
    EXPECT_EQ(j.status, u"open"_s);
    EXPECT_DOUBLE_EQ(j.charge, 850.5);
    EXPECT_EQ(j.technician, u"Masud"_s);
    EXPECT_TRUE(j.isWarranty);
    EXPECT_EQ(j.receivedDate, u"2025-03-01"_s);
    // The job number has no prefixed fallback, unlike the id, issue and status above, so this text
    // leaves it empty.
    EXPECT_TRUE(EleServiceJob::fromJson(obj(R"({"j_jobNumber":"X"})")).jobNumber.isEmpty());
    struct Flag {
        const char* json;
        bool yes;
    };
    // The warranty flag is true for 1, "1", "true" and true; 0, "0" and a missing key give false.
    for (const Flag& f : {Flag{R"({"isWarranty":1})", true}, Flag{R"({"isWarranty":"1"})", true}, Flag{R"({"isWarranty":0})", false},
             Flag{R"({"isWarranty":"0"})", false}, Flag{R"({"isWarranty":true})", true}, Flag{R"({})", false}})
        EXPECT_EQ(EleServiceJob::fromJson(obj(f.json)).isWarranty, f.yes) << f.json;
    // A number with a thousands separator is not parsed in part: "1,200" gives 0, neither 1 nor
    // 1200.
    EXPECT_DOUBLE_EQ(EleServiceJob::fromJson(obj(R"({"charge":"1,200"})")).charge, 0);

    // Sales, schedules and figures.
    const EleSale cash = EleSale::fromJson(obj(R"({"customerName":"","productBrand":"Walton","productModel":"","productVariant":"4/64",
        "durationMonths":"12","paymentType":"cash"})"));
    // An empty name is replaced by a dash in the reader, so screens need no fallback of their own.
    EXPECT_EQ(cash.customerName, u"—"_s);
    EXPECT_EQ(cash.productLabel, u"Walton 4/64"_s);
    EXPECT_EQ(cash.durationMonths, 12);
    EXPECT_FALSE(cash.isInstallment());
    // Fractional months are rounded, not cut: 11.5 gives 12. Text that is no number gives 0.
    EXPECT_EQ(EleSale::fromJson(obj(R"({"durationMonths":11.5})")).durationMonths, 12);
    EXPECT_EQ(EleSale::fromJson(obj(R"({"durationMonths":"twelve"})")).durationMonths, 0);
    // Stricter than the warranty flag of a service job: a grace period needs a real JSON true, and
    // neither 1 nor "true" will do.
    EXPECT_FALSE(EleSchedule::fromJson(obj(R"({"isGracePeriod":1})")).isGracePeriod);
    EXPECT_FALSE(EleSchedule::fromJson(obj(R"({"isGracePeriod":"true"})")).isGracePeriod);
    EXPECT_TRUE(EleSchedule::fromJson(obj(R"({"isGracePeriod":true})")).isGracePeriod);
    EXPECT_EQ(EleSchedule::fromJson(obj(R"({"dueDate":"2025-03-05T00:00:00.000Z"})")).dueDate, u"2025-03-05"_s);
    const EleSaleDetail d = EleSaleDetail::fromJson(obj(R"({"customerName":"Rafiq","total_payable":"30000","total_due":"abc"})"));
    EXPECT_EQ(d.textOr(u"customerPhone"_s), u"—"_s);
    EXPECT_DOUBLE_EQ(d.numberOf(u"total_payable"_s), 30000);
    // Unreadable amounts count as 0 instead of failing the whole sale.
    EXPECT_DOUBLE_EQ(d.numberOf(u"total_due"_s), 0);
    EXPECT_TRUE(d.schedule.isEmpty());
    // An answer of the wrong outer type gives an empty sale, but a schedule that is present and
    // not a list is an error, so it cannot pass for a sale without instalments.
    EXPECT_TRUE(EleSaleDetail::fromJson(QJsonArray{}).sale.isEmpty());
    EXPECT_THROW(EleSaleDetail::fromJson(obj(R"({"schedules":"none"})")), JsonFormatError);
    const EleOverdueRow noPhone = EleOverdueRow::fromJson(obj(R"({"customerName":"A"})"));
    // A missing phone and an empty one stay distinct: the first has no value, the second holds an
    // empty text.
    EXPECT_FALSE(noPhone.customerPhone);
    EXPECT_EQ(EleOverdueRow::fromJson(obj(R"({"customerPhone":""})")).customerPhone, u""_s);
    EXPECT_EQ(EleDashboard::fromJson(QJsonArray{}).overdueCount, 0);
    EXPECT_EQ(EleDashboard::fromJson(obj(R"({"active_sales":"3","total_due":"1500.5","warrantyExpiring":2})")).activeSales, 3);
    // The count falls back to "cnt" when "overdueCount" is null. A real 0 is a value and stays 0,
    // though "cnt" says 3.
    EXPECT_EQ(EmiDashboard::fromJson(obj(R"({"overdueCount":null,"cnt":3})")).overdueCount, 3);
    EXPECT_EQ(EmiDashboard::fromJson(obj(R"({"overdueCount":0,"cnt":3})")).overdueCount, 0);
    EXPECT_EQ(EmiDashboard::fromJson(obj(R"({})")).overdueCount, 0);
    EXPECT_DOUBLE_EQ(EmiDashboard::fromJson(QJsonArray{}).totalOutstanding, 0);
}

TEST(ElectronicsModels, FailureTextsAsATable)
{
    // Builds a failure as a caught exception would arrive. Without a status there is no response
    // at all, and the body argument is ignored.
    const auto api = [](ApiError::Kind kind, std::optional<int> status, QJsonValue body) {
        std::optional<ApiResponse> r;
        if (status) {
            r = ApiResponse{};
            r->status = *status;
            r->body = body;
        }
        return std::make_exception_ptr(ApiError(kind, u"x"_s, r));
    };
    using K = ApiError::Kind;
    struct Case {
        std::exception_ptr failure;
        QString want;
    };
    // A non-empty "message" from the server wins; without one the status code is shown in
    // localised digits. A failed connection gets the no-internet text, while a receive timeout has
    // no status to show and puts a dash in its place. Format errors and electronics failures keep
    // their own message.
    const QList<Case> cases = {
        {api(K::BadResponse, 409, obj(R"({"message":"Serial taken"})")), u"Serial taken"_s},
        {api(K::BadResponse, 500, obj(R"({"message":""})")), tr(u"auto.request_failed_code"_s, {{u"code"_s, Fmt::localiseDigits(u"500"_s)}})},
        {api(K::BadResponse, 422, obj(R"({"error":"bad"})")), tr(u"auto.request_failed_code"_s, {{u"code"_s, Fmt::localiseDigits(u"422"_s)}})},
        {api(K::BadResponse, 404, QJsonValue()), tr(u"auto.request_failed_code"_s, {{u"code"_s, Fmt::localiseDigits(u"404"_s)}})},
        {api(K::ConnectionError, std::nullopt, {}), tr(u"auto.no_internet_installment_connection"_s)},
        {api(K::ConnectionTimeout, std::nullopt, {}), tr(u"auto.no_internet_installment_connection"_s)},
        {api(K::ReceiveTimeout, std::nullopt, {}), tr(u"auto.request_failed_code"_s, {{u"code"_s, u"—"_s}})},
        {std::make_exception_ptr(JsonFormatError(u"the serial list is not a list"_s)), u"the serial list is not a list"_s},
        {std::make_exception_ptr(ElectronicsException(u"kept"_s)), u"kept"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElectronicsException::from(c.failure).message(), c.want);
    // The EMI sheet's own words.
    EXPECT_EQ(EmiApi::paymentFailureText(api(K::BadResponse, 409, obj(R"({"message":"closed"})"))), u"closed"_s);
    // Here the code is passed as plain digits under another argument name, unlike the localised
    // one in the table above.
    EXPECT_EQ(EmiApi::paymentFailureText(api(K::BadResponse, 500, obj(R"({})"))),
        tr(u"auto.request_failed"_s, {{u"statusCode"_s, u"500"_s}}));
    // A body that is not a JSON object, such as a proxy's HTML page, gives the general text even
    // though a status is known.
    EXPECT_EQ(EmiApi::paymentFailureText(api(K::BadResponse, 502, QJsonValue(u"<html>"_s))), tr(u"auto.failed_try_again"_s));
    EXPECT_EQ(EmiApi::paymentFailureText(api(K::ConnectionError, std::nullopt, {})), tr(u"auto.failed_try_again"_s));
}

class ElectronicsRepositoryTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        MoneyWrites::clearForTests();
        today = BusinessDay::today();
        seedElectronicsDemo(&standIn, today);
    }
    // Returns a temporary, so a task made from it should be awaited within the same full
    // expression; the repository is gone after that.
    ElectronicsRepository repo() { return ElectronicsRepository(ApiClient::instance()); }
    // Gives an empty object when no such request was made, so a missing call shows up as a failed
    // comparison instead of a crash.
    QJsonObject lastBody(const std::string& method, const std::string& path)
    {
        const auto rs = server.requestsTo(method, path);
        return rs.empty() ? QJsonObject{} : rs.back().json().object();
    }
    // Returns the message of an ElectronicsException. The two other outcomes come back as texts in
    // parentheses: a test that looks for "(" rules out both, while one that looks for "(no" just
    // demands some failure.
    template <class T>
    QString failureOf(QCoro::Task<T> task)
    {
        const auto error = QCoro::waitFor(captureSync(std::move(task))).second;
        if (!error)
            return u"(no failure)"_s;
        // An exception pointer does not reveal its type, so it is thrown again here to be sorted
        // by the handlers.
        try {
            std::rethrow_exception(error);
        } catch (const ElectronicsException& e) {
            return e.message();
        } catch (...) {
        }
        return u"(another failure)"_s;
    }
    // Counts what the server recorded rather than what the client believes, which is what the
    // lost-answer tests need.
    int collections()
    {
        int n = 0;
        withElectronicsBook(&standIn, [&](ElectronicsBook& b) { n = int(b.collections.size()); });
        return n;
    }
    QDate today;
};

TEST_F(ElectronicsRepositoryTest, SerialListEnvelopesAndTheClientFilter)
{
    const auto all = wait(repo().serials(u""_s));
    EXPECT_EQ(all.size(), 12);
    // A blank search without a status must send no parameters, not empty ones.
    EXPECT_TRUE(server.requestsTo("GET", "/api/electronics/serials").back().query.empty());
    const auto sold = wait(repo().serials(u"  sn-a15 "_s, u"sold"_s));
    ASSERT_EQ(sold.size(), 1);
    EXPECT_EQ(sold.first().serialNumber, u"SN-A15-0003"_s);
    const auto q = server.requestsTo("GET", "/api/electronics/serials").back();
    // The query is trimmed before it is sent, while its letter case is left as typed.
    EXPECT_EQ(q.param("q"), u"sn-a15"_s);
    EXPECT_EQ(q.param("status"), u"sold"_s);

    // The bare list, {"data": null} and members that are not objects.
    server.on("GET", "/api/electronics/serials",
        {ScriptedResponse::json(QJsonArray{obj(R"({"se_id":"x","serialNumber":"SN-X","se_status":"in_stock"})"), 5, u"no"_s}),
            ScriptedResponse::json(obj(R"({"data":null})")), ScriptedResponse::json(obj(R"({"data":{"rows":[]}})"))});
    // The scripted answers are used up in order, so the next three calls must stay in this
    // sequence. The number and the text in the first list are skipped, leaving the one object.
    const auto bare = wait(repo().serials(u""_s));
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare.first().id, u"x"_s);
    EXPECT_TRUE(wait(repo().serials(u""_s)).isEmpty());
    // The message must not begin with a parenthesis: a misshapen answer has to arrive as an
    // ElectronicsException, neither as success nor as a foreign exception.
    EXPECT_FALSE(failureOf(repo().serials(u""_s)).startsWith(u"("_s));
}

TEST_F(ElectronicsRepositoryTest, AddEditReturnAndDeleteSerials)
{
    const int added = wait(repo().addSerials(u"ep-2"_s,
        {EleSerialInput{u"SN-NEW-1"_s, u" 356938035643809 "_s}, EleSerialInput{u"SN-NEW-2"_s, std::nullopt}}, u"  "_s, std::nullopt));
    EXPECT_EQ(added, 2);
    // The IMEI arrives trimmed, and the blank reference, the absent price and the second unit's
    // missing IMEI leave no keys behind.
    const QJsonObject body = lastBody("POST", "/api/electronics/serials");
    EXPECT_EQ(body, obj(R"({"productId":"ep-2","serials":[{"serialNumber":"SN-NEW-1","imei":"356938035643809"},
        {"serialNumber":"SN-NEW-2"}]})"));
    // A duplicate is refused with the server's own words.
    EXPECT_EQ(failureOf(repo().addSerials(u"ep-2"_s, {EleSerialInput{u"sn-new-1"_s, std::nullopt}}, u"GRN-9"_s, 12500.0)),
        u"serial sn-new-1 is already in stock"_s);
    // The refused request was still logged, so its body can be checked. The server ignored letter
    // case in finding the duplicate, which refuseBatch does not do, so a batch accepted by the
    // client can still be refused here.
    EXPECT_EQ(lastBody("POST", "/api/electronics/serials").value(u"costPrice"_s).toDouble(), 12500.0);
    EXPECT_EQ(lastBody("POST", "/api/electronics/serials").value(u"purchaseRef"_s).toString(), u"GRN-9"_s);

    const auto units = wait(repo().serials(u"SN-NEW-1"_s));
    ASSERT_EQ(units.size(), 1);
    const QString id = units.first().id;
    // Unlike adding, an edit sends empty texts as they are, so that an IMEI or note can be
    // cleared; leaving the keys out would not express that.
    wait(repo().updateSerial(id, u" SN-NEW-1A "_s, u""_s, u""_s));
    EXPECT_EQ(lastBody("PATCH", "/api/electronics/serials/" + id.toStdString()),
        obj(R"({"serialNumber":"SN-NEW-1A","imei":"","notes":""})"));
    wait(repo().returnSerial(id));
    EXPECT_EQ(wait(repo().serials(u"SN-NEW-1A"_s, u"returned"_s)).size(), 1);
    wait(repo().deleteSerial(id));
    EXPECT_TRUE(wait(repo().serials(u"SN-NEW-1A"_s)).isEmpty());
    // A sold unit cannot go; an id with a slash travels as one segment.
    EXPECT_EQ(failureOf(repo().deleteSerial(u"se-d3"_s)), u"a sold unit cannot be deleted"_s);
    EXPECT_EQ(failureOf(repo().deleteSerial(u"a/b"_s)), u"serial not found"_s);
    // Looks at the raw path, because a decoded one would show a/b whether or not the slash had
    // been escaped.
    bool oneSegment = false;
    for (const auto& r : server.requests())
        oneSegment = oneSegment || (r.method == "DELETE" && r.rawPath == "/api/electronics/serials/a%2Fb");
    EXPECT_TRUE(oneSegment);

    // An answer that is an object counts the units sent.
    server.on("POST", "/api/electronics/serials", ScriptedResponse::json(obj(R"({"data":{"ok":true}})")));
    EXPECT_EQ(wait(repo().addSerials(u"ep-2"_s, {EleSerialInput{u"Q1"_s, {}}, EleSerialInput{u"Q2"_s, {}}, EleSerialInput{u"Q3"_s, {}}},
                  u""_s, std::nullopt)),
        3);
}

TEST_F(ElectronicsRepositoryTest, LookupSearchesThenFetchesTheSale)
{
    EXPECT_FALSE(wait(repo().lookupSerial(u"   "_s)));
    // A blank look-up ends before any request; otherwise it would search for everything.
    EXPECT_TRUE(server.requestsTo("GET", "/api/electronics/serials").empty());
    // The serial SN-A15-0003 was sold on es-1: the search, then the sale.
    const auto found = wait(repo().lookupSerial(u"sn-a15-0003"_s));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->unit.serialNumber, u"SN-A15-0003"_s);
    // Several key spellings may be given, since the server's sale mixes styles such as sale_number
    // and customerName.
    EXPECT_EQ(found->saleValue(u"sale_number"_s, u"saleNumber"_s), u"ES-5101"_s);
    EXPECT_EQ(found->saleValue(u"customerName"_s), u"রফিকুল ইসলাম"_s);
    EXPECT_EQ(server.requestsTo("GET", "/api/electronics/sales/es-1").size(), 1u);
    // A unit in stock has no sale and asks for none.
    const auto inStock = wait(repo().lookupSerial(u"SN-A15-0001"_s));
    ASSERT_TRUE(inStock);
    // The empty sale tells a unit in stock from a query that finds no unit, where the whole result
    // is empty.
    EXPECT_FALSE(inStock->sale);
    EXPECT_FALSE(wait(repo().lookupSerial(u"NOPE-404"_s)));

    // First a unit that merely contains the query, then one equal to it but for case.
    server.on("GET", "/api/electronics/serials",
        ScriptedResponse::json(QJsonArray{obj(R"({"id":"a","serialNumber":"SN-10011"})"), obj(R"({"id":"b","serialNumber":"sn-1001","saleId":"es-x"})")}));
    // The sale arrives as a list instead of an object. The look-up still succeeds with a sale
    // present but without values, so its fields must be treated as optional.
    server.on("GET", "/api/electronics/sales/es-x", ScriptedResponse::json(QJsonArray{1}));
    // "SN-10011" comes first and contains the query, so simply taking the first hit would return
    // unit a. The match that ignores case picks b.
    const auto exact = wait(repo().lookupSerial(u"SN-1001"_s));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->unit.id, u"b"_s);
    ASSERT_TRUE(exact->sale);
    EXPECT_FALSE(exact->saleValue(u"customerName"_s));
    // A failing sale call fails the whole look-up.
    server.on("GET", "/api/electronics/sales/es-x", ScriptedResponse::json(503, obj(R"({"message":"sales are down"})")));
    EXPECT_EQ(failureOf(repo().lookupSerial(u"SN-1001"_s)), u"sales are down"_s);
}

TEST_F(ElectronicsRepositoryTest, WarrantyWindowsAndServiceJobs)
{
    // Sold units end their warranty in 25, 55, 80, 300 and 340 days, one ended 20 ago.
    EXPECT_EQ(wait(repo().warrantyExpiring(30)).size(), 1);
    // The windows add up: 30 days hold the unit ending in 25, 60 add the one in 55, and 90 add the
    // one in 80. The warranty that has already ended is left out.
    EXPECT_EQ(wait(repo().warrantyExpiring(60)).size(), 2);
    const auto ninety = wait(repo().warrantyExpiring(90));
    ASSERT_EQ(ninety.size(), 3);
    EXPECT_EQ(server.requestsTo("GET", "/api/electronics/reports/warranty").back().param("days"), u"90"_s);
    EXPECT_EQ(ninety.first().customerName, u"রফিকুল ইসলাম"_s);
    // The demo's warranties run from their sale's day, never from before it.
    withElectronicsBook(&standIn, [](ElectronicsBook& b) {
        // Counts the units checked, so that the loop cannot pass merely because no unit carries a
        // sale id.
        int sold = 0;
        for (const QJsonObject& unit : b.serials) {
            if (!unit.contains(u"saleId"_s))
                continue;
            const auto sale = std::find_if(b.sales.begin(), b.sales.end(),
                [&](const QJsonObject& s) { return s.value(u"id"_s) == unit.value(u"saleId"_s); });
            // Must come before the iterator is read. A fatal assertion leaves just this lambda,
            // and the test body goes on after it.
            ASSERT_NE(sale, b.sales.end());
            const QDate soldOn = QDate::fromString(sale->value(u"saleDate"_s).toString().left(10), Qt::ISODate);
            const QDate start = QDate::fromString(unit.value(u"warrantyStart"_s).toString().left(10), Qt::ISODate);
            EXPECT_GE(start, soldOn) << unit.value(u"serialNumber"_s).toString().toStdString();
            EXPECT_LT(start, QDate::fromString(unit.value(u"warrantyEnd"_s).toString().left(10), Qt::ISODate));
            ++sold;
        }
        // Five warranties still running and the one that has ended make six.
        EXPECT_EQ(sold, 6);
    });

    EXPECT_EQ(wait(repo().serviceJobs(std::nullopt)).size(), 5);
    EXPECT_TRUE(server.requestsTo("GET", "/api/electronics/service").back().query.empty());
    const auto open = wait(repo().serviceJobs(u"open"_s));
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(server.requestsTo("GET", "/api/electronics/service").back().param("status"), u"open"_s);

    ElectronicsRepository::NewJob job;
    job.issue = u" Screen cracked "_s;
    job.receivedDate = u"2026-03-01"_s;
    // A blank serial id counts as none and is left out of the body.
    job.serialId = u"   "_s;
    wait(repo().createServiceJob(job));
    // The warranty flag is sent even when false, while optional fields without a value are absent.
    EXPECT_EQ(lastBody("POST", "/api/electronics/service"), obj(R"({"issue":"Screen cracked","receivedDate":"2026-03-01","isWarranty":false})"));
    EXPECT_EQ(ElectronicsRepository::newJobBody(job).keys().size(), 3);
    job.serialId = u"se-d3"_s;
    job.saleId = u"es-1"_s;
    // A charge of 0 is a given value and must be sent; it is not the same as no charge entered.
    job.charge = 0.0;
    job.technician = u" Masud "_s;
    job.notes = u"  "_s;
    const QJsonObject full = ElectronicsRepository::newJobBody(job);
    EXPECT_EQ(full.value(u"technician"_s).toString(), u"Masud"_s);
    EXPECT_TRUE(full.contains(u"charge"_s));
    EXPECT_FALSE(full.contains(u"notes"_s));

    // In an update an absent value leaves its field out, but a blank technician is trimmed to an
    // empty text and sent, which clears the name.
    wait(repo().updateServiceJob(u"job-d1"_s, std::nullopt, std::nullopt, u"done"_s, u"   "_s));
    EXPECT_EQ(lastBody("PATCH", "/api/electronics/service/job-d1"), obj(R"({"status":"done","technician":""})"));
    EXPECT_EQ(wait(repo().serviceJobs(u"done"_s)).size(), 2);
}

TEST_F(ElectronicsRepositoryTest, SalesDetailOverdueAndDashboard)
{
    const auto active = wait(repo().sales(u"active"_s));
    EXPECT_EQ(active.size(), 4);
    EXPECT_EQ(server.requestsTo("GET", "/api/electronics/sales").back().param("status"), u"active"_s);
    EXPECT_EQ(wait(repo().sales(std::nullopt)).size(), 6);
    EXPECT_TRUE(server.requestsTo("GET", "/api/electronics/sales").back().query.empty());
    const EleSaleDetail d = wait(repo().saleById(u"es-1"_s));
    EXPECT_EQ(d.schedule.size(), 12);
    EXPECT_EQ(d.textOr(u"sale_number"_s), u"ES-5101"_s);
    // 2 × 2,500 down, 2 paid of 2,500 and 1,200 on the third: 11,200 of 35,000.
    EXPECT_DOUBLE_EQ(d.numberOf(u"total_payable"_s), 35000);
    // The total collected includes the down payment: 5,000 down, 5,000 for two full instalments
    // and 1,200 in part make 11,200.
    EXPECT_DOUBLE_EQ(d.numberOf(u"total_collected"_s), 11200);
    const auto overdue = wait(repo().overdue());
    EXPECT_FALSE(overdue.isEmpty());
    // A row with nothing left to pay does not belong in the overdue list. The check above on an
    // empty list keeps this loop from passing without a row.
    for (const EleOverdueRow& r : overdue)
        EXPECT_GT(r.remaining(), 0);
    const EleDashboard dash = wait(repo().dashboard());
    EXPECT_EQ(dash.activeSales, 4);
    // The dashboard's figure and the list are separate answers, and they must agree for the same
    // data.
    EXPECT_EQ(dash.overdueCount, overdue.size());

    server.on("GET", "/api/electronics/installments/overdue", ScriptedResponse::json(obj(R"({"data":{"rows":1}})")));
    EXPECT_EQ(failureOf(repo().overdue()), u"the overdue list is not a list"_s);
}

// A collection whose answer is lost after the server recorded it is sent again with the
// same request id, and the server records it once.
TEST_F(ElectronicsRepositoryTest, CollectionRetriedAfterALostAnswerIsRecordedOnce)
{
    // The key names the sale and the instalment, so a retry finds the pending write of that same
    // collection and not another one's.
    const QString key = u"ele-collect|es-1|es-1-3"_s;
    // The third instalment of 2,500 has 1,200 paid, so 1,300 settles it exactly.
    const QJsonObject body = ElectronicsRepository::collectBody(u"es-1"_s, u"es-1-3"_s, 1300, u"cash"_s, u"2026-03-10"_s);
    // Uses the shared instance and not repo(): the task leaves this lambda, and a temporary
    // repository would be destroyed before the task had finished.
    const auto post = [](QJsonObject b) { return ElectronicsRepository::instance().sendCollect(std::move(b)); };
    standIn.inject({"POST", "/electronics/installments/collect", 0, {}, 0, true, 1});
    // Any failure will do here, whatever its type; it is the answer that was lost, not the
    // collection, as the count below shows.
    EXPECT_FALSE(failureOf(MoneyWrites::send<bool>(key, body, post)).startsWith(u"(no"_s));
    EXPECT_EQ(collections(), 1);
    // With no answer the client cannot know the outcome, so the key stays in doubt and its request
    // id is kept for the retry.
    EXPECT_TRUE(MoneyWrites::inDoubt(key));
    wait(MoneyWrites::send<bool>(key, body, post));
    EXPECT_EQ(collections(), 1);
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
    const auto sent = server.requestsTo("POST", "/api/electronics/installments/collect");
    // Stops the test before the entries are indexed if a request is missing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json().object().value(u"clientRequestId"_s), sent[1].json().object().value(u"clientRequestId"_s));
    const EleSaleDetail d = wait(repo().saleById(u"es-1"_s));
    // 1,200 and 1,300 make 2,500. A collection recorded twice would have shown 3,800.
    EXPECT_DOUBLE_EQ(d.schedule.at(2).paidAmount, 2500);
    // The next collection of the same instalment is a new one.
    wait(MoneyWrites::send<bool>(key, body, post));
    EXPECT_NE(server.requestsTo("POST", "/api/electronics/installments/collect").back().json().object().value(u"clientRequestId"_s),
        sent[0].json().object().value(u"clientRequestId"_s));
}

TEST_F(ElectronicsRepositoryTest, EmiListsAndAPaymentRetriedAfterALostAnswer)
{
    EXPECT_EQ(wait(EmiApi::contracts(u"active"_s)).size(), 3);
    EXPECT_EQ(wait(EmiApi::contracts(std::nullopt)).size(), 5);
    EXPECT_TRUE(server.requestsTo("GET", "/api/emi").back().query.empty());
    // Three accepted shapes come first: a bare list, one under "data" and one nested under two
    // "data" keys. The fourth holds no list at all and must fail. The calls below use them up in
    // this order.
    server.on("GET", "/api/emi",
        {ScriptedResponse::json(QJsonArray{obj(R"({"id":"c"})")}), ScriptedResponse::json(obj(R"({"data":[{"id":"c"}]})")),
            ScriptedResponse::json(obj(R"({"data":{"data":[{"id":"c"}]}})")), ScriptedResponse::json(obj(R"({"data":{"total":0}})"))});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wait(EmiApi::contracts(std::nullopt)).size(), 1);
    // The format error comes through as it is, whereas the repository turns such an error into an
    // ElectronicsException.
    EXPECT_THROW(wait(EmiApi::contracts(std::nullopt)), JsonFormatError);
    const EmiDashboard dash = wait(EmiApi::dashboard());
    EXPECT_EQ(dash.activeContracts, 3);
    EXPECT_GT(dash.overdueCount, 0); // from "cnt": "overdueCount" comes as null
    const auto overdue = wait(EmiApi::overdue());
    ASSERT_FALSE(overdue.isEmpty());

    // Late evening in the business zone still belongs to the same calendar day, so the payment is
    // dated 5 March. Without an instalment the body has three keys and no scheduleId.
    const QJsonObject noSchedule = EmiApi::paymentBody(std::nullopt, QDateTime(QDate(2025, 3, 5), QTime(23, 30), BusinessDay::zone()), 2500, u"bkash"_s);
    EXPECT_EQ(noSchedule.keys().size(), 3);
    EXPECT_EQ(noSchedule.value(u"paymentDate"_s).toString(), u"2025-03-05"_s);

    const EmiOverdueRow row = overdue.first();
    // Contract and instalment together form the key, as the sale and the instalment do for shop
    // collections.
    const QString key = u"emi-collect|"_s + row.contractId + u'|' + row.id;
    const QJsonObject body = EmiApi::paymentBody(row.id, QDateTime::currentDateTime(), row.remaining(), u"cash"_s);
    // The contract id is copied into the lambda, so the same function can serve both the first
    // attempt and the retry.
    const auto post = [contract = row.contractId](QJsonObject b) { return EmiApi::sendPayment(contract, std::move(b)); };
    standIn.inject({"POST", "/emi/" + row.contractId.toStdString() + "/collect", 0, {}, 0, true, 1});
    EXPECT_FALSE(failureOf(MoneyWrites::send<bool>(key, body, post)).startsWith(u"(no"_s));
    // The server kept the payment although the client saw a failure; the retry below must leave
    // this count unchanged.
    EXPECT_EQ(collections(), 1);
    wait(MoneyWrites::send<bool>(key, body, post));
    EXPECT_EQ(collections(), 1);
    const auto sent = server.requestsTo("POST", "/api/emi/" + row.contractId.toStdString() + "/collect");
    ASSERT_EQ(sent.size(), 2u);
    // The repeated request id is what lets the server recognise the second request as the same
    // payment.
    EXPECT_EQ(sent[0].json().object().value(u"clientRequestId"_s), sent[1].json().object().value(u"clientRequestId"_s));
    EXPECT_EQ(sent[0].json().object().value(u"scheduleId"_s).toString(), row.id);
}

} // namespace electronics_data_test
} // namespace brovan::test
