/*
 * Models the web store's look as value types that read and write JSON, and loads, saves and
 * uploads images for it through the network clients. fetchTheme builds a StoreDesignData;
 * StoreTheme::withDefaults then hands each nested object to its part, which fills in what is
 * absent, so a partial document still gives a complete theme. Edits go through copyWith, which
 * returns a new value, or through applyTemplate. saveTheme sends the complete theme, so defaults
 * filled in on loading are written back, and keys these types do not know are not carried over.
 */
#include "features/settings/data/ecommerce_design_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/utils/enum_names.h"
#include "features/contacts/data/contact_import.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::ecommerce {

namespace {

// An unset change keeps the field. False or an empty text is still a change, because only the
// optional is tested, not its value.
template <typename T>
void themeTakeIf(T& field, const std::optional<T>& change)
{
    if (change)
        field = *change;
}

// A record made of optional texts only (a slide, the social links): each member travels
// under its own key and is written only when set, and a change replaces a member only
// where it holds one, so a text can be changed but never made absent again.
template <typename T>
using ThemeTexts = std::initializer_list<std::pair<QStringView, std::optional<QString> T::*>>;

// The change record has the same type as the value, so an unset member means "leave alone".
// Changing only the heading to "B" on a slide with heading "A" and ctaText "Buy" gives "B" and
// "Buy".
template <typename T>
T themeTextsChanged(const T& value, const T& changes, ThemeTexts<T> members)
{
    T n = value;
    for (const auto& [key, member] : members)
        if (changes.*member)
            n.*member = changes.*member;
    return n;
}

template <typename T>
T themeTextsFrom(const QJsonObject& o, ThemeTexts<T> members)
{
    T v;
    for (const auto& [key, member] : members)
        v.*member = JsonRead::textOrNone(o, key.toString());
    return v;
}

// An unset member leaves its key out, while a set but empty text is written as "". Absent and
// empty therefore stay different in the document.
template <typename T>
QJsonObject themeTextsJson(const T& value, ThemeTexts<T> members)
{
    QJsonObject o;
    for (const auto& [key, member] : members)
        if (value.*member)
            o.insert(key.toString(), *(value.*member));
    return o;
}

// One table drives reading, writing and changing, so a new text needs a member and one row here.
// An initializer_list does not own its entries: these tables must stay namespace constants, as a
// list returned from a function would point at a dead array.
const ThemeTexts<ThemeSlide> themeSlideTexts = {{u"imageUrl", &ThemeSlide::imageUrl}, {u"heading", &ThemeSlide::heading},
    {u"subheading", &ThemeSlide::subheading}, {u"ctaText", &ThemeSlide::ctaText}, {u"ctaLink", &ThemeSlide::ctaLink}};
const ThemeTexts<ThemeFooterSocial> themeSocialTexts = {{u"facebook", &ThemeFooterSocial::facebook},
    {u"instagram", &ThemeFooterSocial::instagram}, {u"whatsapp", &ThemeFooterSocial::whatsapp},
    {u"youtube", &ThemeFooterSocial::youtube}};

// A nested part: absent or null read as an empty object, any other kind but an object fails.
QJsonObject themePart(const QJsonObject& o, const QString& key)
{
    return JsonRead::objectOrEmpty(o.value(key), u"\""_s + key + u"\""_s);
}

// A nested list of parts: absent or null read as an empty list.
template <typename T>
QList<T> themeList(const QJsonObject& o, const QString& key)
{
    QList<T> out;
    for (const QJsonObject& part : JsonRead::objects(JsonRead::listOrEmpty(o.value(key), u"\""_s + key + u"\""_s)))
        out << T::fromJson(part);
    return out;
}

template <typename T>
QJsonArray themeArray(const QList<T>& parts)
{
    QJsonArray list;
    for (const T& part : parts)
        list.append(part.toJson());
    return list;
}

bool themeFlag(const QJsonObject& o, const QString& key, bool fallback)
{
    return JsonRead::boolean(o, key, fallback);
}

// The names of the styles, the default first.
const EnumNames<StoreFont> fontNames = {{StoreFont::Sans, u"sans"}, {StoreFont::Serif, u"serif"}, {StoreFont::Modern, u"modern"}};
const EnumNames<LayoutRadius> radiusNames = {{LayoutRadius::Rounded, u"rounded"}, {LayoutRadius::Sharp, u"sharp"}};
const EnumNames<CardStyle> cardStyleNames
    = {{CardStyle::Standard, u"standard"}, {CardStyle::Overlay, u"overlay"}, {CardStyle::Minimal, u"minimal"}};
const EnumNames<HeroStyle> heroStyleNames
    = {{HeroStyle::Slider, u"slider"}, {HeroStyle::Banner, u"banner"}, {HeroStyle::Split, u"split"}};
const EnumNames<HeaderStyle> headerStyleNames = {{HeaderStyle::Left, u"left"}, {HeaderStyle::Center, u"center"}};

// A style by its name; any other text, absent or null give the default.
template <typename E>
E themeEnum(const QJsonObject& o, const QString& key)
{
    const std::optional<QString> v = JsonRead::textOrNone(o, key);
    // An absent name gives E{}, the enumerator with value 0, while an unknown name gives the
    // fallback inside styleNamed. The two agree only while each style's default is its zero
    // enumerator.
    return v ? styleNamed<E>(*v) : E{};
}

} // namespace

