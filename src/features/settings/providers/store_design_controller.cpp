/*
 * Holds a store's design in memory between a load that fills it and a save that sends it whole. An
 * edit copies the part of the theme it touches, changes the copy and puts it back into m_theme.
 * Edits the page must redraw for go through setTheme, which emits themeChanged; typed text is
 * assigned straight to m_theme, so the field being typed in is not refreshed under the user.
 * m_slideKeys runs parallel to the theme's slides, and the two must change together before a
 * signal goes out. Uploads run beside the editing and are counted, and a save waits until none is
 * left.
 */
#include "features/settings/providers/store_design_controller.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_config.h"
#include "core/network/api_error.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/settings/data/ecommerce_design_repository.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce;

// The theme starts from the defaults, so the getters have one to read before the load is back and
// m_theme needs no null check.
StoreDesignController::StoreDesignController(QObject* parent)
    : StorePageController(parent), m_theme(std::make_unique<StoreTheme>(StoreTheme::withDefaults()))
{
}

// Defined here because the header only declares StoreTheme, and a unique_ptr needs the complete
// type to delete it.
StoreDesignController::~StoreDesignController() = default;

bool StoreDesignController::canSave() const
{
    // Not while an image uploads: its address arrives after the save went, so the
    // editor would show an image the store never got.
    return m_uploadsRunning == 0 && StorePageController::canSave();
}

// No logo and a logo to be cleared both read as an empty text here; only m_logo keeps them apart,
// and the save sends m_logo.
QString StoreDesignController::logoUrl() const
{
    return m_logo.value_or(QString());
}

QStringList StoreDesignController::palette() const
{
    return {u"#111827"_s, u"#2563eb"_s, u"#0a0a0a"_s, u"#171717"_s, u"#3f1d38"_s, u"#b45309"_s, u"#3b82f6"_s, u"#10b981"_s,
        u"#8b5cf6"_s, u"#f59e0b"_s, u"#ef4444"_s, u"#ec4899"_s, u"#0ea5e9"_s, u"#14b8a6"_s};
}

QColor StoreDesignController::colorOf(const QString& code) const
{
    return hexToColor(code);
}

QString StoreDesignController::loadableUrl(const QString& url) const
{
    return CatalogueText::loadableImageUrl(url, ApiConfig::baseUrl());
}

// The way back from colorOf: a picked colour becomes the text that setValue takes for
// "colors.primary" and "colors.accent".
QString StoreDesignController::codeOf(const QColor& colour) const
{
    return colorToHex(colour);
}

QString StoreDesignController::activeTemplate() const
{
    // The namespace must be spelled out: inside the class the bare name finds this method, not the
    // function that takes a theme.
    return ecommerce::activeTemplate(*m_theme);
}

// A flat copy for the page. Its keys are not those of setValue: "announcementEnabled" is read
// here, "announcement.enabled" is written there. Styles go out as names, and setValue turns such
// names back into values with styleNamed.
QVariantMap StoreDesignController::theme() const
{
    const StoreTheme& t = *m_theme;
    const auto social = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    return {{u"announcementEnabled"_s, t.announcement.enabled}, {u"announcementText"_s, t.announcement.text},
        {u"featured"_s, t.sections.featured}, {u"categories"_s, t.sections.categories}, {u"brands"_s, t.sections.brands},
        {u"newArrivals"_s, t.sections.newArrivals}, {u"about"_s, t.footer.about}, {u"facebook"_s, social(t.footer.social.facebook)},
        {u"instagram"_s, social(t.footer.social.instagram)}, {u"whatsapp"_s, social(t.footer.social.whatsapp)},
        {u"youtube"_s, social(t.footer.social.youtube)}, {u"primary"_s, t.colors.primary}, {u"accent"_s, t.colors.accent},
        {u"font"_s, nameOf(t.font)}, {u"radius"_s, nameOf(t.layout.radius)}, {u"cardStyle"_s, nameOf(t.layout.cardStyle)},
        {u"heroStyle"_s, nameOf(t.layout.heroStyle)}, {u"headerStyle"_s, nameOf(t.layout.headerStyle)},
        {u"activeTemplate"_s, activeTemplate()}};
}

