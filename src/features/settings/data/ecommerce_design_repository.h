#pragma once

#include <QColor>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan::ecommerce {

// The online store's theme: immutable values, each changed through copyWith, which
// keeps every field it is not given (so an optional text can be changed but never
// made absent again). Read leniently (absent or null give defaults) but strictly typed
// (a member of the wrong kind fails the read with JsonFormatError).
enum class StoreFont { Sans, Serif, Modern };
enum class LayoutRadius { Rounded, Sharp };
enum class CardStyle { Standard, Overlay, Minimal };
enum class HeroStyle { Slider, Banner, Split };
enum class HeaderStyle { Left, Center };

QString nameOf(StoreFont v);
QString nameOf(LayoutRadius v);
QString nameOf(CardStyle v);
QString nameOf(HeroStyle v);
QString nameOf(HeaderStyle v);
// A style by the name nameOf gives it; any other name gives the first style, the default.
template <typename E>
E styleNamed(QStringView name);
template <>
StoreFont styleNamed<StoreFont>(QStringView name);
template <>
LayoutRadius styleNamed<LayoutRadius>(QStringView name);
template <>
CardStyle styleNamed<CardStyle>(QStringView name);
template <>
HeroStyle styleNamed<HeroStyle>(QStringView name);
template <>
HeaderStyle styleNamed<HeaderStyle>(QStringView name);

struct ThemeAnnouncement {
    bool enabled = false;
    QString text;
    struct Changes {
        std::optional<bool> enabled;
        std::optional<QString> text;
    };
    ThemeAnnouncement copyWith(const Changes& c) const;
    static ThemeAnnouncement fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeAnnouncement&) const = default;
};

struct ThemeSlide {
    std::optional<QString> imageUrl, heading, subheading, ctaText, ctaLink;
    using Changes = ThemeSlide; // every member optional already
    ThemeSlide copyWith(const Changes& c) const;
    static ThemeSlide fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeSlide&) const = default;
};

struct ThemeHero {
    QList<ThemeSlide> slides;
    static ThemeHero fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeHero&) const = default;
};

struct ThemeSections {
    bool featured = true, categories = true, brands = true, newArrivals = true;
    struct Changes {
        std::optional<bool> featured, categories, brands, newArrivals;
    };
    ThemeSections copyWith(const Changes& c) const;
    static ThemeSections fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeSections&) const = default;
};

struct ThemeFooterLink {
    QString label, href;
    struct Changes {
        std::optional<QString> label, href;
    };
    ThemeFooterLink copyWith(const Changes& c) const;
    static ThemeFooterLink fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeFooterLink&) const = default;
};

struct ThemeFooterColumn {
    QString title;
    QList<ThemeFooterLink> links;
    struct Changes {
        std::optional<QString> title;
        std::optional<QList<ThemeFooterLink>> links;
    };
    ThemeFooterColumn copyWith(const Changes& c) const;
    static ThemeFooterColumn fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeFooterColumn&) const = default;
};

struct ThemeFooterSocial {
    std::optional<QString> facebook, instagram, whatsapp, youtube;
    using Changes = ThemeFooterSocial;
    ThemeFooterSocial copyWith(const Changes& c) const;
    static ThemeFooterSocial fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeFooterSocial&) const = default;
};

struct ThemeFooter {
    QString about;
    QList<ThemeFooterColumn> columns;
    ThemeFooterSocial social;
    struct Changes {
        std::optional<QString> about;
        std::optional<QList<ThemeFooterColumn>> columns;
        std::optional<ThemeFooterSocial> social;
    };
    ThemeFooter copyWith(const Changes& c) const;
    static ThemeFooter fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeFooter&) const = default;
};

struct ThemeColors {
    QString primary = QStringLiteral("#111827"), accent = QStringLiteral("#2563eb");
    struct Changes {
        std::optional<QString> primary, accent;
    };
    ThemeColors copyWith(const Changes& c) const;
    static ThemeColors fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeColors&) const = default;
};

struct ThemeLayout {
    LayoutRadius radius = LayoutRadius::Rounded;
    CardStyle cardStyle = CardStyle::Standard;
    HeroStyle heroStyle = HeroStyle::Slider;
    HeaderStyle headerStyle = HeaderStyle::Left;
    struct Changes {
        std::optional<LayoutRadius> radius;
        std::optional<CardStyle> cardStyle;
        std::optional<HeroStyle> heroStyle;
        std::optional<HeaderStyle> headerStyle;
    };
    ThemeLayout copyWith(const Changes& c) const;
    static ThemeLayout fromJson(const QJsonObject& o);
    QJsonObject toJson() const;
    bool operator==(const ThemeLayout&) const = default;
};

struct StoreTheme {
    ThemeAnnouncement announcement;
    ThemeHero hero;
    ThemeSections sections;
    ThemeFooter footer;
    ThemeColors colors;
    StoreFont font = StoreFont::Sans;
    ThemeLayout layout;
    struct Changes {
        std::optional<ThemeAnnouncement> announcement;
        std::optional<ThemeHero> hero;
        std::optional<ThemeSections> sections;
        std::optional<ThemeFooter> footer;
        std::optional<ThemeColors> colors;
        std::optional<StoreFont> font;
        std::optional<ThemeLayout> layout;
    };
    StoreTheme copyWith(const Changes& c) const;
    // No object gives the default theme; absent or null members give their defaults.
    static StoreTheme withDefaults(const std::optional<QJsonObject>& o = std::nullopt);
    QJsonObject toJson() const;
    bool operator==(const StoreTheme&) const = default;
};

struct StoreDesignData {
    QString slug, name;
    std::optional<QString> logoUrl;
    StoreTheme theme;
    static StoreDesignData fromJson(const QJsonObject& o);
};

// The editor's three presets and its colour rules.
struct StoreTemplate {
    QString id, nameKey, descriptionKey;
    ThemeColors colors;
    StoreFont font;
    ThemeLayout layout;
};
QList<StoreTemplate> storeTemplates();
// The preset whose colours (any letter case), font and layout the theme has, or empty.
QString activeTemplate(const StoreTheme& theme);
StoreTheme applyTemplate(const StoreTheme& theme, const StoreTemplate& preset);
QColor hexToColor(const QString& code);
QString colorToHex(const QColor& colour);

// The store's design on the server: read, save (the logo only when there is one) and
// image uploads for the logo and the slides.
class EcommerceDesignRepository {
public:
    static QCoro::Task<StoreDesignData> fetchTheme();
    static QJsonObject saveBody(const std::optional<QString>& logoUrl, const QString& name, const QString& slug,
        const StoreTheme& theme);
    static QCoro::Task<void> saveTheme(std::optional<QString> logoUrl, QString name, QString slug, StoreTheme theme);
    // The stored image's address, or empty when the server gave none.
    static QCoro::Task<QString> uploadImage(QString filePath);
    static QString imageUrlOf(const QJsonValue& unwrapped);
};

} // namespace brovan::ecommerce