// nameOf and styleNamed share one table per style, so a name written to the document reads back as
// the same style. A new enumerator needs a row in its table.
QString nameOf(StoreFont v) { return enumName(fontNames, v); }
QString nameOf(LayoutRadius v) { return enumName(radiusNames, v); }
QString nameOf(CardStyle v) { return enumName(cardStyleNames, v); }
QString nameOf(HeroStyle v) { return enumName(heroStyleNames, v); }
QString nameOf(HeaderStyle v) { return enumName(headerStyleNames, v); }

template <>
StoreFont styleNamed<StoreFont>(QStringView name) { return enumNamed(fontNames, name, StoreFont::Sans); }
template <>
LayoutRadius styleNamed<LayoutRadius>(QStringView name) { return enumNamed(radiusNames, name, LayoutRadius::Rounded); }
template <>
CardStyle styleNamed<CardStyle>(QStringView name) { return enumNamed(cardStyleNames, name, CardStyle::Standard); }
template <>
HeroStyle styleNamed<HeroStyle>(QStringView name) { return enumNamed(heroStyleNames, name, HeroStyle::Slider); }
template <>
HeaderStyle styleNamed<HeaderStyle>(QStringView name) { return enumNamed(headerStyleNames, name, HeaderStyle::Left); }

ThemeAnnouncement ThemeAnnouncement::copyWith(const Changes& c) const
{
    ThemeAnnouncement n = *this;
    themeTakeIf(n.enabled, c.enabled);
    themeTakeIf(n.text, c.text);
    return n;
}
// An absent flag means off here, so a theme without an announcement shows none.
ThemeAnnouncement ThemeAnnouncement::fromJson(const QJsonObject& o)
{
    return {themeFlag(o, u"enabled"_s, false), JsonRead::text(o, u"text"_s)};
}
QJsonObject ThemeAnnouncement::toJson() const { return {{u"enabled"_s, enabled}, {u"text"_s, text}}; }

ThemeSlide ThemeSlide::copyWith(const Changes& c) const { return themeTextsChanged(*this, c, themeSlideTexts); }
ThemeSlide ThemeSlide::fromJson(const QJsonObject& o) { return themeTextsFrom(o, themeSlideTexts); }
QJsonObject ThemeSlide::toJson() const { return themeTextsJson(*this, themeSlideTexts); }

ThemeHero ThemeHero::fromJson(const QJsonObject& o) { return {themeList<ThemeSlide>(o, u"slides"_s)}; }
QJsonObject ThemeHero::toJson() const { return {{u"slides"_s, themeArray(slides)}}; }

ThemeSections ThemeSections::copyWith(const Changes& c) const
{
    ThemeSections n = *this;
    themeTakeIf(n.featured, c.featured);
    themeTakeIf(n.categories, c.categories);
    themeTakeIf(n.brands, c.brands);
    themeTakeIf(n.newArrivals, c.newArrivals);
    return n;
}
// An absent flag means on, the opposite of the announcement's: an empty object gives all four
// sections shown.
ThemeSections ThemeSections::fromJson(const QJsonObject& o)
{
    return {themeFlag(o, u"featured"_s, true), themeFlag(o, u"categories"_s, true), themeFlag(o, u"brands"_s, true),
        themeFlag(o, u"newArrivals"_s, true)};
}
QJsonObject ThemeSections::toJson() const
{
    return {{u"featured"_s, featured}, {u"categories"_s, categories}, {u"brands"_s, brands}, {u"newArrivals"_s, newArrivals}};
}

