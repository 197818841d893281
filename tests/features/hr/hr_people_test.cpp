// The HR people screens' controllers against the stand-in and a real database file: the
// register and the picker, the add and edit forms, the service book and its photo, the
// leaving card's termination.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/service_book_api.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/employee_form_controllers.h"
#include "features/hr/providers/employee_list_controllers.h"
#include "features/hr/providers/employee_profile_controller.h"
#include "features/hr/providers/employee_view.h"
#include "features/hr/providers/leaving_controller.h"
#include "features/hr/providers/service_book_controller.h"
#include "features/hr/providers/hr_provider.h"
#include "hr_test_env.h"
#include "platform/clock.h"
#include "support/language_scope.h"
#include "support/picked_row_cases.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace hr_people_test {

// Builds an employee in memory, without a database. The number is padded to three digits, so id 1
// gets EMP-001, which the search cases rely on. Passing no remote id makes an employee the server
// does not know yet.
Employee person(qint64 id, const QString& name, std::optional<QString> remote, std::optional<QString> bn = {},
    std::optional<QString> designation = {}, std::optional<QString> mobile = {})
{
    Employee e;
    e.id = id;
    e.fullName = name;
    e.employeeNumber = u"EMP-%1"_s.arg(id, 3, 10, QChar(u'0'));
    e.remoteId = std::move(remote);
    e.fullNameBn = std::move(bn);
    e.designation = std::move(designation);
    e.mobile = std::move(mobile);
    e.status = u"active"_s;
    return e;
}

// The index answers with positions in its own row list, not with employee ids. They have to be
// read through the same index, before a reset replaces the rows. The order of the matches is kept.
std::vector<qint64> idsOf(const EmployeeSearchIndex& index, const std::vector<int>& positions)
{
    std::vector<qint64> out;
    for (int p : positions)
        out.push_back(index.rows()[size_t(p)].id);
    return out;
}

