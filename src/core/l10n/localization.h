#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <memory>
#include <optional>
#include <QObject>
#include <QTranslator>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// The localisation engine: one JSON file per locale ("bn", "en") with dotted keys.
// A key resolves in the current language, then in English, then to the key itself.
// Views write qsTr("auto.save"): the engine is installed as the application's Qt
// translator, so switching the language re-evaluates every such binding. Named
// arguments ("{count}", "{amount}", "{name}") are filled with `fill` or `t`.
// A text that differs by number is a group of forms ("key": {"one": "...", "other":
// "..."}): `t` picks the form by its "count" argument (a number, or a figure in either
// script), qsTr by its n; a locale that has one form for all keeps a plain text.
class Localization final : public QObject, public CppOwnedSingleton<Localization> {
    Q_OBJECT
    QML_NAMED_ELEMENT(I18n)
    QML_SINGLETON
    // Views that switch the language write this: the choice is kept for the next start.
    Q_PROPERTY(QString language READ language WRITE chooseLanguage NOTIFY languageChanged)
    Q_PROPERTY(bool bengali READ isBengali NOTIFY languageChanged)
    Q_PROPERTY(double textScale READ textScale NOTIFY languageChanged)
    // The font of the root window: under Bengali the controls that draw in the style's
    // control font (labels, buttons, list items, the popups' own font) take the text scale
    // too; otherwise each control keeps the style's size. In both languages it keeps
    // the labels' own case over the style's capitals. Fields,
    // combo boxes, menus and dialog titles, which the style sizes apart, and every text
    // with a size of its own take their sizes from the type scale of AppTheme.
    Q_PROPERTY(QFont controlFont READ controlFont NOTIFY languageChanged)
public:
    static constexpr auto startLanguage = "bn";
    static constexpr auto fallbackLanguage = "en";
    static constexpr auto languageKey = "language";
    // The Material style's size of its default control text.
    static constexpr int styleControlPixelSize = 14;

    static Localization& instance();

    // Reads every "<locale>.json" of the directory (a resource path works too).
    // Returns false when a file is missing or is not a JSON object.
    bool load(const QString& directory);
    bool loadBundled() { return load(QStringLiteral(":/assets/translations")); }
    // Replaces the table of one locale; nested objects become dotted keys.
    void setTable(const QString& locale, const QJsonObject& table);

    QString language() const { return m_language; }
    // Switches for this run only.
    void setLanguage(const QString& code);
    // The user's choice: switches and stores it in the preferences.
    Q_INVOKABLE void chooseLanguage(const QString& code);
    // At start: the language the user last chose, else the start language.
    void restoreChosen();
    QFont controlFont() const;
    bool isBengali() const { return m_language == QLatin1String("bn"); }
    // Bengali text is drawn a little larger, whatever the system's text size.
    double textScale() const { return isBengali() ? 1.12 : 1.0; }
    QStringList supportedLanguages() const { return {QStringLiteral("en"), QStringLiteral("bn")}; }

    Q_INVOKABLE QString t(const QString& key, const QVariantMap& args = {}) const;
    Q_INVOKABLE QString fill(const QString& text, const QVariantMap& args) const;
    bool has(const QString& key, const QString& locale) const;

    // Re-evaluates qsTr bindings of this engine when the language changes.
    void attachEngine(QQmlEngine* engine);
    // Installs the Qt translator that serves qsTr from these tables.
    void install();

signals:
    void languageChanged();

private:
    explicit Localization(QObject* parent = nullptr);
    // The text of the key; for a group of plural forms, the form for count (none: "other").
    QString lookup(const QString& key, std::optional<double> count = std::nullopt) const;
    // A text of Qt's own widgets (context: its class) in the current language, or none,
    // which leaves Qt's English.
    QString qtText(QLatin1StringView context, const QString& sourceText) const;
    friend class JsonTranslator;

    QHash<QString, QHash<QString, QString>> m_tables; // locale -> key -> text
    QString m_language = QString::fromLatin1(startLanguage);
    QList<QQmlEngine*> m_engines;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace brovan