ThemeFooterLink ThemeFooterLink::copyWith(const Changes& c) const
{
    ThemeFooterLink n = *this;
    themeTakeIf(n.label, c.label);
    themeTakeIf(n.href, c.href);
    return n;
}
ThemeFooterLink ThemeFooterLink::fromJson(const QJsonObject& o) { return {JsonRead::text(o, u"label"_s), JsonRead::text(o, u"href"_s)}; }
QJsonObject ThemeFooterLink::toJson() const { return {{u"label"_s, label}, {u"href"_s, href}}; }

// A change of links replaces the whole list. To edit one link, the caller copies the list, changes
// the entry and passes the full list back.
ThemeFooterColumn ThemeFooterColumn::copyWith(const Changes& c) const
{
    ThemeFooterColumn n = *this;
    themeTakeIf(n.title, c.title);
    themeTakeIf(n.links, c.links);
    return n;
}
ThemeFooterColumn ThemeFooterColumn::fromJson(const QJsonObject& o)
{
    ThemeFooterColumn col{JsonRead::text(o, u"title"_s), {}};
    col.links = themeList<ThemeFooterLink>(o, u"links"_s);
    return col;
}
QJsonObject ThemeFooterColumn::toJson() const { return {{u"title"_s, title}, {u"links"_s, themeArray(links)}}; }

ThemeFooterSocial ThemeFooterSocial::copyWith(const Changes& c) const { return themeTextsChanged(*this, c, themeSocialTexts); }
ThemeFooterSocial ThemeFooterSocial::fromJson(const QJsonObject& o) { return themeTextsFrom(o, themeSocialTexts); }
QJsonObject ThemeFooterSocial::toJson() const { return themeTextsJson(*this, themeSocialTexts); }

// `social` is replaced as a whole here, so unset texts in the new record do become absent. To
// merge single links, call ThemeFooterSocial::copyWith first and pass its result.
ThemeFooter ThemeFooter::copyWith(const Changes& c) const
{
    ThemeFooter n = *this;
    themeTakeIf(n.about, c.about);
    themeTakeIf(n.columns, c.columns);
    themeTakeIf(n.social, c.social);
    return n;
}
ThemeFooter ThemeFooter::fromJson(const QJsonObject& o)
{
    ThemeFooter f;
    f.about = JsonRead::text(o, u"about"_s);
    f.columns = themeList<ThemeFooterColumn>(o, u"columns"_s);
    f.social = ThemeFooterSocial::fromJson(themePart(o, u"social"_s));
    return f;
}
QJsonObject ThemeFooter::toJson() const
{
    return {{u"about"_s, about}, {u"columns"_s, themeArray(columns)}, {u"social"_s, social.toJson()}};
}

ThemeColors ThemeColors::copyWith(const Changes& c) const
{
    ThemeColors n = *this;
    themeTakeIf(n.primary, c.primary);
    themeTakeIf(n.accent, c.accent);
    return n;
}
// Each colour falls back on its own: an object with only "primary" keeps it and takes #2563eb as
// its accent. The texts are not checked for being colours; hexToColor deals with unreadable ones.
ThemeColors ThemeColors::fromJson(const QJsonObject& o)
{
    return {JsonRead::text(o, u"primary"_s, u"#111827"_s), JsonRead::text(o, u"accent"_s, u"#2563eb"_s)};
}
QJsonObject ThemeColors::toJson() const { return {{u"primary"_s, primary}, {u"accent"_s, accent}}; }

ThemeLayout ThemeLayout::copyWith(const Changes& c) const
{
    ThemeLayout n = *this;
    themeTakeIf(n.radius, c.radius);
    themeTakeIf(n.cardStyle, c.cardStyle);
    themeTakeIf(n.heroStyle, c.heroStyle);
    themeTakeIf(n.headerStyle, c.headerStyle);
    return n;
}
// Each style falls back separately, so {"radius": "sharp"} gives sharp corners with the default
// card, hero and header.
ThemeLayout ThemeLayout::fromJson(const QJsonObject& o)
{
    ThemeLayout l;
    l.radius = themeEnum<LayoutRadius>(o, u"radius"_s);
    l.cardStyle = themeEnum<CardStyle>(o, u"cardStyle"_s);
    l.heroStyle = themeEnum<HeroStyle>(o, u"heroStyle"_s);
    l.headerStyle = themeEnum<HeaderStyle>(o, u"headerStyle"_s);
    return l;
}
QJsonObject ThemeLayout::toJson() const
{
    return {{u"radius"_s, nameOf(radius)}, {u"cardStyle"_s, nameOf(cardStyle)}, {u"heroStyle"_s, nameOf(heroStyle)},
        {u"headerStyle"_s, nameOf(headerStyle)}};
}