TEST(HrPeopleSearch, TheListMatchesAsTypedAndThePickerTrimsAndWantsAServerId)
{
    // The three people differ in what the two searches treat differently: Rina has a Bengali name,
    // Kamal has no server id and Shila has no designation.
    EmployeeSearchIndex index;
    index.reset({person(1, u"Rina Akter"_s, u"e1"_s, u"রিনা আক্তার"_s, u"Cashier"_s, u"01711200301"_s),
        person(2, u"Kamal Uddin"_s, std::nullopt, std::nullopt, u"Store keeper"_s, u"01711200302"_s),
        person(3, u"Shila Das"_s, u"e3"_s, std::nullopt, std::nullopt, u"01811999000"_s)});
    // Each case gives the typed text, then the ids the list finds, then the ids the picker finds.
    // "rina " matches in the list because a blank follows Rina inside the full name, whereas
    // nothing follows Akter. Text of blanks alone counts as no search at all in both.
    struct Case {
        QString typed;
        std::vector<qint64> list;
        std::vector<qint64> picker;
    };
    const Case cases[] = {
        {u""_s, {1, 2, 3}, {1, 3}},
        {u"   "_s, {1, 2, 3}, {1, 3}},
        {u"rina "_s, {1}, {1}},
        {u"akter "_s, {}, {1}}, // the list keeps the blank, the picker trims it
        {u"CASHIER"_s, {1}, {1}},
        {u"emp-00"_s, {1, 2, 3}, {1, 3}},
        {u"store"_s, {2}, {}}, // Kamal has no server id: never offered
        {u"রিনা"_s, {}, {1}}, // the Bengali name is the picker's only
        {u"2003"_s, {}, {1}}, // mobile digits
        {u"999"_s, {}, {3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(index, index.listMatches(c.typed)), c.list) << qPrintable(c.typed);
        EXPECT_EQ(idsOf(index, index.pickerMatches(c.typed)), c.picker) << qPrintable(c.typed);
    }
    // This filter trims the text and ignores case, so the blanks around the name do not prevent
    // the match.
    EXPECT_EQ(filterEmployees(index.rows(), u" sHILA "_s).size(), 1u);
}

// The rows a search shows are made once per delivered list, so what changes must show:
// the chosen employee moves, a new list brings its new names, and another page language
// brings its labels.
TEST(HrPeopleSearch, ShownRowsFollowTheChoiceTheListAndTheLanguage)
{
    // Looks a row up by the employee's id rather than by its place, so the checks do not depend on
    // the order of the list. An employee who is not in the rows gives an empty QVariant.
    const auto field = [](const QVariantList& rows, qint64 id, const QString& key) {
        for (const QVariant& r : rows)
            if (r.toMap().value(u"id"_s).toLongLong() == id)
                return r.toMap().value(key);
        return QVariant();
    };
    EmployeeSearchIndex index;
    index.reset({person(1, u"Rina Akter"_s, u"e1"_s, u"রিনা আক্তার"_s, u"Cashier"_s), person(2, u"Kamal Uddin"_s, u"e2"_s)});
    // The scope sets the page language for as long as it lives. The Bengali one inside the block
    // below ends with its braces, and the page is English again after it.
    test::LanguageScope english(u"en"_s);
    // The last argument is the id of the chosen employee; the later calls pass 0, which chooses
    // nobody.
    QVariantList rows = EmployeeListController::rowsFor(index, {}, 2);
    EXPECT_FALSE(field(rows, 1, u"selected"_s).toBool());
    EXPECT_TRUE(field(rows, 2, u"selected"_s).toBool());
    // Both names contain an "a", so the search keeps both rows while the choice moves from 2 to 1.
    // Rows kept from the call before must not carry their old selected mark along.
    rows = EmployeeListController::rowsFor(index, u"a"_s, 1);
    EXPECT_TRUE(field(rows, 1, u"selected"_s).toBool());
    EXPECT_FALSE(field(rows, 2, u"selected"_s).toBool()) << "the choice moved";
    const QString englishLabel = field(rows, 1, u"statusLabel"_s).toString();
    EXPECT_EQ(EmployeePickerController::rowsFor(index, {}).at(0).toMap().value(u"name"_s).toString(), u"Rina Akter"_s);
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_EQ(EmployeePickerController::rowsFor(index, {}).at(0).toMap().value(u"name"_s).toString(), u"রিনা আক্তার"_s)
            << "a picker row made on an English page is made again on a Bengali one";
        const QString bengaliLabel = field(EmployeeListController::rowsFor(index, {}, 0), 1, u"statusLabel"_s).toString();
        EXPECT_EQ(bengaliLabel, employeeStatusLabel(u"active"_s));
        EXPECT_NE(bengaliLabel, englishLabel);
    }
    // The English label has to return after the Bengali page, so a label made for one language
    // must not be kept for the other.
    EXPECT_EQ(field(EmployeeListController::rowsFor(index, {}, 0), 1, u"statusLabel"_s).toString(), englishLabel);
    // The new list changes the name under id 1, drops 2 and adds 3. A row remembered by its id
    // alone would still show Rina Akter.
    index.reset({person(1, u"Rina Begum"_s, u"e1"_s, u"রিনা বেগম"_s), person(3, u"Shila Das"_s, u"e3"_s)});
    rows = EmployeeListController::rowsFor(index, {}, 0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(field(rows, 1, u"fullName"_s).toString(), u"Rina Begum"_s);
    EXPECT_EQ(field(rows, 3, u"fullName"_s).toString(), u"Shila Das"_s);
    EXPECT_EQ(EmployeePickerController::rowsFor(index, {}).at(0).toMap().value(u"name"_s).toString(), u"Rina Begum"_s);
}

TEST(HrPeopleForms, StoredAmountsOpenExactly)
{
    // 0.1 + 0.2 is 0.30000000000000004 as a double and must open as 0.3, while a negative zero
    // must not show its sign. Whole amounts open without a decimal point, and 15000 without a
    // grouping comma.
    const std::pair<double, const char*> cases[] = {{1500.5, "1500.5"}, {0, "0"}, {15000, "15000"}, {0.1 + 0.2, "0.3"},
        {1234.56, "1234.56"}, {-0.0, "0"}};
    {
        test::LanguageScope en(u"en"_s);
        for (const auto& [value, text] : cases)
            EXPECT_EQ(storedAmountText(value), QString::fromLatin1(text)) << value;
    }
    // On a Bengali page the form opens in Bengali digits, and saving reads them back exactly.
    test::LanguageScope bn(u"bn"_s);
    // The shown text is compared with the Latin text in other digits, so only the digits may
    // differ. What is read back is compared with the number in that text and not with the original
    // value, because 0.1 + 0.2 rightly comes back as 0.3.
    for (const auto& [value, text] : cases) {
        const QString shown = storedAmountText(value);
        EXPECT_EQ(shown, Fmt::localiseDigits(QString::fromLatin1(text))) << value;
        EXPECT_FALSE(shown.contains(QRegularExpression(u"[0-9]"_s))) << qPrintable(shown);
        EXPECT_EQ(readTypedNumber(shown), std::stod(text)) << qPrintable(shown);
    }
}

TEST(HrPeopleForms, ServiceBookWritesOnlyWhatChanged)
{
    // The loaded values include a gender code outside the usual choices and a probation end that
    // is empty. Neither is touched below, so neither may count as changed.
    const QVariantMap loaded{{u"father"_s, u"Abdul"_s}, {u"mother"_s, u"Amena"_s}, {u"gender"_s, u"x-custom"_s},
        {u"bloodGroup"_s, u"B+"_s}, {u"dateOfBirth"_s, QDate(1990, 4, 2)}, {u"probationEnd"_s, QVariant()}};
    QStringList names;
    EmployeesCompanion none = ServiceBookController::changedColumns(loaded, loaded, &names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(none.fatherName.present());

    // Four edits are made and three count. Blanks alone clear the father's name, while blanks
    // around the mother's name are trimmed away and leave it as it was.
    QVariantMap edited = loaded;
    edited[u"father"_s] = u"  "_s; // cleared
    edited[u"mother"_s] = u" Amena "_s; // the same once trimmed
    edited[u"dateOfBirth"_s] = QVariant(); // cleared
    edited[u"contractEnd"_s] = QDate(2027, 1, 31);
    const EmployeesCompanion c = ServiceBookController::changedColumns(loaded, edited, &names);
    EXPECT_EQ(names, (QStringList{u"father"_s, u"dateOfBirth"_s, u"contractEnd"_s}));
    // A column that is present with no value is written as empty; a column that is not present is
    // left alone. Mixing the two up would either keep a value the user cleared or wipe one the
    // user never touched.
    ASSERT_TRUE(c.fatherName.present());
    EXPECT_FALSE(c.fatherName.value().has_value());
    EXPECT_FALSE(c.motherName.present());
    EXPECT_FALSE(c.gender.present()) << "a stored code outside the list stays";
    ASSERT_TRUE(c.dateOfBirth.present());
    EXPECT_FALSE(c.dateOfBirth.value().has_value());
    ASSERT_TRUE(c.contractEndDate.present());
    // The chosen day is stored as its first moment in local time.
    EXPECT_EQ(c.contractEndDate.value(), QDate(2027, 1, 31).startOfDay());
}

TEST(HrPeoplePhoto, TypeAndSizeAreCheckedBeforeAnything)
{
    struct Case {
        const char* path;
        qint64 size;
        const char* refusal; // nullptr: passes
    };
    // The type is taken from the file name's ending, whatever its case, and the dot in the folder
    // a.b must not be taken for one. The size limit itself still passes and one byte more is
    // refused. The check works on the path and the size it is given, so none of these files has to
    // exist.
    const Case cases[] = {
        {"C:\\Users\\staff\\Me.JPG", 1000, nullptr},
        {"/tmp/a.b/photo.webp", 1000, nullptr},
        {"/tmp/photo.gif", 10, "ui_hr.errors.photo_format"},
        {"/tmp/photo", 10, "ui_hr.errors.photo_format"},
        {"/tmp/p.jpeg", ServiceBookApi::maxPhotoBytes, nullptr},
        {"/tmp/p.png", ServiceBookApi::maxPhotoBytes + 1, "ui_hr.errors.photo_size"},
    };
    for (const Case& c : cases) {
        // An empty text stands for a photo that passed. An exception of any other type is not
        // caught here and fails the test.
        QString refused;
        try {
            ServiceBookApi::checkPhoto(QString::fromLatin1(c.path), c.size);
        } catch (const ServiceBookException& e) {
            refused = e.message();
        }
        EXPECT_EQ(refused, c.refusal ? Localization::instance().t(QString::fromLatin1(c.refusal)) : QString()) << c.path;
    }
}

TEST(HrPeoplePhoto, APickedImageIsScaledToAJpegOfAtMost1280Wide)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath(u"wide.png"_s);
    // The picture is twice as wide as it is high, so at a width of 1280 the height must be 640.
    // Another height would mean that the picture was stretched.
    QImage big(3000, 1500, QImage::Format_RGB32);
    big.fill(Qt::darkGreen);
    ASSERT_TRUE(big.save(wide));
    const auto scaled = ServiceBookApi::scaledPhotoCopy(wide);
    ASSERT_TRUE(scaled);
    // The name alone proves little, so the reader below also checks that the content is really a
    // JPEG.
    EXPECT_TRUE(scaled->endsWith(u".jpg"_s));
    QImageReader reader(*scaled);
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1280, 640));
    // The copy lies in a folder made for it, and whoever asked for the copy has to remove that
    // folder.
    QDir(QFileInfo(*scaled).absolutePath()).removeRecursively();

    const QString narrow = dir.filePath(u"narrow.png"_s);
    // At 800 wide the picture is under the limit and keeps its size, but a copy is still handed
    // back.
    ASSERT_TRUE(big.scaled(800, 400).save(narrow));
    const auto kept = ServiceBookApi::scaledPhotoCopy(narrow);
    ASSERT_TRUE(kept);
    EXPECT_EQ(QImageReader(*kept).size(), QSize(800, 400)) << "never widened";
    QDir(QFileInfo(*kept).absolutePath()).removeRecursively();

    // The ending says JPEG and the content is plain text. What counts here is whether the picture
    // can be decoded, so there is no copy.
    const QString text = dir.filePath(u"notes.jpg"_s);
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    EXPECT_FALSE(ServiceBookApi::scaledPhotoCopy(text));
}

} } // namespace brovan::hr_people_test

