#include "core/l10n/localization.h"

#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QQmlEngine>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Serves qsTr() from the JSON tables: the source text is the key.
class JsonTranslator final : public QTranslator {
public:
    explicit JsonTranslator(const Localization& l10n) : m_l10n(l10n) { }
    QString translate(const char* context, const char* sourceText, const char*, int n) const override
    {
        if (!sourceText)
            return {};
        // Qt's own dialogs (the file dialog, its model, the standard buttons) ask by their
        // class and English text; Qt ships no Bengali for them, so the page's language
        // answers from the "qt.<class>" group, and Qt keeps its English where it has none.
        // A text of ours asked under such a context still finds its key below.
        if (context && context[0] == 'Q' && context[1] >= 'A' && context[1] <= 'Z')
            if (QString qt = m_l10n.qtText(QLatin1StringView(context), QString::fromUtf8(sourceText)); !qt.isEmpty())
                return qt;
        return m_l10n.lookup(QString::fromUtf8(sourceText), n >= 0 ? std::optional<double>(n) : std::nullopt);
    }
    bool isEmpty() const override { return false; }

private:
    const Localization& m_l10n;
};

Localization::Localization(QObject* parent) : QObject(parent) { }

Localization& Localization::instance()
{
    static Localization* l = new Localization();
    return *l;
}

static void flatten(const QJsonObject& o, const QString& prefix, QHash<QString, QString>& out)
{
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        if (it.value().isObject())
            flatten(it.value().toObject(), key, out);
        else if (it.value().isString())
            out.insert(key, it.value().toString());
    }
}

void Localization::setTable(const QString& locale, const QJsonObject& table)
{
    QHash<QString, QString> flat;
    flatten(table, QString(), flat);
    m_tables.insert(locale, flat);
}

bool Localization::load(const QString& directory)
{
    bool ok = true;
    for (const auto& locale : supportedLanguages()) {
        QFile f(QDir(directory).filePath(locale + u".json"_s));
        if (!f.open(QIODevice::ReadOnly)) {
            ok = false;
            continue;
        }
        QJsonParseError err{};
        const auto doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning("translation file %s is not a JSON object", qPrintable(f.fileName()));
            ok = false;
            continue;
        }
        setTable(locale, doc.object());
    }
    return ok;
}

void Localization::setLanguage(const QString& code)
{
    const QString next = supportedLanguages().contains(code) ? code : QString::fromLatin1(fallbackLanguage);
    // The process's locale follows the language from the first call, the start language
    // too, not only after a switch: Qt's own widgets (the file dialog's dates and sizes)
    // write in it.
    const QLocale locale(next == u"bn"_s ? QLocale::Bengali : QLocale::English,
        next == u"bn"_s ? QLocale::Bangladesh : QLocale::UnitedStates);
    if (QLocale() != locale)
        QLocale::setDefault(locale);
    if (next == m_language)
        return;
    m_language = next;
    emit languageChanged();
    for (auto* e : std::as_const(m_engines))
        e->retranslate();
}

void Localization::chooseLanguage(const QString& code)
{
    setLanguage(code);
    Platform::preferences().setString(QString::fromLatin1(languageKey), m_language);
}

void Localization::restoreChosen()
{
    const auto stored = Platform::preferences().getString(QString::fromLatin1(languageKey));
    setLanguage(stored && supportedLanguages().contains(*stored) ? *stored : QString::fromLatin1(startLanguage));
}

QFont Localization::controlFont() const
{
    QFont f;
    // A font with no property set leaves every control at the style's own size.
    f.setResolveMask(0);
    // Labels as written: the style draws buttons, tabs and tool buttons in capitals,
    // which turns "SMS" and "WhatsApp" and every sentence-case label into shouting.
    // Set here, every control of the window inherits it over the style's default.
    f.setCapitalization(QFont::MixedCase);
    if (isBengali())
        f.setPixelSize(qRound(styleControlPixelSize * textScale()));
    return f;
}

bool Localization::has(const QString& key, const QString& locale) const
{
    auto it = m_tables.constFind(locale);
    return it != m_tables.constEnd() && it->contains(key);
}

namespace {

// English's rule, which the tables' "one" and "other" follow: one for exactly 1.
QString pluralForm(double count)
{
    return count == 1 ? u"one"_s : u"other"_s;
}

// A count given as a figure (grouped, in Bengali or Latin digits), or none.
std::optional<double> countOf(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    QString latin;
    for (const QChar c : value.toString().trimmed()) {
        if (c.unicode() >= 0x09E6 && c.unicode() <= 0x09EF)
            latin += QChar(u'0' + (c.unicode() - 0x09E6));
        else if (c != u',')
            latin += c;
    }
    bool ok = false;
    const double v = latin.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

QString Localization::lookup(const QString& key, std::optional<double> count) const
{
    for (const QString& locale : {m_language, QString::fromLatin1(fallbackLanguage)}) {
        auto table = m_tables.constFind(locale);
        if (table == m_tables.constEnd())
            continue;
        auto it = table->constFind(key);
        if (it != table->constEnd() && !it->isEmpty())
            return *it;
        // A group of plural forms: the one for the count, else "other".
        const QString form = key + u'.' + pluralForm(count.value_or(2));
        for (const QString& k : {form, key + u".other"_s}) {
            auto p = table->constFind(k);
            if (p != table->constEnd() && !p->isEmpty())
                return *p;
        }
    }
    return key;
}

QString Localization::qtText(QLatin1StringView context, const QString& sourceText) const
{
    auto table = m_tables.constFind(m_language);
    if (table == m_tables.constEnd())
        return {};
    return table->value(u"qt."_s + context + u'.' + sourceText);
}

QString Localization::fill(const QString& text, const QVariantMap& args) const
{
    if (args.isEmpty() || !text.contains(u'{'))
        return text;
    static const QRegularExpression placeholder(u"\\{([A-Za-z_][A-Za-z0-9_]*)\\}"_s);
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // An argument that was not given stays visible as written, so a missing value
        // shows up in review instead of vanishing.
        if (!args.contains(name)) {
            out += m.captured(0);
        } else {
            const QVariant value = args.value(name);
            // A count or an amount given as a number is written in the interface's digits.
            const bool number = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::UInt
                || value.typeId() == QMetaType::ULongLong;
            out += number && isBengali() ? Fmt::toBengaliDigits(value.toString()) : value.toString();
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString pageName(const QString& name, const QString& nameBn)
{
    if (!nameBn.trimmed().isEmpty() && (Localization::instance().isBengali() || name.trimmed().isEmpty()))
        return nameBn;
    return name;
}

QString Localization::t(const QString& key, const QVariantMap& args) const
{
    return fill(lookup(key, countOf(args.value(u"count"_s))), args);
}

void Localization::attachEngine(QQmlEngine* engine)
{
    if (!engine || m_engines.contains(engine))
        return;
    m_engines.append(engine);
    connect(engine, &QObject::destroyed, this, [this, engine] { m_engines.removeAll(engine); });
}

void Localization::install()
{
    if (m_translator)
        return;
    m_translator = std::make_unique<JsonTranslator>(*this);
    QCoreApplication::installTranslator(m_translator.get());
}

} // namespace brovan