QVariantList StoreDesignController::slides() const
{
    QVariantList out;
    for (int i = 0; i < m_theme->hero.slides.size(); ++i) {
        const ThemeSlide& s = m_theme->hero.slides[i];
        // "key" is what the slide calls take, "position" is only the number by order. With slide 2
        // of the keys 1, 2, 3 removed, the last slide has key 3 and position 2.
        out << QVariantMap{{u"key"_s, m_slideKeys.value(i)}, {u"position"_s, i + 1}, {u"imageUrl"_s, s.imageUrl.value_or(QString())},
            {u"heading"_s, s.heading.value_or(QString())}, {u"subheading"_s, s.subheading.value_or(QString())},
            {u"ctaText"_s, s.ctaText.value_or(QString())}, {u"ctaLink"_s, s.ctaLink.value_or(QString())}};
    }
    return out;
}

// Columns and links have no keys of their own: the calls that edit them take their index in these
// lists, which shifts down when an earlier one is removed.
QVariantList StoreDesignController::columns() const
{
    QVariantList out;
    for (const ThemeFooterColumn& c : m_theme->footer.columns) {
        QVariantList links;
        for (const ThemeFooterLink& l : c.links)
            links << QVariantMap{{u"label"_s, l.label}, {u"href"_s, l.href}};
        out << QVariantMap{{u"title"_s, c.title}, {u"links"_s, links}};
    }
    return out;
}

QVariantList StoreDesignController::templates() const
{
    QVariantList out;
    const QString active = activeTemplate();
    // The loop's own t hides the translating t, so that one is called by its class.
    for (const StoreTemplate& t : storeTemplates())
        out << QVariantMap{{u"id"_s, t.id}, {u"name"_s, FormController::t(t.nameKey)}, {u"description"_s, FormController::t(t.descriptionKey)},
            {u"primary"_s, t.colors.primary}, {u"accent"_s, t.colors.accent}, {u"active"_s, t.id == active}};
    return out;
}

// The one place that both stores a theme and has the page read it again. It assigns into the held
// object, so references to *m_theme stay valid and show the new theme.
void StoreDesignController::setTheme(const StoreTheme& theme)
{
    *m_theme = theme;
    emit themeChanged();
}

// Changes the held theme only, so the store gets the template with the next save. An id that
// matches no template does nothing and shows no message.
void StoreDesignController::applyTemplate(const QString& id)
{
    for (const StoreTemplate& t : storeTemplates())
        if (t.id == id) {
            setTheme(ecommerce::applyTemplate(*m_theme, t));
            showInfo(FormController::t(u"auto.template_applied"_s, {{u"name"_s, FormController::t(t.nameKey)}}));
        }
}