namespace brovan::test {

// Adds to HrTest what the people screens need: a signed-in profile with chosen permissions, a way
// to wait for the controllers and direct reads of the employees table. The profile store, the
// access provider and the online providers are shared by the whole process, so they are reset
// around each test to keep one test's rights and server data out of the next.
class HrPeopleTest : public HrTest {
protected:
    void SetUp() override
    {
        HrTest::SetUp();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    }
    // The shared objects are let go first and the base class comes last, so they do not outlive
    // the database and the server that HrTest sets up.
    void TearDown() override
    {
        HrOnlineProviders::resetForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        HrTest::TearDown();
    }
    // The profile is built from a body shaped like the sign-in answer and then saved. Calling this
    // again in the same test replaces the permissions, as the termination and unlink tests do when
    // they go from the view right to the manage right.
    void grantOnly(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 7}}},
            {u"permissions"_s, QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    // Controllers deliver their data through the event loop, so this lets the loop run in steps of
    // 10 ms until the condition holds. After the last step the condition is tried once more. It
    // returns false on a timeout and does not fail the test itself, so a caller has to check the
    // result.
    template <class F>
    bool until(F done, int ms = 3000)
    {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done())
                return true;
            spinFor(10);
        }
        return done();
    }
    // Reads the row straight from the database, so a check on it does not depend on what a
    // controller has loaded so far.
    Employee employee(qint64 id)
    {
        return wait(database->run([id](DbConnection& c) { return c.selectOne(EmployeesTable(), u"WHERE id = ?"_s, {id}); }));
    }
    // Writes a file of exactly the given size filled with the letter x. It carries a picture's
    // name but cannot be decoded as one, so it tests the size and not the scaling.
    QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return path;
    }
};

TEST_F(HrPeopleTest, AnEmployeeAddedOfflineIsListedAtOnceAndPickedOnlyOnceTheServerKnowsIt)
{
    // The controllers are created before the employee exists, so the later checks show that they
    // follow a change and do not merely load it at the start.
    EmployeeListController list;
    EmployeePickerController picker;
    AddEmployeeController form;
    QSignalSpy saved(&form, &FormController::saved);
    // The values cover the ways an amount may be typed: Bengali digits with a comma, an empty
    // field, a decimal and a plain zero.
    const QVariantMap values{{u"fullName"_s, u"  Nasima Begum "_s}, {u"designation"_s, u"Cashier"_s},
        {u"basic"_s, u"১২,৫০০"_s}, {u"houseRent"_s, u""_s}, {u"medical"_s, u"500.50"_s}, {u"transport"_s, u"0"_s},
        {u"employmentType"_s, u"contract"_s}, {u"mobileBankingNo"_s, u"01700000000"_s}};
    ASSERT_TRUE(wait(form.saveAsync(values)));
    EXPECT_EQ(saved.count(), 1);
    // The save is finished at this point, but the list receives its new rows a little later, so
    // the test has to wait for them.
    ASSERT_TRUE(until([&] { return list.rows().size() == 1; }));
    const QVariantMap row = list.rows().first().toMap();
    EXPECT_EQ(row.value(u"fullName"_s).toString(), u"Nasima Begum"_s);
    const qint64 id = row.value(u"id"_s).toLongLong();
    const Employee stored = employee(id);
    EXPECT_DOUBLE_EQ(stored.basicSalary, 12500) << "Bengali digits and grouping read by the shared parser";
    EXPECT_DOUBLE_EQ(stored.medicalAllowance, 500.5);
    EXPECT_EQ(stored.employmentType, u"contract"_s);
    EXPECT_EQ(stored.mobileBankingNumber, u"01700000000"_s) << "kept without a method";
    // Until the first push the employee has no server id, though it already has an employee number
    // given here.
    EXPECT_FALSE(stored.remoteId);
    EXPECT_TRUE(stored.employeeNumber.startsWith(u"EMP-"_s));
    // Nothing signals that a row was not added, so the loop runs for a short while to let a wrong
    // one arrive before the picker is checked.
    spinFor(50);
    EXPECT_TRUE(picker.rows().isEmpty()) << "not offered before its first push";

    // The push brings the server id back into the row, and that alone makes the employee available
    // in the picker.
    pushAll();
    ASSERT_TRUE(until([&] { return picker.rows().size() == 1; }));
    EXPECT_EQ(picker.employee(id).value(u"name"_s).toString(), u"Nasima Begum"_s);
}

// The list, the selected employee and the chooser name each employee in the page's
// language, as the payroll's lines and payslips do, and follow a switch of language.
TEST_F(HrPeopleTest, TheListAndTheChooserNameEmployeesInThePagesLanguage)
{
    test::LanguageScope bn(u"bn"_s);
    EmployeeListController list;
    EmployeePickerController picker;
    AddEmployeeController form;
    ASSERT_TRUE(wait(form.saveAsync({{u"fullName"_s, u"Rina Akter"_s}, {u"fullNameBn"_s, u"রিনা আক্তার"_s},
        {u"basic"_s, u"10000"_s}})));
    ASSERT_TRUE(until([&] { return list.rows().size() == 1; }));
    const qint64 id = list.rows().first().toMap().value(u"id"_s).toLongLong();
    // The employee is chosen while the page is Bengali, so that the selected entry, too, has to
    // follow the switch below.
    list.select(id);
    pushAll();
    ASSERT_TRUE(until([&] { return picker.rows().size() == 1; }));
    // Collects the name from the four places that show it, read anew at each call: the list row,
    // the selected employee, the picker row and the picker's lookup by id.
    const auto names = [&] {
        return QStringList{list.rows().first().toMap().value(u"displayName"_s).toString(),
            list.selected().value(u"displayName"_s).toString(), picker.rows().first().toMap().value(u"name"_s).toString(),
            picker.employee(id).value(u"name"_s).toString()};
    };
    EXPECT_EQ(names(), QStringList(4, u"রিনা আক্তার"_s));
    EXPECT_EQ(list.rows().first().toMap().value(u"initial"_s).toString(), u"র"_s);
    {
        test::LanguageScope en(u"en"_s);
        // There is no waiting here: the four places must give the English name as soon as the
        // language has changed, without a new delivery from the database.
        EXPECT_EQ(names(), QStringList(4, u"Rina Akter"_s));
        EXPECT_EQ(list.rows().first().toMap().value(u"initial"_s).toString(), u"R"_s);
    }
    EXPECT_EQ(names(), QStringList(4, u"রিনা আক্তার"_s)) << "back on a Bengali page";
}

