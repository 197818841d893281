// The store's screens in a real window, for the figures only the views write: on a
// Bengali page a form's number boxes show the page's digits when the form is filled
// from a record and while they are typed into, and the reviews' average rating is
// written in them too; an English page keeps Latin digits. What the boxes hand the
// controllers is read by the shared number reader, so a Bengali figure saves the same.
// A filled form still names each of its fields.
#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "features/sales/process_database_env.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"
#include "support/spin_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace ecommerce_views_test {

using namespace test;

class StoreViews : public ProcessDatabaseTest {
protected:
    void SetUp() override
    {
        ProcessDatabaseTest::SetUp();
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.permissions = {u"ecommerce.store.manage"_s, u"ecommerce.product.publish"_s, u"inventory.product.edit"_s,
            u"inventory.stock.adjust"_s};
        wait(SessionProfileStore::save(p));
    }
    void TearDown() override
    {
        root.reset();
        window.reset();
        engine.reset();
        SessionProfileStore::resetForTests();
        ProcessDatabaseTest::TearDown();
    }
    // Each store list's screen shown while every read of it fails (its tables are away),
    // checked by `check`; the tables come back after each.
    void whileEveryReadFails(const std::function<void(const QString& screen)>& check)
    {
        const std::pair<QString, QStringList> lists[] = {{u"ReviewsScreen"_s, {u"product_reviews"_s}},
            {u"BrandsScreen"_s, {u"store_brands"_s, u"products"_s}}, {u"OnlineProductsScreen"_s, {u"products"_s}},
            {u"CouponsScreen"_s, {u"ecommerce_coupons"_s}}};
        for (const auto& [screen, tables] : lists) {
            for (const QString& t : tables)
                wait(database->execute(u"ALTER TABLE "_s + t + u" RENAME TO "_s + t + u"_away"_s));
            show(screen);
            check(screen);
            for (const QString& t : tables)
                wait(database->execute(u"ALTER TABLE "_s + t + u"_away RENAME TO "_s + t));
        }
    }
    // The last shown item of the kind (its type's name begins with it), or none.
    QQuickItem* itemOfKind(const QString& kind)
    {
        QQuickItem* found = nullptr;
        for (QQuickItem* item : items())
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(kind))
                found = item;
        return found;
    }
    void show(const QString& type)
    {
        root.reset();
        window.reset();
        engine = makeEngine();
        QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [this](const QList<QQmlError>& list) {
            for (const auto& e : list)
                problems << e.toString();
        });
        window = std::make_unique<QQuickWindow>();
        QQmlComponent component(engine.get(), moduleQmlFile(type), QQmlComponent::PreferSynchronous);
        root.reset(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(root.get());
        item->setParentItem(window->contentItem());
        item->setSize({1200, 800});
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        spinFor(100);
    }
    // Every item in the window's visual tree (a sheet's content hangs in its overlay).
    std::vector<QQuickItem*> items() const
    {
        std::vector<QQuickItem*> out;
        std::vector<QQuickItem*> todo{window->contentItem()};
        while (!todo.empty()) {
            QQuickItem* item = todo.back();
            todo.pop_back();
            out.push_back(item);
            for (QQuickItem* child : item->childItems())
                todo.push_back(child);
        }
        return out;
    }
    // The visible texts and field texts of the window.
    QStringList shownTexts() const
    {
        QStringList out;
        for (QQuickItem* item : items())
            if ((item->inherits("QQuickText") || item->inherits("QQuickTextInput")) && item->isVisible())
                out << item->property("text").toString();
        return out;
    }
    QQuickItem* namedItem(const QString& name) const
    {
        for (QQuickItem* item : items())
            if (item->objectName() == name)
                return item;
        return nullptr;
    }
    void openSheet(const QString& sheet, const QVariantMap& record)
    {
        QObject* s = root->findChild<QObject*>(sheet);
        ASSERT_NE(s, nullptr) << sheet.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(s, "openFor", Q_ARG(QVariant, QVariant(record))));
        spinFor(100);
    }

    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> root;
    QStringList problems;
};