// The value is read as text and as a switch up front, and each branch uses the one that fits its
// key. A key that matches no branch changes nothing.
void StoreDesignController::setValue(const QString& key, const QVariant& value)
{
    const StoreTheme& t = *m_theme;
    const QString text = value.toString();
    const bool on = value.toBool();
    if (key == u"announcement.enabled")
        setTheme(t.copyWith({.announcement = t.announcement.copyWith({.enabled = on})}));
    else if (key == u"announcement.text")
        *m_theme = t.copyWith({.announcement = t.announcement.copyWith({.text = text})});
    else if (key == u"sections.featured")
        setTheme(t.copyWith({.sections = t.sections.copyWith({.featured = on})}));
    else if (key == u"sections.categories")
        setTheme(t.copyWith({.sections = t.sections.copyWith({.categories = on})}));
    else if (key == u"sections.brands")
        setTheme(t.copyWith({.sections = t.sections.copyWith({.brands = on})}));
    else if (key == u"sections.newArrivals")
        setTheme(t.copyWith({.sections = t.sections.copyWith({.newArrivals = on})}));
    else if (key == u"footer.about")
        *m_theme = t.copyWith({.footer = t.footer.copyWith({.about = text})});
    else if (key.startsWith(u"social.")) {
        // Only the chosen network is set in the changes. An emptied field is stored as an empty
        // text, not as a missing value.
        ThemeFooterSocial::Changes c;
        // 7 is the length of "social.", so "social.facebook" gives "facebook". A name other than
        // the first three lands on youtube.
        const QString net = key.mid(7);
        (net == u"facebook" ? c.facebook : net == u"instagram" ? c.instagram : net == u"whatsapp" ? c.whatsapp : c.youtube) = text;
        // A persistent field: the theme changes, the field keeps its caret.
        *m_theme = t.copyWith({.footer = t.footer.copyWith({.social = t.footer.social.copyWith(c)})});
    } else if (key == u"colors.primary")
        setTheme(t.copyWith({.colors = t.colors.copyWith({.primary = text})}));
    else if (key == u"colors.accent")
        setTheme(t.copyWith({.colors = t.colors.copyWith({.accent = text})}));
    else if (key == u"font")
        setTheme(t.copyWith({.font = styleNamed<StoreFont>(text)}));
    else if (key == u"layout.radius")
        setTheme(t.copyWith({.layout = t.layout.copyWith({.radius = styleNamed<LayoutRadius>(text)})}));
    else if (key == u"layout.cardStyle")
        setTheme(t.copyWith({.layout = t.layout.copyWith({.cardStyle = styleNamed<CardStyle>(text)})}));
    else if (key == u"layout.heroStyle")
        setTheme(t.copyWith({.layout = t.layout.copyWith({.heroStyle = styleNamed<HeroStyle>(text)})}));
    else if (key == u"layout.headerStyle")
        setTheme(t.copyWith({.layout = t.layout.copyWith({.headerStyle = styleNamed<HeaderStyle>(text)})}));
    // These keys went past setTheme, so the change is announced here, with a signal that does not
    // make the page read the theme map again.
    if (key.startsWith(u"social.") || key == u"announcement.text" || key == u"footer.about")
        emit stateChanged();
}

void StoreDesignController::addSlide()
{
    QList<ThemeSlide> slides = m_theme->hero.slides;
    slides.append(ThemeSlide{});
    // The key goes to the end, as the slide does, and before setTheme, since slides() reads both
    // lists when the signal arrives. Numbers are not given out twice: after slide 3 is removed,
    // the next one added still gets 4 or more.
    m_slideKeys << m_nextSlideKey++;
    setTheme(m_theme->copyWith({.hero = ThemeHero{slides}}));
}

void StoreDesignController::removeSlide(int slideKey)
{
    const qsizetype at = m_slideKeys.indexOf(slideKey);
    if (at < 0)
        return;
    QList<ThemeSlide> slides = m_theme->hero.slides;
    // Both lists lose the same index, or later keys would name the wrong slides: keys 1, 2, 3
    // without 2 become 1, 3, and key 3 now finds index 1.
    slides.removeAt(at);
    m_slideKeys.removeAt(at);
    setTheme(m_theme->copyWith({.hero = ThemeHero{slides}}));
}

// An unknown key is ignored, which a late upload relies on. A field name that is none of the four
// tested goes to the link.
void StoreDesignController::setSlide(int slideKey, const QString& field, const QString& text)
{
    const qsizetype at = m_slideKeys.indexOf(slideKey);
    if (at < 0)
        return;
    QList<ThemeSlide> slides = m_theme->hero.slides;
    ThemeSlide::Changes c;
    (field == u"imageUrl" ? c.imageUrl : field == u"heading" ? c.heading : field == u"subheading" ? c.subheading
        : field == u"ctaText"                                                                  ? c.ctaText
                                                                                               : c.ctaLink) = text;
    slides[at] = slides[at].copyWith(c);
    *m_theme = m_theme->copyWith({.hero = ThemeHero{slides}});
    // Typed texts stay silent, but a new image address has to reach the preview.
    if (field == u"imageUrl")
        emit themeChanged();
}