TEST_F(HrPeopleTest, TheAddFormRefusesANameOfBlanksAndAnAmountThatIsNoNumber)
{
    AddEmployeeController form;
    // The three fields fail for different reasons: a name that is empty once trimmed, a text that
    // is no number and a number below zero. The errors come back together, so the user sees all
    // three after one attempt.
    EXPECT_FALSE(wait(form.saveAsync({{u"fullName"_s, u"   "_s}, {u"basic"_s, u"abc"_s}, {u"medical"_s, u"-5"_s}})));
    const QVariantMap errors = form.fieldErrors();
    EXPECT_TRUE(errors.contains(u"fullName"_s));
    EXPECT_TRUE(errors.contains(u"basic"_s));
    EXPECT_TRUE(errors.contains(u"medical"_s)) << "a salary cannot be negative";
    EXPECT_FALSE(errors.contains(u"houseRent"_s)) << "empty is 0";
    // One bad field is enough to keep the whole employee from being written.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employees"_s), 0);
    // The running total is more lenient than the save: an empty or unreadable amount counts as 0
    // while the user is still typing. So 15000 + 0 + 0 + 1000 gives 16000.
    EXPECT_EQ(form.gross(u"15000"_s, u""_s, u"word"_s, u"1,000"_s), Fmt::money(16000));
}

TEST_F(HrPeopleTest, TheEditDialogSendsExactAmountsFilledMembersAndTheDepartmentsServerId)
{
    // Two departments are needed: one with a server id, which can be sent, and one that exists
    // only here. The dialog offers both of them.
    const qint64 dep = wait(database->run([](DbConnection& c) {
        DepartmentsCompanion d = DepartmentsCompanion::insert(u"Sales"_s);
        d.remoteId = std::optional<QString>(u"dep-9"_s);
        return c.insert(d);
    }));
    const qint64 localDep = wait(database->run([](DbConnection& c) { return c.insert(DepartmentsCompanion::insert(u"Local"_s)); }));
    const qint64 id = hire(u"Rahim Mia"_s);
    // The amounts have decimals on purpose. Rounding on the way into or out of the form would
    // change the salary of an employee whose form was merely opened and saved.
    run(u"UPDATE employees SET basic_salary = 1500.5, medical_allowance = 0.25, nid = '123' WHERE id = ?"_s, {id});

    run(u"UPDATE departments SET name_bn = 'বিক্রয়' WHERE id = ?"_s, {dep});
    EditEmployeeController dialog;
    ASSERT_TRUE(until([&] { return dialog.departments().size() == 2; }));
    // A department in the page's language, the name where it has no Bengali one.
    const auto labels = [&] {
        QStringList out;
        for (const QVariant& d : dialog.departments())
            out << d.toMap().value(u"label"_s).toString();
        out.sort();
        return out;
    };
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_EQ(labels(), (QStringList{u"Local"_s, u"বিক্রয়"_s}));
    }
    {
        test::LanguageScope en(u"en"_s);
        EXPECT_EQ(labels(), (QStringList{u"Local"_s, u"Sales"_s}));
    }
    // The form opens the amount exactly, in the page's digits; saving reads them back.
    const QString shown = Fmt::localiseDigits(u"1500.5"_s);
    // The employee reaches the dialog after it was created, so the form's values are asked for
    // until the stored amount is there.
    ASSERT_TRUE(until([&] { return dialog.prefill(id).value(u"basic"_s) == shown; }));
    QSignalSpy notices(&dialog, &FormController::notice);
    QVariantMap values = dialog.prefill(id);
    EXPECT_EQ(values.value(u"basic"_s).toString(), shown);
    // The edit goes straight to the server and needs the employee's server id. Without one it is
    // refused with an error notice, and the loop below confirms that no request went out.
    EXPECT_FALSE(wait(dialog.saveAsync(values))) << "not known to the server yet";
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    for (const auto& r : server.requests())
        EXPECT_NE(r.method, "PATCH") << r.path;

    pushAll();
    const QString remote = remoteOf(u"employees"_s, id);
    ASSERT_FALSE(remote.isEmpty());
    // The server id in the table is not enough: the dialog works from the employee it has loaded,
    // so the test waits until that one has the id as well.
    ASSERT_TRUE(until([&] { return !dialog.prefill(id).value(u"remoteId"_s).toString().isEmpty(); }));
    // The form's values are taken again, since those read before the push belong to an employee
    // without a server id.
    values = dialog.prefill(id);
    values[u"departmentId"_s] = dep;
    values[u"email"_s] = u"  "_s;
    // This builds the request without sending it, so what it contains can be checked on its own.
    // It returns nothing when a field cannot be read.
    const auto body = dialog.body(values);
    ASSERT_TRUE(body);
    EXPECT_DOUBLE_EQ(body->value(u"basicSalary"_s).toDouble(), 1500.5) << "an unchanged save sends what is stored";
    EXPECT_DOUBLE_EQ(body->value(u"medicalAllowance"_s).toDouble(), 0.25);
    // The form works with the department's local id, and the request must carry the server's id
    // for it.
    EXPECT_EQ(body->value(u"departmentId"_s).toString(), u"dep-9"_s);
    EXPECT_EQ(body->value(u"nid"_s).toString(), u"123"_s);
    EXPECT_FALSE(body->contains(u"email"_s)) << "members only when filled";
    EXPECT_FALSE(body->contains(u"mobileBankingMethod"_s));
    values[u"departmentId"_s] = localDep;
    // Sending the local id would mean nothing to the server, so the member is missing rather than
    // wrong or null.
    EXPECT_FALSE(dialog.body(values)->contains(u"departmentId"_s)) << "a department the server does not know is left out";

    values[u"departmentId"_s] = dep;
    values[u"transport"_s] = u"12x"_s;
    EXPECT_FALSE(dialog.body(values));
    EXPECT_TRUE(dialog.fieldErrors().contains(u"transport"_s)) << "refused under its field, never sent as 0";

    // The Bengali digits are read as 300, and the corrected field lets the save through.
    values[u"transport"_s] = u"৩০০"_s;
    ASSERT_TRUE(wait(dialog.saveAsync(values)));
    const auto patches = server.requestsTo("PATCH", "/api/hr/employees/" + remote.toStdString());
    ASSERT_EQ(patches.size(), 1u);
    const QJsonObject sent = patches.front().json().object();
    EXPECT_DOUBLE_EQ(sent.value(u"transportAllowance"_s).toDouble(), 300);
    EXPECT_DOUBLE_EQ(sent.value(u"basicSalary"_s).toDouble(), 1500.5);
    // The local row changes when the server's record comes back through a sync, so it still holds
    // the old 0 at this point.
    EXPECT_EQ(employee(id).transportAllowance, 0) << "online edit: nothing written here";
}