TEST_F(StoreViews, FiguresShowThePagesDigitsFilledTypedAndAveraged)
{
    sql(u"INSERT INTO product_reviews (remote_id, customer_name, rating, status) VALUES "
        u"('rev-1', 'Farhan', 5, 'approved'), ('rev-2', 'Mitu', 4, 'approved')"_s);
    struct Case {
        const char* lang;
        const char* coupon;  // the coupon's value as the form is filled
        const char* price;   // a variant's sale price as its editor is filled
        const char* charge;  // a delivery charge as typed
        const char* rating;  // the approved reviews' average
    };
    for (const Case& c : {Case{"bn", "৫০", "৩৫০", "১২০", "৪.৫"}, Case{"en", "50", "350", "120", "4.5"}}) {
        SCOPED_TRACE(c.lang);
        LanguageScope language(QString::fromLatin1(c.lang));

        show(u"CouponsScreen"_s);
        openSheet(u"couponForm"_s, {{u"code"_s, u"EID50"_s}, {u"type"_s, u"fixed"_s}, {u"valueText"_s, u"50"_s}});
        ASSERT_NE(namedItem(u"couponValue"_s), nullptr);
        EXPECT_EQ(namedItem(u"couponValue"_s)->property("text").toString(), QString::fromUtf8(c.coupon));

        show(u"StoreVariantsScreen"_s);
        openSheet(u"variantEditor"_s, {{u"sku"_s, u"TEA-1"_s}, {u"salePrice"_s, u"350"_s}});
        EXPECT_TRUE(shownTexts().contains(QString::fromUtf8(c.price))) << shownTexts().join(u" | "_s).toStdString();

        show(u"StoreSettingsScreen"_s);
        QQuickItem* charge = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (charge = namedItem(u"areaCharge"_s)) != nullptr; }));
        charge->forceActiveFocus();
        typeText(window.get(), u"120"_s);
        spinFor(20);
        EXPECT_EQ(charge->property("text").toString(), QString::fromUtf8(c.charge));

        show(u"ReviewsScreen"_s);
        ASSERT_TRUE(spinUntil([&] { return shownTexts().contains(QString::fromUtf8(c.rating)); }))
            << shownTexts().join(u" | "_s).toStdString();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The reviews' average is written with one decimal, a half going up: 23 stars from 20
// reviews are 1.15 (1.1499999999999999 as a double), which reads 1.2, not 1.1.
TEST_F(StoreViews, TheReviewsAverageRoundsItsHalfUp)
{
    QStringList rows;
    for (int i = 0; i < 20; ++i)
        rows << u"('rev-%1', 'Farhan', %2, 'approved')"_s.arg(i).arg(i < 3 ? 2 : 1);
    sql(u"INSERT INTO product_reviews (remote_id, customer_name, rating, status) VALUES "_s + rows.join(u", "_s));
    LanguageScope language(u"en"_s);
    show(u"ReviewsScreen"_s);
    ASSERT_TRUE(spinUntil([&] { return shownTexts().contains(u"1.2"_s); })) << shownTexts().join(u" | "_s).toStdString();
    EXPECT_FALSE(shownTexts().contains(u"1.1"_s));
}