void StoreDesignController::addColumn()
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    cols.append(ThemeFooterColumn{});
    setTheme(m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})}));
}

void StoreDesignController::removeColumn(int column)
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    // The index comes from the page and may be out of date; QList takes no index out of range.
    if (column < 0 || column >= cols.size())
        return;
    cols.removeAt(column);
    setTheme(m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})}));
}

// The title is typed, so no themeChanged follows: columns() would be read again and the field
// could lose its caret.
void StoreDesignController::setColumnTitle(int column, const QString& text)
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    if (column < 0 || column >= cols.size())
        return;
    cols[column] = cols[column].copyWith({.title = text});
    *m_theme = m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})});
}

void StoreDesignController::addLink(int column)
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    if (column < 0 || column >= cols.size())
        return;
    // The theme is rebuilt from the inside out: links into their column, the column into the list,
    // the list into the footer, the footer into the theme.
    QList<ThemeFooterLink> links = cols[column].links;
    links.append(ThemeFooterLink{});
    cols[column] = cols[column].copyWith({.links = links});
    setTheme(m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})}));
}

void StoreDesignController::removeLink(int column, int link)
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    // The column is tested first, because the link's test already reads cols[column].
    if (column < 0 || column >= cols.size() || link < 0 || link >= cols[column].links.size())
        return;
    QList<ThemeFooterLink> links = cols[column].links;
    links.removeAt(link);
    cols[column] = cols[column].copyWith({.links = links});
    setTheme(m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})}));
}

void StoreDesignController::setLink(int column, int link, const QString& field, const QString& text)
{
    QList<ThemeFooterColumn> cols = m_theme->footer.columns;
    if (column < 0 || column >= cols.size() || link < 0 || link >= cols[column].links.size())
        return;
    QList<ThemeFooterLink> links = cols[column].links;
    // Any field other than "label" sets the address.
    links[link] = field == u"label" ? links[link].copyWith({.label = text}) : links[link].copyWith({.href = text});
    cols[column] = cols[column].copyWith({.links = links});
    *m_theme = m_theme->copyWith({.footer = m_theme->footer.copyWith({.columns = cols})});
}

void StoreDesignController::removeLogo()
{
    // A save names only the members it sends, so a logo left out would stay on the
    // server: a logo the store had goes as an empty address, which clears it.
    if (m_logo && !m_logo->isEmpty())
        m_logo = QString();
    else
        m_logo.reset();
    emit themeChanged();
}

void StoreDesignController::uploadLogo()
{
    pickAndUpload(u"logo"_s);
}

void StoreDesignController::uploadSlideImage(int slideKey)
{
    // Slide 3 gives "slide-3"; uploadPath tells it from the logo by the prefix and reads the
    // number back from after its 6 characters.
    pickAndUpload(u"slide-%1"_s.arg(slideKey));
}

QCoro::Task<void> StoreDesignController::pickAndUpload(QString uploadKey)
{
    // Refused before a file is asked for: the upload is a write, as the save is.
    if (refuseChange())
        co_return;
    // The page may close while the dialog is open, so this is tested before a member is touched
    // again. A cancelled dialog ends quietly.
    QPointer<StoreDesignController> guard(this);
    const auto path = co_await Platform::fileDialogs().openFile(
        t(u"auto.upload_image"_s), {t(u"auto.image_files"_s) + u" (*.jpg *.jpeg *.png *.webp)"_s});
    if (!guard || !path || path->isEmpty())
        co_return;
    co_await uploadPath(uploadKey, *path);
}