TEST_F(HrPeopleTest, TheServiceBookSavesOnlyChangedColumnsAndCanClearThem)
{
    const qint64 id = hire(u"Rahim Mia"_s);
    run(u"UPDATE employees SET father_name = 'Karim', mother_name = 'Rokeya', blood_group = 'O+', photo_url = '/p/1' WHERE id = ?"_s, {id});
    pushAll();
    // The count is taken as a baseline, so the check does not depend on what the hire and the push
    // left in the queue.
    const qint64 queuedBefore = number(u"SELECT COUNT(*) FROM sync_queues"_s);
    ServiceBookController book;
    book.setEmployeeId(id);
    // Waits until the form shows the father's name, since values taken earlier would be empty and
    // a save would compare against nothing.
    ASSERT_TRUE(until([&] { return book.openForm().value(u"father"_s) == u"Karim"_s; }));
    QVariantMap values = book.openForm();
    EXPECT_EQ(values.value(u"father"_s).toString(), u"Karim"_s);
    ASSERT_TRUE(wait(book.saveFormAsync(values)));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM sync_queues"_s), queuedBefore) << "an unchanged form queues nothing";

    // The form is opened before the mother's name changes underneath it. The save compares the
    // values with those the form was opened with, not with the row as it is now. The old Rokeya
    // therefore counts as unchanged and does not overwrite Rokeya Begum.
    values = book.openForm();
    values[u"father"_s] = u""_s;
    values[u"bloodGroup"_s] = u""_s;
    values[u"presentAddress"_s] = u"Mirpur 10"_s;
    run(u"UPDATE employees SET mother_name = 'Rokeya Begum' WHERE id = ?"_s, {id}); // a pull meanwhile
    ASSERT_TRUE(wait(book.saveFormAsync(values)));
    const Employee e = employee(id);
    // A cleared field is stored as no value, not as empty text.
    EXPECT_FALSE(e.fatherName);
    EXPECT_FALSE(e.bloodGroup);
    EXPECT_EQ(e.presentAddress, u"Mirpur 10"_s);
    EXPECT_EQ(e.motherName, u"Rokeya Begum"_s) << "a column the user did not change keeps the newer value";
    // The photo and the full name are not edited on this form, and saving it must not empty them.
    EXPECT_EQ(e.photoUrl, u"/p/1"_s);
    EXPECT_EQ(e.fullName, u"Rahim Mia"_s);
    EXPECT_FALSE(e.isSynced);
    // The three changed columns travel as one queued change to the employee, not as three.
    EXPECT_EQ(unsent().size(), 1u);
}

TEST_F(HrPeopleTest, APhotoIsRefusedBeforeSendingOrUploadedAndItsAddressKept)
{
    QTemporaryDir dir;
    const qint64 id = hire(u"Rahim Mia"_s);
    ServiceBookController book;
    book.setEmployeeId(id);
    QSignalSpy notices(&book, &FormController::notice);
    ASSERT_TRUE(until([&] { return !book.openForm().isEmpty(); }));
    // The file has exactly the largest size allowed. The first attempt is refused for another
    // reason, the missing server id, and the same file goes through later.
    const QString ok = writeFile(dir, u"exact.jpg"_s, ServiceBookApi::maxPhotoBytes);
    EXPECT_FALSE(wait(book.uploadPhoto(ok))) << "no server id yet";
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"ui_hr.service_book.photo_after_sync"_s));

    pushAll();
    // The first wait sees the server id in the table. The short spin after it gives the controller
    // time to receive the same row, because the upload relies on the controller's own copy.
    ASSERT_TRUE(until([&] { return employee(id).remoteId.has_value(); }));
    spinFor(50);
    const QString tooBig = writeFile(dir, u"big.jpg"_s, ServiceBookApi::maxPhotoBytes + 1);
    EXPECT_FALSE(wait(book.uploadPhoto(tooBig)));
    EXPECT_EQ(notices.last().at(0).toString(), Localization::instance().t(u"ui_hr.errors.photo_size"_s));
    // The size is checked on this side, so the large file costs the user no upload.
    EXPECT_TRUE(server.requestsTo("POST", "/api/hr/employees/media").empty()) << "refused without a request";

    EXPECT_TRUE(wait(book.uploadPhoto(ok))) << "exactly 5 MiB passes";
    EXPECT_EQ(server.requestsTo("POST", "/api/hr/employees/media").size(), 1u);
    // The address returned by the server is stored in the employee's row, relative to the API, so
    // the client can fetch it as it stands.
    const auto url = employee(id).photoUrl;
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(u"/hr/employees/media/"_s));
    // The photo is fetched back through the stored address. It has the full original size: the
    // file cannot be decoded as a picture, so there was no scaled copy and the file itself was
    // sent.
    const ApiResponse fetched = wait(ApiClient::instance().send(ApiRequest{.path = *url, .decodeJson = false}));
    EXPECT_EQ(fetched.raw.size(), ServiceBookApi::maxPhotoBytes);

    const QString wide = dir.filePath(u"wide.png"_s);
    QImage big(2600, 1300, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(wide));
    EXPECT_TRUE(wait(book.uploadPhoto(wide)));
    const auto posts = server.requestsTo("POST", "/api/hr/employees/media");
    // This is the second upload, and the last request is the one to look at. The part is called
    // wide.jpg although the user chose wide.png, since its content was turned into a JPEG.
    ASSERT_EQ(posts.size(), 2u);
    const auto part = posts.back().parts.find("file");
    ASSERT_NE(part, posts.back().parts.end());
    EXPECT_EQ(part->second.filename, "wide.jpg");
    QImage sent = QImage::fromData(QByteArray::fromStdString(part->second.content), "JPEG");
    EXPECT_EQ(sent.width(), 1280) << "scaled before the upload checks";
}

// A photo whose upload is answered after the user signed out or moved to another company
// is not set on the employee of the same local id in the file open by then, nor queued.
TEST_F(HrPeopleTest, APhotoAnsweredAfterTheCompanyEndedIsSetOnNobody)
{
    QTemporaryDir dir;
    const qint64 id = hire(u"Rahim Mia"_s);
    pushAll();
    ASSERT_TRUE(until([&] { return employee(id).remoteId.has_value(); }));
    // The row has its server id by now; the spin lets the remaining deliveries finish before the
    // controller is opened on it.
    spinFor(50);
    ServiceBookController book;
    book.setEmployeeId(id);
    ASSERT_TRUE(until([&] { return !book.openForm().isEmpty(); }));
    // The session and the scope end after the server has received the photo and before it answers.
    // The answer itself is a good one with an address, so the refusal can only come from the
    // company having been left.
    server.on("POST", "/api/hr/employees/media", [](const test::RecordedRequest&) {
        ScopeTicket::endSession();
        ScopeTicket::endScope();
        return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"photoUrl"_s, u"/p/late"_s}}}});
    });
    EXPECT_FALSE(wait(book.uploadPhoto(writeFile(dir, u"p.jpg"_s, 100))));
    // Neither the row nor the queue may change. A queued address would be sent with the next push,
    // and by then it could belong to another company's employee.
    EXPECT_FALSE(employee(id).photoUrl.has_value());
    EXPECT_TRUE(unsent().empty());
    // The busy mark has to be cleared on this road too, or the photo card would go on showing an
    // upload that is over.
    EXPECT_FALSE(book.uploading());
}