// A filled coupon or variant form still says what each figure is: every field has a
// visible name just above it in the page's language, since a field's hint goes as soon
// as the form fills it and four bare figures (15, 1000, 0, 50) cannot be told apart.
TEST_F(StoreViews, AFilledFormNamesEachOfItsFields)
{
    struct Field {
        const char* name;  // the field's objectName
        const char* en;
        const char* bn;
    };
    const struct {
        const char16_t* screen;
        const char16_t* sheet;
        QVariantMap record;
        std::vector<Field> fields;
    } forms[] = {
        {u"CouponsScreen", u"couponForm",
            {{u"code"_s, u"EID15"_s}, {u"type"_s, u"percent"_s}, {u"valueText"_s, u"15"_s}, {u"minOrderText"_s, u"1000"_s},
                {u"maxDiscountText"_s, u"0"_s}, {u"usageLimit"_s, 50}},
            {{"couponCode", "Coupon code", "কুপন কোড"}, {"couponValue", "Value", "মান"},
                {"couponMinOrder", "Minimum order", "সর্বনিম্ন অর্ডার"}, {"couponMaxDiscount", "Maximum discount", "সর্বোচ্চ ছাড়"},
                {"couponUsageLimit", "Usage limit", "ব্যবহারের সীমা"}}},
        {u"StoreVariantsScreen", u"variantEditor",
            {{u"sku"_s, u"TEA-1"_s}, {u"barcode"_s, u"8901234567890"_s}, {u"salePrice"_s, u"350"_s}, {u"costPrice"_s, u"280"_s}},
            {{"variantSku", "SKU", "SKU"}, {"variantBarcode", "Barcode", "বারকোড"}, {"variantSalePrice", "Sale price", "বিক্রয়মূল্য"},
                {"variantCostPrice", "Cost price", "ক্রয়মূল্য"}}},
    };
    for (const char* lang : {"en", "bn"}) {
        LanguageScope language(QString::fromLatin1(lang));
        for (const auto& form : forms) {
            SCOPED_TRACE(QString::fromUtf16(form.screen).toStdString() + " " + lang);
            show(QString::fromUtf16(form.screen));
            openSheet(QString::fromUtf16(form.sheet), form.record);
            for (const Field& f : form.fields) {
                const QString label = QString::fromUtf8(lang == std::string_view("en") ? f.en : f.bn);
                QQuickItem* field = namedItem(QString::fromLatin1(f.name));
                ASSERT_NE(field, nullptr) << f.name;
                ASSERT_FALSE(field->property("text").toString().isEmpty()) << f.name << " is not filled";
                const QRectF box = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
                // Wide enough to read what it holds: no column of the form squeezed away.
                EXPECT_GE(box.width(), 100) << f.name;
                // The name: a visible text of its own just above the field, over its left edge.
                const bool named = std::ranges::any_of(items(), [&](QQuickItem* item) {
                    if (!item->inherits("QQuickText") || !item->isVisible() || item->property("text").toString() != label)
                        return false;
                    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    return at.bottom() <= box.top() + 1 && box.top() - at.bottom() < 24 && at.left() < box.left() + 24
                        && at.right() > box.left();
                });
                EXPECT_TRUE(named) << f.name << " has no name \"" << label.toStdString() << "\" above it; shown: "
                                   << shownTexts().join(u" | "_s).toStdString();
            }
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The variant editor's active switch is one an edit keeps: a new variant is made active
// whatever the form says (the store takes a new variant as offered), so the switch is
// not shown for one, where turning it off would be dropped unseen.
TEST_F(StoreViews, TheActiveSwitchIsOfferedOnlyForAVariantThatExists)
{
    show(u"StoreVariantsScreen"_s);
    openSheet(u"variantEditor"_s, {{u"sku"_s, u"TEA-NEW"_s}});
    QQuickItem* active = namedItem(u"variantActive"_s);
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(active->isVisible());

    openSheet(u"variantEditor"_s, {{u"id"_s, 7}, {u"sku"_s, u"TEA-1"_s}, {u"active"_s, false}});
    EXPECT_TRUE(active->isVisible());
    EXPECT_FALSE(active->property("checked").toBool());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// A brand list that could not be read offers Retry, and Retry reads it again: the list
// is back once the cause is gone, not a button that does nothing.
TEST_F(StoreViews, TheBrandsRetryReadsTheListAgain)
{
    wait(database->execute(u"ALTER TABLE store_brands RENAME TO store_brands_away"_s));
    show(u"BrandsScreen"_s);
    QObject* ctl = nullptr;
    QQuickItem* failure = nullptr;
    for (QQuickItem* item : items()) {
        const QString type = QString::fromLatin1(item->metaObject()->className());
        if (type.startsWith(u"ErrorRetry"_s))
            failure = item;
    }
    for (QObject* o : root->findChildren<QObject*>())
        if (QString::fromLatin1(o->metaObject()->className()).startsWith(u"brovan::BrandsController"_s))
            ctl = o;
    ASSERT_NE(ctl, nullptr);
    ASSERT_NE(failure, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !ctl->property("loadError").toString().isEmpty(); }, 5000));
    ASSERT_TRUE(spinUntil([&] { return failure->isVisible(); }, 2000));

    wait(database->execute(u"ALTER TABLE store_brands_away RENAME TO store_brands"_s));
    QQuickItem* retry = nullptr;
    std::vector<QQuickItem*> todo{failure};
    while (!todo.empty()) {
        QQuickItem* item = todo.back();
        todo.pop_back();
        if (item->inherits("QQuickAbstractButton") && item->isVisible())
            retry = item;
        for (QQuickItem* child : item->childItems())
            todo.push_back(child);
    }
    ASSERT_NE(retry, nullptr);
    QMetaObject::invokeMethod(retry, "clicked");
    EXPECT_TRUE(spinUntil([&] { return ctl->property("loadError").toString().isEmpty(); }, 5000))
        << ctl->property("loadError").toString().toStdString();
    EXPECT_FALSE(failure->isVisible());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The products and coupons lists that could not be read offer Retry, and Retry reads
// them again: the rows are back once the cause is gone, and the failure goes.
TEST_F(StoreViews, TheProductsAndCouponsRetryReadsTheListAgain)
{
    wait(database->execute(
        u"INSERT INTO products (name, remote_id, sale_price) VALUES ('Tea', 'srv-tea', 120)"_s));
    wait(database->execute(u"INSERT INTO ecommerce_coupons (code, type, value) VALUES ('EID10', 'percent', 10)"_s));
    const struct {
        QString screen, table, controller;
    } lists[] = {{u"OnlineProductsScreen"_s, u"products"_s, u"brovan::OnlineProductsController"_s},
        {u"CouponsScreen"_s, u"ecommerce_coupons"_s, u"brovan::CouponsController"_s}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.screen.toStdString());
        wait(database->execute(u"ALTER TABLE "_s + l.table + u" RENAME TO "_s + l.table + u"_away"_s));
        show(l.screen);
        QObject* ctl = nullptr;
        for (QObject* o : root->findChildren<QObject*>())
            if (QString::fromLatin1(o->metaObject()->className()).startsWith(l.controller))
                ctl = o;
        QQuickItem* failure = itemOfKind(u"ErrorRetry"_s);
        ASSERT_NE(ctl, nullptr);
        ASSERT_NE(failure, nullptr);
        ASSERT_TRUE(spinUntil([&] { return failure->isVisible(); }, 5000));
        EXPECT_FALSE(ctl->property("loading").toBool());
        EXPECT_FALSE(ctl->property("loadError").toString().isEmpty());

        wait(database->execute(u"ALTER TABLE "_s + l.table + u"_away RENAME TO "_s + l.table));
        QMetaObject::invokeMethod(failure, "retry");
        EXPECT_TRUE(spinUntil([&] { return ctl->property("count").toInt() == 1; }, 5000));
        EXPECT_TRUE(ctl->property("loadError").toString().isEmpty()) << ctl->property("loadError").toString().toStdString();
        EXPECT_FALSE(failure->isVisible());
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The variants screen's two lists say when they could not be read, with a Retry that
// reads them again: the products' pane is not "no products", the variants' pane not a
// blank page, and neither is left on its loading placeholder.
TEST_F(StoreViews, TheVariantsScreenShowsAFailedReadOfEitherList)
{
    wait(database->execute(u"INSERT INTO products (name, remote_id, sale_price) VALUES ('Tea', 'srv-tea', 120)"_s));
    wait(database->execute(u"INSERT INTO product_variants (product_remote_id, sku) VALUES ('srv-tea', 'TEA-1')"_s));
    const struct {
        QString table, failure, empty; // the table made to fail, the pane's failure and empty state
        const char* rows; // the controller's property with the pane's rows, or their count
    } panes[] = {{u"products"_s, u"variantProductsFailure"_s, u"variantProductsNone"_s, "products"},
        {u"product_variants"_s, u"variantsFailure"_s, u"variantsNone"_s, "count"}};
    for (const auto& p : panes) {
        SCOPED_TRACE(p.table.toStdString());
        wait(database->execute(u"ALTER TABLE "_s + p.table + u" RENAME TO "_s + p.table + u"_away"_s));
        show(u"StoreVariantsScreen"_s);
        QObject* ctl = nullptr;
        for (QObject* o : root->findChildren<QObject*>())
            if (QString::fromLatin1(o->metaObject()->className()).startsWith(u"brovan::StoreVariantsController"_s))
                ctl = o;
        ASSERT_NE(ctl, nullptr);
        ctl->setProperty("productRemoteId", u"srv-tea"_s);
        QQuickItem* failure = namedItem(p.failure);
        QQuickItem* empty = namedItem(p.empty);
        ASSERT_NE(failure, nullptr);
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(spinUntil([&] { return failure->isVisible(); }, 5000));
        EXPECT_FALSE(empty->isVisible());
        // Both reads have ended, the failed one too: no loading placeholder is left.
        EXPECT_TRUE(spinUntil(
            [&] { return !ctl->property("loading").toBool() && !ctl->property("productsLoading").toBool(); }, 5000));
        for (QQuickItem* item : items())
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"SkeletonList"_s))
                EXPECT_FALSE(item->isVisible());

        wait(database->execute(u"ALTER TABLE "_s + p.table + u"_away RENAME TO "_s + p.table));
        QMetaObject::invokeMethod(failure, "retry");
        const auto rows = [&] {
            const QVariant v = ctl->property(p.rows);
            return v.typeId() == QMetaType::QVariantList ? int(v.toList().size()) : v.toInt();
        };
        EXPECT_TRUE(spinUntil([&] { return rows() == 1; }, 5000));
        EXPECT_FALSE(failure->isVisible());
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// A list whose every read fails says so with its Retry, rather than an empty list that
// looks as if it were still loading: the screen hears of the error itself, not only when
// another of its reads happens to come in.
TEST_F(StoreViews, AListWhoseReadsAllFailShowsItsFailure)
{
    whileEveryReadFails([&](const QString& screen) {
        QQuickItem* failure = itemOfKind(u"ErrorRetry"_s);
        ASSERT_NE(failure, nullptr) << screen.toStdString();
        EXPECT_TRUE(spinUntil([&] { return failure->isVisible(); }, 5000)) << screen.toStdString();
    });
}

// Once a list's first read has failed it is no longer loading: its failure shows without
// the loading placeholder under it.
TEST_F(StoreViews, AFailedFirstReadShowsNoLoadingPlaceholder)
{
    whileEveryReadFails([&](const QString& screen) {
        QQuickItem* failure = itemOfKind(u"ErrorRetry"_s);
        QQuickItem* placeholder = itemOfKind(u"SkeletonList"_s);
        ASSERT_NE(failure, nullptr) << screen.toStdString();
        ASSERT_NE(placeholder, nullptr) << screen.toStdString();
        ASSERT_TRUE(spinUntil([&] { return failure->isVisible(); }, 5000)) << screen.toStdString();
        EXPECT_FALSE(placeholder->isVisible()) << screen.toStdString();
    });
}

// A form or question open for a row holds the row's local id. When the database changes
// under it (another company's file, a reset that empties it) the same id names another
// row there, or none: the form closes and lets its row go, so its confirm cannot reach
// that other row.
TEST_F(StoreViews, ADatabaseChangeClosesTheFormsOpenForARow)
{
    const struct {
        const char16_t* screen;
        const char16_t* form;
        const char* target; // the form's property holding the row
        QVariantList openWith;
    } forms[] = {
        {u"OnlineProductsScreen", u"publishDialog", "product", {QVariantMap{{u"id"_s, 1}, {u"name"_s, u"Tea"_s}}}},
        {u"BrandsScreen", u"brandEditor", "brand",
            {QVariantMap{{u"id"_s, 1}, {u"name"_s, u"Pran"_s}, {u"sortOrder"_s, 1}, {u"isOnline"_s, true},
                {u"isFeatured"_s, false}},
                QString()}},
        {u"StoreVariantsScreen", u"variantEditor", "variant", {QVariantMap{{u"id"_s, 1}, {u"sku"_s, u"TEA-1"_s}, {u"active"_s, true}}}},
        {u"StoreVariantsScreen", u"stockDialog", "variant", {QVariantMap{{u"id"_s, 1}, {u"sku"_s, u"TEA-1"_s}, {u"active"_s, true}}}},
        {u"CouponsScreen", u"couponForm", "coupon", {QVariantMap{{u"id"_s, 1}, {u"code"_s, u"EID50"_s}, {u"type"_s, u"fixed"_s}}}},
        {u"AffiliateSummaryScreen", u"decisionDialog", "request",
            {QVariantMap{{u"id"_s, 1}, {u"affiliate"_s, u"Mitu"_s}, {u"amount"_s, 500}}, u"paid"_s}},
    };
    for (const auto& f : forms) {
        const QString form = QString::fromUtf16(f.form);
        SCOPED_TRACE(form.toStdString());
        show(QString::fromUtf16(f.screen));
        QObject* dialog = root->findChild<QObject*>(form);
        ASSERT_NE(dialog, nullptr);
        const bool opened = f.openWith.size() == 1
            ? QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, f.openWith[0]))
            : QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, f.openWith[0]), Q_ARG(QVariant, f.openWith[1]));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
        ASSERT_EQ(dialog->property(f.target).toMap().value(u"id"_s).toInt(), 1);

        DbEpoch::advance();
        EXPECT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }));
        EXPECT_FALSE(dialog->property(f.target).toMap().contains(u"id"_s));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The affiliate terms are filled once, from the store there is when the screen opens, and