// Parts are swapped whole, not merged. To change one colour, take colors.copyWith first and hand
// the result over as the new colors.
StoreTheme StoreTheme::copyWith(const Changes& c) const
{
    StoreTheme n = *this;
    themeTakeIf(n.announcement, c.announcement);
    themeTakeIf(n.hero, c.hero);
    themeTakeIf(n.sections, c.sections);
    themeTakeIf(n.footer, c.footer);
    themeTakeIf(n.colors, c.colors);
    themeTakeIf(n.font, c.font);
    themeTakeIf(n.layout, c.layout);
    return n;
}

// Defaults come from two places: no document at all gives the members' own initial values, while
// an empty object gives the fallbacks inside each part's fromJson. A default changed in one place
// must be changed in the other, or an absent theme and an empty one would look different.
StoreTheme StoreTheme::withDefaults(const std::optional<QJsonObject>& json)
{
    static const StoreTheme defaults;
    if (!json)
        return defaults;
    const QJsonObject& o = *json;
    StoreTheme t;
    t.announcement = ThemeAnnouncement::fromJson(themePart(o, u"announcement"_s));
    t.hero = ThemeHero::fromJson(themePart(o, u"hero"_s));
    t.sections = ThemeSections::fromJson(themePart(o, u"sections"_s));
    t.footer = ThemeFooter::fromJson(themePart(o, u"footer"_s));
    t.colors = ThemeColors::fromJson(themePart(o, u"colors"_s));
    t.font = themeEnum<StoreFont>(o, u"font"_s);
    t.layout = ThemeLayout::fromJson(themePart(o, u"layout"_s));
    return t;
}

QJsonObject StoreTheme::toJson() const
{
    return {{u"announcement"_s, announcement.toJson()}, {u"hero"_s, hero.toJson()}, {u"sections"_s, sections.toJson()},
        {u"footer"_s, footer.toJson()}, {u"colors"_s, colors.toJson()}, {u"font"_s, nameOf(font)}, {u"layout"_s, layout.toJson()}};
}

StoreDesignData StoreDesignData::fromJson(const QJsonObject& o)
{
    StoreDesignData d;
    d.slug = JsonRead::text(o, u"slug"_s);
    d.name = JsonRead::text(o, u"name"_s);
    d.logoUrl = JsonRead::textOrNone(o, u"logoUrl"_s);
    // Only an absent or null theme takes the defaults. A theme of another kind fails the load, so
    // it is not silently replaced by the defaults and then saved over.
    const QJsonValue theme = o.value(u"theme"_s);
    d.theme = theme.isUndefined() || theme.isNull() ? StoreTheme::withDefaults()
                                                    : StoreTheme::withDefaults(JsonRead::object(theme, u"\"theme\""_s));
    return d;
}

// A template holds only colours, font and layout, never content. Each must differ from the others
// in at least one of these, because activeTemplate recognises a template by them and returns the
// first match.
QList<StoreTemplate> storeTemplates()
{
    return {
        {u"classic"_s, u"auto.template_classic"_s, u"auto.template_classic_desc"_s, {u"#111827"_s, u"#2563eb"_s}, StoreFont::Sans,
            {LayoutRadius::Rounded, CardStyle::Standard, HeroStyle::Slider, HeaderStyle::Left}},
        {u"minimal"_s, u"auto.template_minimal"_s, u"auto.template_minimal_desc"_s, {u"#0a0a0a"_s, u"#171717"_s}, StoreFont::Modern,
            {LayoutRadius::Sharp, CardStyle::Minimal, HeroStyle::Banner, HeaderStyle::Center}},
        {u"boutique"_s, u"auto.template_boutique"_s, u"auto.template_boutique_desc"_s, {u"#3f1d38"_s, u"#b45309"_s}, StoreFont::Serif,
            {LayoutRadius::Rounded, CardStyle::Overlay, HeroStyle::Split, HeaderStyle::Left}},
    };
}