TEST_F(HrPeopleTest, APhotoAnswerWithoutAUsableAddressIsRefused)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, u"p.png"_s, 100);
    // The four answers come with status 200 but hold no address: empty text, a null, no member at
    // all and data that is not an object. The refusal thus depends on the body and not on the
    // status.
    const QJsonValue answers[] = {QJsonObject{{u"data"_s, QJsonObject{{u"photoUrl"_s, u""_s}}}},
        QJsonObject{{u"data"_s, QJsonObject{{u"photoUrl"_s, QJsonValue()}}}}, QJsonObject{{u"data"_s, QJsonObject{}}},
        QJsonObject{{u"data"_s, u"text"_s}}};
    for (const QJsonValue& a : answers) {
        standIn.inject(SyncStandIn::Fault{"POST", "/hr/employees/media", 200, a});
        QString refused;
        try {
            wait(ServiceBookApi{}.uploadEmployeePhoto(path));
        } catch (const ServiceBookException& e) {
            refused = e.message();
        }
        EXPECT_EQ(refused, Localization::instance().t(u"ui_hr.errors.photo_no_url"_s)) << QJsonDocument(a.toObject()).toJson().constData();
    }
    // An address is also accepted outside the data wrapper, and a number there is read as text.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/employees/media", 200, QJsonObject{{u"photoUrl"_s, 42}}});
    EXPECT_EQ(wait(ServiceBookApi{}.uploadEmployeePhoto(path)), u"42"_s);
}

TEST_F(HrPeopleTest, TerminationNeedsTheManageRightAndPostsTheChosenDay)
{
    const qint64 id = hire(u"Rahim Mia"_s);
    pushAll();
    const QString remote = remoteOf(u"employees"_s, id);
    ASSERT_FALSE(remote.isEmpty());
    LeavingController leaving;
    // The controller works with the server's id, because ending the employment is done on the
    // server.
    leaving.setRemoteId(remote);
    grantOnly({u"hr.employee.view"_s});
    // With the view right alone the call fails before anything is sent, as the empty request list
    // confirms.
    EXPECT_FALSE(wait(leaving.terminateAsync(QDate(2026, 3, 31))));
    const std::string path = "/api/hr/employees/" + remote.toStdString() + "/terminate";
    EXPECT_TRUE(server.requestsTo("POST", path).empty());

    grantOnly({u"hr.employee.manage"_s});
    standIn.inject(SyncStandIn::Fault{"POST", path.substr(4), 422, QJsonObject{{u"message"_s, u"already left"_s}}});
    QSignalSpy notices(&leaving, &FormController::notice);
    EXPECT_FALSE(wait(leaving.terminateAsync(QDate(2026, 3, 31))));
    ASSERT_EQ(notices.count(), 1);
    // The server's own message is shown to the user, not a general one.
    EXPECT_EQ(notices.at(0).at(0).toString(), u"already left"_s);
    EXPECT_TRUE(wait(leaving.terminateAsync(QDate(2026, 3, 31))));
    // The chosen day is sent as a plain date without a time, so no zone can move it to the day
    // before or after.
    EXPECT_EQ(server.requestsTo("POST", path).back().json().object().value(u"terminateDate"_s).toString(), u"2026-03-31"_s);

    standIn.putRow("hr_settlement", remote.toStdString(), QJsonObject{{u"gratuity"_s, 1000}, {u"noticePay"_s, 500}, {u"total"_s, 1500}});
    leaving.openSettlement();
    ASSERT_TRUE(until([&] { return leaving.settlement().value(u"state"_s) == u"ready"_s; }));
    // The gratuity and the notice pay each make a line. The total is not a third line; it is shown
    // as the net amount.
    EXPECT_EQ(leaving.settlement().value(u"lines"_s).toList().size(), 2);
    EXPECT_EQ(leaving.settlement().value(u"net"_s).toString(), Fmt::money(1500));
}

// A final settlement open on an English page turns Bengali with the page, its lines'
// names and its figures' digits, and back; the settlement is not read again for it.
TEST_F(HrPeopleTest, AnOpenSettlementFollowsASwitchOfLanguage)
{
    // No employee is created for this test: the settlement is found by the server id alone.
    standIn.putRow("hr_settlement", "emp-9", QJsonObject{{u"gratuity"_s, 1000}, {u"noticePay"_s, 500}, {u"total"_s, 1500}});
    test::LanguageScope en(u"en"_s);
    LeavingController leaving;
    leaving.setRemoteId(u"emp-9"_s);
    leaving.openSettlement();
    ASSERT_TRUE(until([&] { return leaving.settlement().value(u"state"_s) == u"ready"_s; }));
    // The expected texts are looked up at the moment of the call, so the same checks serve both
    // languages. The trace puts the language into a failure message, which would otherwise not
    // tell which of the three calls went wrong.
    const auto expectShown = [&](const char* lang) {
        SCOPED_TRACE(lang);
        const QVariantMap s = leaving.settlement();
        const QVariantList lines = s.value(u"lines"_s).toList();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].toMap().value(u"label"_s).toString(), Localization::instance().t(u"ui_hr.labels.gratuity"_s));
        EXPECT_EQ(lines[1].toMap().value(u"label"_s).toString(), Localization::instance().t(u"ui_hr.labels.notice_pay"_s));
        EXPECT_EQ(lines[0].toMap().value(u"amount"_s).toString(), Fmt::money(1000));
        EXPECT_EQ(s.value(u"net"_s).toString(), Fmt::money(1500));
    };
    expectShown("en");
    const QString englishGratuity = Localization::instance().t(u"ui_hr.labels.gratuity"_s);
    // The spy starts after the settlement has loaded, so what it counts comes from the switch of
    // language.
    QSignalSpy told(&leaving, &LeavingController::settlementChanged);
    {
        test::LanguageScope bn(u"bn"_s);
        // If both languages had the same word for gratuity, the checks on the Bengali page would
        // pass without any change on the screen. This makes sure that they differ.
        ASSERT_NE(Localization::instance().t(u"ui_hr.labels.gratuity"_s), englishGratuity);
        EXPECT_GE(told.count(), 1) << "the card is told to show the settlement again";
        expectShown("bn");
    }
    expectShown("en");
    // Exactly one request over the three showings: the figures are kept, and just their labels and
    // digits are made again.
    EXPECT_EQ(server.count("GET", "/api/hr/employees/emp-9/final-settlement"), 1);
}

