// The contact form's page opened for an edit: a contact that is not there any more (deleted
// here or by a pull since the list was read) is said on the page, in the language of the
// moment, instead of an empty form without a word.
#include "features/contacts/contacts_test_env.h"

#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace contact_form_page_test {

// Opens the contact form twice in one window, first for a stored contact and then for one whose
// row has been deleted, and compares what the two pages show. The fixture adds one step to the
// shared set-up: the contact permission is the only one granted. The test finds the pages' items
// by name and lets the event loop run until they have settled, then switches the language to see
// the error text follow it.
class ContactFormPage : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        grantOnly({u"accounting.contact.manage"_s});
    }
};

TEST_F(ContactFormPage, AContactGoneBeforeTheEditOpensIsSaidOnThePage)
{
    const qint64 kept = storedContact(u"Rahim Store"_s);
    const qint64 gone = storedContact(u"Karim Traders"_s);
    // Storing the contact and then deleting its row leaves an id that was valid a moment ago, as a
    // list read earlier would still hold it.
    exec(u"DELETE FROM customers WHERE id = ?"_s, {gone});
    // Picks the language that is not active, so the switch further down is a real change: with
    // "bn" active this is "en", otherwise it is "bn".
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    // A function and not a stored string, because it is called both before and during the language
    // switch and must give the text of that moment.
    const auto notFound = [] { return Localization::instance().t(u"auto.contact_not_found"_s).toStdString(); };

    auto engine = makeEngine();
    auto window = makeProgramWindow(*engine);
    window->resize(900, 800);
    window->show();
    // The caller has to keep the returned load, which holds the page object. Setting the parent
    // item only places the page in the window; it does not hand over ownership.
    const auto open = [&](qint64 id) {
        QmlLoad load = loadQml(*engine, moduleQmlFile(u"AddContactScreen"_s), {{u"contactId"_s, id}});
        EXPECT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        if (auto* page = qobject_cast<QQuickItem*>(load.object.get())) {
            page->setParentItem(window->contentItem());
            page->setSize(window->size());
        }
        return load;
    };
    const auto errorLine = [](QmlLoad& load) {
        return findItemNamed(qobject_cast<QQuickItem*>(load.object.get()), u"formError"_s);
    };

    QmlLoad found = open(kept);
    ASSERT_TRUE(found.object);
    QQuickItem* quiet = errorLine(found);
    ASSERT_TRUE(quiet) << "the page has an error line";
    // Waits for the stored name first. A hidden error line proves nothing until the page has read
    // its contact.
    ASSERT_TRUE(spinUntil([&] { return findItemNamed(qobject_cast<QQuickItem*>(found.object.get()), u"nameField"_s)
                                           ->property("text")
                                           .toString()
                                    == u"Rahim Store"_s; }));
    EXPECT_FALSE(quiet->isVisible()) << "a contact that is there shows no error";
    const auto saveButton = [](QmlLoad& load) {
        return findItemNamed(qobject_cast<QQuickItem*>(load.object.get()), u"saveContactButton"_s);
    };
    ASSERT_TRUE(saveButton(found));
    EXPECT_TRUE(saveButton(found)->isVisible());

    // The first page is still alive in the same window, so each search starts from its own load's
    // root and cannot pick up the other page's items.
    QmlLoad missing = open(gone);
    ASSERT_TRUE(missing.object);
    QQuickItem* line = errorLine(missing);
    ASSERT_TRUE(line);
    ASSERT_TRUE(spinUntil([&] { return line->isVisible(); })) << "the page says the contact is not there";
    EXPECT_EQ(line->property("text").toString().toStdString(), notFound());
    // Nothing typed here can be saved: it would be a new contact.
    ASSERT_TRUE(saveButton(missing));
    EXPECT_FALSE(saveButton(missing)->isVisible());
    EXPECT_TRUE(findItemNamed(qobject_cast<QQuickItem*>(missing.object.get()), u"nameField"_s)->property("readOnly").toBool());
    // Kept in the starting language and used twice: the text must differ from it during the switch
    // and equal it again afterwards.
    const QString before = line->property("text").toString();
    {
        // The scope ends with the block and puts the language back, which the last check relies
        // on. The short spin lets the page take up the change.
        LanguageScope switched(other);
        spinFor(20);
        EXPECT_EQ(line->property("text").toString().toStdString(), notFound());
        EXPECT_NE(line->property("text").toString(), before);
    }
    spinFor(20);
    EXPECT_EQ(line->property("text").toString(), before);
}

} // namespace contact_form_page_test
} // namespace brovan::test