// Can be called without the dialog, and time passes while one is open, so the right to change is
// asked again here.
QCoro::Task<void> StoreDesignController::uploadPath(QString uploadKey, QString path)
{
    // An image goes to the store's media only for a design its uploader may save.
    if (refuseChange())
        co_return;
    m_uploading = uploadKey;
    // Raised before the first wait, so a save is held back from the start. While the page lives,
    // every way on from here must reach the matching decrement, or saving would stay blocked.
    ++m_uploadsRunning;
    emit stateChanged();
    QPointer<StoreDesignController> guard(this);
    // The session the image goes out in: an answer that comes after a sign-out or a
    // switch is the last store's, and its address lands on no page of the session there
    // is now (the upload itself is settled by the shared write).
    const SessionTicket session;
    QString url, failure;
    try {
        url = co_await EcommerceDesignRepository::uploadImage(path);
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
    } catch (...) {
        // Catching everything else keeps an error from leaving the coroutine before the count is
        // lowered.
        failure = errorTextOf(std::current_exception());
    }
    // A closed page took its counter with it, so there is nothing to settle.
    if (!guard)
        co_return;
    if (!session) {
        // Clearing both instead of returning drops the message and the address, yet still lets the
        // count go down.
        url.clear();
        failure.clear();
    }
    if (!failure.isEmpty())
        showError(t(u"auto.image_upload_failed"_s) + u": "_s + failure);
    m_uploading.clear();
    --m_uploadsRunning;
    emit stateChanged();
    // Empty after a failure, an ended scope or a changed session alike.
    if (url.isEmpty())
        co_return;
    if (uploadKey == u"logo") {
        // The address is only held here; the store's design names it after the next save.
        m_logo = url;
        emit themeChanged();
    } else if (uploadKey.startsWith(u"slide-")) {
        // By the slide's own key: a slide removed meanwhile takes nothing, and no
        // neighbour that moved into its position gets its image.
        setSlide(uploadKey.mid(6).toInt(), u"imageUrl"_s, url);
    }
}

QCoro::Task<void> StoreDesignController::loadRecord()
{
    StoreDesignData data;
    // The lambdas refer to data in this coroutine's frame, which lives on because runLoad is
    // awaited here.
    co_await runLoad(this, &m_load,
        {.fetch = [&data]() -> QCoro::Task<> { data = co_await EcommerceDesignRepository::fetchTheme(); },
            .store =
                [this, &data](bool ok) {
                    // A failed load leaves the theme, keys and logo as they were.
                    if (!ok)
                        return;
                    m_slug = data.slug;
                    m_name = data.name;
                    m_logo = data.logoUrl;
                    // Slides get fresh keys and the counter runs on: with 1 and 2 held, loading
                    // two slides gives 3 and 4, so an upload started for the old slide 1 finds
                    // none.
                    m_slideKeys.clear();
                    for (qsizetype i = 0; i < data.theme.hero.slides.size(); ++i)
                        m_slideKeys << m_nextSlideKey++;
                    *m_theme = data.theme;
                    m_loaded = true;
                    // The signals come last, when theme, keys, logo and the loaded flag agree,
                    // since their handlers read them at once.
                    emit themeChanged();
                    emit fieldsLoaded();
                },
            .changed = [this] { emit stateChanged(); }});
}

QCoro::Task<bool> StoreDesignController::saveAsync()
{
    // The upload count is tested here too, as a caller may not have asked canSave.
    if (busy() || m_uploadsRunning > 0 || refuseSave())
        co_return false;
    // Everything is captured by value: edits made while the save is on its way do not alter what
    // it sends.
    co_return co_await runWrite(
        [logo = m_logo, name = m_name, slug = m_slug, theme = *m_theme] {
            return EcommerceDesignRepository::saveTheme(logo, name, slug, theme);
        },
        {.success = t(u"auto.store_design_saved"_s)});
}

} // namespace brovan