TEST_F(HrPeopleTest, EachFormsEditChangesTheServersEmployeeInThatFieldAlone)
{
    // The record has its fields filled with values that can be told apart. An edit that resets or
    // drops a field it did not touch therefore shows up as a difference.
    const QJsonObject full{{u"employeeNumber"_s, u"E-1"_s}, {u"fullName"_s, u"Rahim"_s}, {u"fullNameBn"_s, u"রহিম"_s},
        {u"nid"_s, u"1990"_s}, {u"mobile"_s, u"017"_s}, {u"email"_s, u"r@x.bd"_s}, {u"departmentId"_s, u"dep-1"_s},
        {u"designation"_s, u"Cashier"_s}, {u"joinDate"_s, u"2025-01-01"_s}, {u"employmentType"_s, u"permanent"_s},
        {u"payType"_s, u"monthly"_s}, {u"payRate"_s, 15000}, {u"basicSalary"_s, 15000.5}, {u"houseRentAllowance"_s, 6000},
        {u"medicalAllowance"_s, 1500}, {u"transportAllowance"_s, 1000.25}, {u"bankAccountNumber"_s, u"0112"_s},
        {u"mobileBankingNumber"_s, u"018"_s}, {u"mobileBankingMethod"_s, u"bkash"_s}, {u"taxId"_s, u"T-9"_s},
        {u"photoUrl"_s, u"/p.jpg"_s}, {u"bloodGroup"_s, u"B+"_s}, {u"emergencyContactName"_s, u"Karim"_s},
        {u"emergencyContactPhone"_s, u"019"_s}, {u"presentAddress"_s, u"Mirpur"_s}, {u"permanentAddress"_s, u"Bogura"_s},
        {u"dateOfBirth"_s, u"1990-05-06"_s}, {u"gender"_s, u"male"_s}, {u"fatherName"_s, u"Abdul"_s},
        {u"motherName"_s, u"Amina"_s}, {u"probationEndDate"_s, u"2025-04-01"_s}, {u"contractEndDate"_s, u"2027-01-01"_s},
        {u"status"_s, u"active"_s}};
    standIn.seedWrite("/hr/departments", "dep-1", QJsonObject{{u"name"_s, u"Sales"_s}, {u"isActive"_s, true}});
    standIn.seedWrite("/hr/employees", "emp-1", full);
    pullAll();
    const qint64 id = number(u"SELECT id FROM employees WHERE remote_id = 'emp-1'"_s);
    ASSERT_GT(id, 0);
    // The expected record starts as a copy of what was seeded and takes on each edit in turn.
    // Comparing whole records names the fields that differ, so an empty list means that the edit
    // changed nothing else.
    QJsonObject expected = full;
    expected.insert(u"id"_s, u"emp-1"_s);

    // The service book: the father's name alone.
    ServiceBookController book;
    book.setEmployeeId(id);
    ASSERT_TRUE(until([&] { return !book.openForm().isEmpty(); }));
    QVariantMap form = book.openForm();
    form[u"father"_s] = u"Abdul Karim"_s;
    ASSERT_TRUE(wait(book.saveFormAsync(form)));
    // The service book writes to the local row and queues the change, so it needs a push to reach
    // the server.
    pushAll();
    expected.insert(u"fatherName"_s, u"Abdul Karim"_s);
    EXPECT_EQ(test::differingKeys(expected, standIn.record("emp-1")->body), QStringList{});

    // The edit dialog opened and saved with the designation alone changed.
    EditEmployeeController dialog;
    ASSERT_TRUE(until([&] { return dialog.departments().size() == 1; }));
    QVariantMap values = dialog.prefill(id);
    EXPECT_EQ(values.value(u"departmentId"_s).toLongLong(), number(u"SELECT id FROM departments WHERE remote_id = 'dep-1'"_s))
        << "a pulled employee opens on its department";
    values[u"designation"_s] = u"Head cashier"_s;
    values[u"employeeId"_s] = id;
    // The dialog sends its edit to the server directly, so no push is needed before the
    // comparison. It also sends more fields than the one that changed, which is why they must come
    // out exactly as they went in.
    ASSERT_TRUE(wait(dialog.saveAsync(values)));
    expected.insert(u"designation"_s, u"Head cashier"_s);
    EXPECT_EQ(test::differingKeys(expected, standIn.record("emp-1")->body), QStringList{});
}

// The edit dialog holds the employee's local id from the file it was opened in: saved
// after that file was put away (a switch, a reset), the id names another company's
// employee there, and nothing is sent to the server; the refusal is said. Nor is an
// employee the dialog did not open on edited.
TEST_F(HrPeopleTest, AnEditSavedAfterTheFileChangedEditsNobody)
{
    const qint64 kept = hire(u"Rahim"_s);
    const qint64 other = hire(u"Karim"_s);
    pushAll();
    EditEmployeeController dialog;
    ASSERT_TRUE(until([&] { return !dialog.prefill(kept).value(u"remoteId"_s).toString().isEmpty()
                               && !dialog.prefill(other).value(u"remoteId"_s).toString().isEmpty(); }));
    // The values of both employees are read while the right file is open and kept by id, each set
    // carrying the id it was read for. The save can then be tried later with values that no longer
    // fit.
    QHash<qint64, QVariantMap> opened;
    for (const qint64 id : {kept, other}) {
        opened[id] = dialog.prefill(id);
        opened[id][u"designation"_s] = u"Head cashier"_s;
        opened[id][u"employeeId"_s] = id;
    }
    QSignalSpy notices(&dialog, &FormController::notice);
    // The shared helper is given three things: how to open an employee, how to save the values
    // read for one, and how many edits the server has received for one. The count goes by the
    // employee's own path, so an edit sent to the wrong person is noticed.
    test::expectOnlyThePickedRowActedOn([&](qint64 id) { dialog.prefill(id); },
        [&](qint64 id) { dialog.save(opened.value(id)); },
        [&](qint64 id) {
            return server.count("PATCH", "/api/hr/employees/" + remoteOf(u"employees"_s, id).toStdString());
        },
        kept, other);
    // The first notice is the one for the file that was changed. It must be an error the user can
    // read, because a save that silently does nothing would look like success.
    ASSERT_GE(notices.size(), 2);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"ui_hr.desktop.edit_of_another_file"_s));
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
}

