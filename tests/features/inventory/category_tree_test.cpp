/*
 * Checks how a flat list of categories is turned into breadcrumbs and search results. Each
 * category carries a path of ids, and an index by id built from the list resolves those ids to
 * names. The tests share one small list and its index, rebuilt for each test, and a test that
 * changes the list builds its own index.
 */
#include "features/inventory/data/category_tree.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

// An empty nameBn leaves the field unset, which is how the tests make a category without a Bengali
// name.
ProductCategory cat(const QString& id, const QString& name, const QString& nameBn, const QString& path)
{
    ProductCategory c;
    c.id = id;
    c.name = name;
    if (!nameBn.isEmpty())
        c.nameBn = nameBn;
    c.path = path;
    return c;
}

class CategoryTreeTest : public ::testing::Test {
protected:
    // The last entry's path holds only ids that no category has, so its breadcrumb is its own name
    // alone.
    QList<ProductCategory> list{
        cat(u"1"_s, u"Clothing"_s, u"পোশাক"_s, u"1"_s),
        cat(u"2"_s, u"Shirts"_s, u"শার্ট"_s, u"1/2"_s),
        cat(u"3"_s, u"Formal"_s, QString(), u"/1//2/3/"_s),
        cat(u"4"_s, u"Orphan"_s, u"অনাথ"_s, u"99/98"_s),
    };
    // Members are initialised in the order they are declared, so this must stay below the list it
    // reads.
    CategoryTree::Index index = CategoryTree::indexById(list);
};

TEST_F(CategoryTreeTest, BreadcrumbsFollowThePathAndSkipUnknownIds)
{
    EXPECT_EQ(CategoryTree::breadcrumb(list[1], u"bn"_s, index), u"পোশাক › শার্ট"_s);
    EXPECT_EQ(CategoryTree::breadcrumb(list[1], u"en"_s, index), u"Clothing › Shirts"_s);
    // Doubled and outer slashes do not matter; a missing Bengali name falls back.
    EXPECT_EQ(CategoryTree::breadcrumb(list[2], u"bn"_s, index), u"পোশাক › শার্ট › Formal"_s);
    EXPECT_EQ(CategoryTree::breadcrumb(list[3], u"bn"_s, index), u"অনাথ"_s);
    EXPECT_EQ(CategoryTree::categoryLabel(list[0], u"en"_s), u"Clothing"_s);
}

TEST_F(CategoryTreeTest, LaterDuplicateIdWins)
{
    QList<ProductCategory> dup = list;
    dup.append(cat(u"1"_s, u"Apparel"_s, QString(), u"1"_s));
    // Both entries with id 1 are in this list. The path "1/2" then resolves to Apparel, the later
    // one, and not to Clothing.
    const auto idx = CategoryTree::indexById(dup);
    EXPECT_EQ(CategoryTree::breadcrumb(dup[1], u"en"_s, idx), u"Apparel › Shirts"_s);
}

TEST_F(CategoryTreeTest, SearchNeedsEveryTokenSomewhereOnTheBranch)
{
    const auto ids = [this](const QString& q) {
        QStringList out;
        for (const auto& c : CategoryTree::searchCategories(list, q, index))
            out << c.id;
        return out;
    };
    EXPECT_EQ(ids(u"   "_s), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(ids(u"CLOTH form"_s), (QStringList{u"3"_s})); // ancestor word + own word
    EXPECT_EQ(ids(u"শার্ট"_s), (QStringList{u"2"_s, u"3"_s}));
    // A token may match inside a word. Formal is found as well, because its ancestor Shirts holds
    // the token.
    EXPECT_EQ(ids(u"hirt"_s), (QStringList{u"2"_s, u"3"_s}));
    EXPECT_TRUE(ids(u"shirts trousers"_s).isEmpty());
}

} // namespace
} // namespace brovan