// The template in use is not stored but worked out from the theme, so changing just the font of a
// matching theme can give an empty id. Colours compare without case, "#2563EB" being "#2563eb". A
// theme read from an empty object matches "classic".
QString activeTemplate(const StoreTheme& theme)
{
    for (const StoreTemplate& t : storeTemplates())
        if (theme.colors.primary.compare(t.colors.primary, Qt::CaseInsensitive) == 0
            && theme.colors.accent.compare(t.colors.accent, Qt::CaseInsensitive) == 0 && theme.font == t.font && theme.layout == t.layout)
            return t.id;
    return {};
}

// The announcement, hero, sections and footer stay as they were, so switching templates loses no
// content. The designated members must follow the order in which Changes declares them.
StoreTheme applyTemplate(const StoreTheme& theme, const StoreTemplate& preset)
{
    return theme.copyWith({.colors = preset.colors, .font = preset.font, .layout = preset.layout});
}

// Puts an opaque alpha in front of the digits: "#2563eb" is read as FF2563eb. A text that is not
// hexadecimal, such as "red", gives a plain grey instead of an invalid colour.
QColor hexToColor(const QString& code)
{
    QString digits = code;
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0)
        digits.remove(hash, 1);
    bool ok = false;
    const qulonglong value = (u"FF"_s + digits).toULongLong(&ok, 16);
    if (!ok)
        return QColor::fromRgba(0xFF9E9E9E);
    // The mask keeps the last eight digits, so a code with its own alpha wins over the added FF:
    // "80112233" is read as FF80112233 and gives 80112233. Ten digits do not fit 32 bits, hence
    // the 64-bit read.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFull));
}

// For an opaque colour the number has eight digits, alpha first: ff2563eb loses its first two and
// gives "#2563eb". Such a result goes back through hexToColor to the same colour.
QString colorToHex(const QColor& colour)
{
    const QString argb = QString::number(colour.rgba(), 16);
    return u"#"_s + argb.mid(2).rightJustified(6, u'0');
}

QCoro::Task<StoreDesignData> EcommerceDesignRepository::fetchTheme()
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/ecommerce/store"_s);
    const QJsonValue v = ApiClient::unwrap(r);
    // A null answer is not an error: it gives an empty slug and name with the default theme, ready
    // to be filled in and saved.
    if (v.isNull() || v.isUndefined())
        co_return StoreDesignData::fromJson({});
    co_return StoreDesignData::fromJson(JsonRead::object(v, u"the store"_s));
}

QJsonObject EcommerceDesignRepository::saveBody(const std::optional<QString>& logoUrl, const QString& name, const QString& slug,
    const StoreTheme& theme)
{
    QJsonObject body{{u"slug"_s, slug}, {u"name"_s, name}, {u"theme"_s, theme.toJson()}};
    // Without a logo the key is left out altogether, which the server can tell from an empty text
    // sent to it.
    if (logoUrl)
        body.insert(u"logoUrl"_s, *logoUrl);
    return body;
}

// The arguments are taken by value so that the coroutine owns them while it is suspended. The
// answer is not read; a caller who wants the stored state has to call fetchTheme again.
QCoro::Task<void> EcommerceDesignRepository::saveTheme(std::optional<QString> logoUrl, QString name, QString slug, StoreTheme theme)
{
    co_await ApiClient::instance().postData(u"/ecommerce/store"_s, saveBody(logoUrl, name, slug, theme));
}

// An answer that is not an object gives an empty text instead of failing, so the caller should
// test for empty before using the result.
QString EcommerceDesignRepository::imageUrlOf(const QJsonValue& unwrapped)
{
    const QJsonObject o = unwrapped.isObject() ? unwrapped.toObject() : QJsonObject();
    return JsonRead::text(o, u"imageUrl"_s);
}

// The file is sent under its bare name, without its folders. The address returned is not put into
// any design here: the caller sets it on a slide or as the logo and then calls saveTheme.
QCoro::Task<QString> EcommerceDesignRepository::uploadImage(QString filePath)
{
    const QJsonValue v = co_await ContactImportApi::uploadForm(u"/ecommerce/store/media"_s, {}, QFileInfo(filePath).fileName(), filePath);
    co_return imageUrlOf(v);
}

} // namespace brovan::ecommerce