TEST_F(HrPeopleTest, TheProfileAsksTheServerOnlyOnceItKnowsTheEmployeeAndUnlinksOnlyWithTheManageRight)
{
    const qint64 id = hire(u"Rahim Mia"_s);
    EmployeeProfileController profile;
    profile.setEmployeeId(id);
    ASSERT_TRUE(until([&] { return profile.employee().value(u"fullName"_s) == u"Rahim Mia"_s; }));
    // A request that should not be made gives no signal, so the loop runs briefly before the list
    // of requests is searched. The path is matched with its closing slash, which stands for one
    // employee's address.
    spinFor(50);
    EXPECT_FALSE(profile.employee().value(u"synced"_s).toBool());
    for (const auto& r : server.requests())
        EXPECT_EQ(r.path.find("/api/hr/employees/"), std::string::npos) << r.path << ": no server card for an unsynced employee";

    pushAll();
    const QString remote = remoteOf(u"employees"_s, id);
    ASSERT_FALSE(remote.isEmpty());
    // The login is linked but not active, so the two flags have to be read separately.
    standIn.putRow("hr_linked_user", remote.toStdString(),
        QJsonObject{{u"id"_s, u"u-9"_s}, {u"email"_s, u"rahim@shop.bd"_s}, {u"fullName"_s, u"Rahim Mia"_s}, {u"isActive"_s, false}});
    // Opened anew, as the list does for the row that now has its server id.
    profile.setEmployeeId(0);
    // Dropping the online providers throws away what they hold from before the push, so the linked
    // login is read from the server.
    HrOnlineProviders::resetForTests();
    profile.setEmployeeId(id);
    ASSERT_TRUE(until([&] { return profile.linkedUser().value(u"state"_s) == u"ready"_s; }));
    EXPECT_TRUE(profile.linkedUser().value(u"linked"_s).toBool());
    EXPECT_FALSE(profile.linkedUser().value(u"active"_s).toBool());

    const std::string path = "/api/hr/employees/" + remote.toStdString() + "/link-user";
    grantOnly({u"hr.employee.view"_s});
    EXPECT_FALSE(wait(profile.unlinkAsync()));
    EXPECT_TRUE(server.requestsTo("POST", path).empty());

    grantOnly({u"hr.employee.manage"_s});
    EXPECT_TRUE(wait(profile.unlinkAsync()));
    ASSERT_EQ(server.requestsTo("POST", path).size(), 1u);
    // Unlinking is a link request with a null user. The check passes only if the member is really
    // sent as null, because a missing one would be undefined in Qt's JSON.
    EXPECT_TRUE(server.requestsTo("POST", path).back().json().object().value(u"userId"_s).isNull());
    // The card is waited for until it is ready and shows no login. The ready state matters, since
    // a card that is still loading has no login to show either.
    EXPECT_TRUE(until([&] {
        return profile.linkedUser().value(u"state"_s) == u"ready"_s && !profile.linkedUser().value(u"linked"_s).toBool();
    })) << "the card reads the login again after the unlink";
}

// The profile's attendance card counts in the page's digits: "অর্ধদিবস ১" on a Bengali page.
TEST_F(HrPeopleTest, TheProfilesAttendanceCountsAreInThePagesDigits)
{
    const qint64 id = hire(u"Rahim Mia"_s);
    pushAll();
    const QString remote = remoteOf(u"employees"_s, id);
    ASSERT_FALSE(remote.isEmpty());
    // The attendance is dated today by the platform clock and the business zone, the same day the
    // profile sees as the current one. A fixed date would leave the card empty once that day had
    // passed.
    standIn.seedRecord("/hr/attendance", "att-1",
        QJsonObject{{u"employeeId"_s, remote}, {u"date"_s, BusinessDay::dayOf(Platform::clock().now()).toString(Qt::ISODate)}, {u"status"_s, u"half_day"_s}});
    EmployeeProfileController profile;
    profile.setEmployeeId(id);
    // The item is found by the start of its label, which is the status name in the page's language
    // followed by the count. An empty text means that the attendance has not arrived yet.
    const auto halfDay = [&] {
        for (const QVariant& v : profile.attendance().value(u"items"_s).toList())
            if (v.toMap().value(u"label"_s).toString().startsWith(attendanceStatusLabel(u"half_day"_s)))
                return v.toMap().value(u"label"_s).toString();
        return QString();
    };
    ASSERT_TRUE(until([&] { return !halfDay().isEmpty(); }));
    // The label is read directly after each switch, without waiting: the count is put into the
    // page's digits when the card is asked for it.
    for (const auto& [lang, count] : {std::pair{u"bn"_s, u"১"_s}, std::pair{u"en"_s, u"1"_s}}) {
        test::LanguageScope page(lang);
        EXPECT_EQ(halfDay(), attendanceStatusLabel(u"half_day"_s) + u' ' + count) << lang.toStdString();
    }
}

// An open profile tells its screen when the language changes: each card is read again, so
// its statuses, dates and figures are in the page's language, not the one it opened in.
TEST_F(HrPeopleTest, AnOpenProfileIsReadAgainOnASwitchOfLanguage)
{
    const qint64 id = hire(u"Rahim Mia"_s);
    test::LanguageScope english(u"en"_s);
    EmployeeProfileController profile;
    profile.setEmployeeId(id);
    ASSERT_TRUE(until([&] { return profile.employee().value(u"fullName"_s) == u"Rahim Mia"_s; }));
    // Lets the signals of the opening pass before the spies are attached, so that they count what
    // the language switch causes.
    spinFor(50);
    QSignalSpy employee(&profile, &EmployeeProfileController::employeeChanged);
    QSignalSpy serverCards(&profile, &EmployeeProfileController::serverChanged);
    QSignalSpy local(&profile, &EmployeeProfileController::localChanged);
    {
        test::LanguageScope bengali(u"bn"_s);
        // The employee, the server cards and the local cards have a signal each, and all three
        // must be sent. The employee is not known to the server here, and the server cards are
        // told to redraw all the same.
        for (QSignalSpy* told : {&employee, &serverCards, &local})
            EXPECT_GE(told->size(), 1);
    }
    // The scope has ended by now and the page is English again, which has to send each signal a
    // second time.
    for (QSignalSpy* told : {&employee, &serverCards, &local})
        EXPECT_GE(told->size(), 2) << "and again on the way back";
}

TEST_F(HrPeopleTest, TheHubCountsActiveStaffAndPendingLeaveAsTheyChange)
{
    test::LanguageScope english(u"en"_s);
    // The hub is created before anyone is hired, so the count of 2 shows that it follows the
    // table.
    HrHubController hub;
    const qint64 id = hire(u"Rahim Mia"_s);
    hire(u"Karim"_s);
    ASSERT_TRUE(until([&] { return hub.activeStaff() == u"2"_s; }));
    EXPECT_EQ(hub.pendingLeave(), u"0"_s);
    // The row stays in the table, but a terminated employee no longer counts as active staff, so
    // the figure falls to 1.
    run(u"UPDATE employees SET status = 'terminated' WHERE id = ?"_s, {id});
    EXPECT_TRUE(until([&] { return hub.activeStaff() == u"1"_s; }));
    // In the page's digits, drawn again on a switch.
    QSignalSpy changed(&hub, &HrHubController::changed);
    test::LanguageScope bengali(u"bn"_s);
    EXPECT_FALSE(changed.isEmpty());
    // The counts are given as text in the page's digits, so the 1 and the 0 from before now appear
    // as Bengali figures without a change in the data.
    EXPECT_EQ(hub.activeStaff() + u'|' + hub.pendingLeave(), u"১|০"_s);
}

} // namespace brovan::test
