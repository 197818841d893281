/*
 * Reads typed preferences out of loosely typed storage and keeps them in an INI file. The typed
 * getters fetch a QVariant through the virtual value() and parse its text, so they work alike over
 * any store; an absent or unreadable value gives nullopt. In the INI store, keys pass through
 * iniKey on the way in and are decoded again in keys(). Each write is synced to disk before its
 * result is reported.
 */
#include "platform/preferences.h"

#include "platform/directories.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<QString> Preferences::getString(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    // A list has no single text, so it counts as unreadable here rather than as an empty string.
    if (v->typeId() == QMetaType::QStringList)
        return std::nullopt;
    return v->toString();
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    // A store may hand back a real bool; otherwise the text decides. " TRUE " and "1" give true,
    // while "yes" gives nullopt, not false.
    if (v->typeId() == QMetaType::Bool)
        return v->toBool();
    const QString s = v->toString().trimmed().toLower();
    if (s == u"true"_s || s == u"1"_s)
        return true;
    if (s == u"false"_s || s == u"0"_s)
        return false;
    return std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // The whole text must be an integer that fits 64 bits: " 42 " gives 42, "3.5" gives nullopt.
    const qint64 n = v->toString().trimmed().toLongLong(&ok);
    if (ok)
        return n;
    return std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double n = v->toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(n))
        return n;
    return std::nullopt;
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const
{
    auto v = value(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList();
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(v->toString().toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QStringList out;
    for (const auto& e : doc.array()) {
        // One element of another type rejects the whole list: ["a",1] gives nullopt, while []
        // gives an empty list.
        if (!e.isString())
            return std::nullopt;
        out << e.toString();
    }
    return out;
}

bool Preferences::setStringList(const QString& key, const QStringList& v)
{
    return setValue(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(v)).toJson(QJsonDocument::Compact)));
}

int Preferences::removeWithPrefix(const QString& prefix)
{
    int n = 0;
    // keys() returns a copy, so removing entries does not disturb the loop. An empty prefix
    // matches every key, and a key whose removal fails is not counted.
    for (const auto& k : keys()) {
        if (k.startsWith(prefix) && remove(k))
            ++n;
    }
    return n;
}

struct IniPreferences::Impl {
    explicit Impl(const QString& path) : settings(path, QSettings::IniFormat) { }
    mutable QSettings settings;
};

// The file holds who signs in where: only its owner reads it. QSettings writes a new file
// and renames it over the old one, so the mode is set again after every write.
IniPreferences::IniPreferences(const QString& filePath) : d(std::make_unique<Impl>(filePath))
{
    if (QFile::exists(filePath))
        Directories::keepFilePrivate(filePath);
}
// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
IniPreferences::~IniPreferences() = default;

// QSettings treats '/' as a group separator and INI files mangle some keys; the keys
// are escaped so that any text is a key of its own.
static QString iniKey(const QString& key)
{
    // "user/name" becomes "user%2Fname", one flat key instead of a key in a group. The encoded
    // text is pure ASCII, so Latin-1 holds it without loss.
    return QString::fromLatin1(QUrl::toPercentEncoding(key, "_-.:"));
}

std::optional<QVariant> IniPreferences::value(const QString& key) const
{
    const QString k = iniKey(key);
    if (!d->settings.contains(k))
        return std::nullopt;
    return d->settings.value(k);
}

bool IniPreferences::setValue(const QString& key, const QVariant& value)
{
    d->settings.setValue(iniKey(key), value);
    // sync writes the file now: the mode is then set on the new file, and status() covers this
    // write instead of a later one.
    d->settings.sync();
    Directories::keepFilePrivate(d->settings.fileName());
    return d->settings.status() == QSettings::NoError;
}

bool IniPreferences::remove(const QString& key)
{
    d->settings.remove(iniKey(key));
    d->settings.sync();
    Directories::keepFilePrivate(d->settings.fileName());
    return d->settings.status() == QSettings::NoError;
}

QStringList IniPreferences::keys() const
{
    QStringList out;
    // Decoded back to the callers' own keys, which removeWithPrefix compares with its prefix and
    // passes to remove, where they are encoded again.
    for (const auto& k : d->settings.allKeys())
        out << QUrl::fromPercentEncoding(k.toLatin1());
    return out;
}

QString IniPreferences::filePath() const { return d->settings.fileName(); }

} // namespace brovan