// saved onto the open file's store. When the database changes under them they are the
// other company's: they are filled again from the store of the file open now.
TEST_F(StoreViews, ADatabaseChangeFillsTheAffiliateTermsAgain)
{
    LanguageScope en(u"en"_s);
    sql(u"INSERT INTO ecommerce_stores (slug, name, affiliate_enabled, affiliate_rate, affiliate_min_withdrawal) "
        u"VALUES ('rahim-store', 'Rahim Store', 1, 5, 500)"_s);
    show(u"AffiliateSettingsScreen"_s);
    const auto field = [this](const QString& name) {
        QQuickItem* item = namedItem(name);
        return item ? item->property("text").toString() : QString();
    };
    ASSERT_TRUE(spinUntil([&] { return field(u"rateField"_s) == u"5"_s; })) << field(u"rateField"_s).toStdString();

    DbEpoch::advance();
    // The store of the file open now (here the same row under new terms).
    sql(u"UPDATE ecommerce_stores SET name = 'Karim Store', affiliate_rate = 7.5, affiliate_min_withdrawal = 300"_s);
    EXPECT_TRUE(spinUntil([&] { return field(u"rateField"_s) == u"7.5"_s; })) << field(u"rateField"_s).toStdString();
    EXPECT_EQ(field(u"minimumField"_s), u"300"_s);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace ecommerce_views_test
} // namespace brovan
