#pragma once

#include <QString>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace brovan {

// Key-value preference store. Values read back leniently: a boolean or number stored
// as text (as an INI file keeps everything) is still read as its type.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual std::optional<QVariant> value(const QString& key) const = 0;
    // Each write returns false when the store could not persist it.
    virtual bool setValue(const QString& key, const QVariant& value) = 0;
    virtual bool remove(const QString& key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString& key) const { return value(key).has_value(); }

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    bool setString(const QString& key, const QString& v) { return setValue(key, v); }
    bool setBool(const QString& key, bool v) { return setValue(key, v); }
    bool setInt(const QString& key, qint64 v) { return setValue(key, v); }
    bool setDouble(const QString& key, double v) { return setValue(key, v); }
    // Lists are kept as one JSON array text: an INI store would read a one-element list
    // back as a plain text.
    bool setStringList(const QString& key, const QStringList& v);

    // Removes every key that starts with the prefix; returns how many went.
    int removeWithPrefix(const QString& prefix);
};

// Preferences in an INI file (QSettings) under the configuration directory.
class IniPreferences final : public Preferences {
public:
    explicit IniPreferences(const QString& filePath);
    ~IniPreferences() override;

    std::optional<QVariant> value(const QString& key) const override;
    bool setValue(const QString& key, const QVariant& value) override;
    bool remove(const QString& key) override;
    QStringList keys() const override;
    QString filePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Preferences held in memory; the store of tests. Writes can be made to fail.
class MemoryPreferences final : public Preferences {
public:
    std::optional<QVariant> value(const QString& key) const override
    {
        if (failReads)
            return std::nullopt;
        auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    bool setValue(const QString& key, const QVariant& value) override
    {
        if (failWrites)
            return false;
        m_values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override
    {
        if (failWrites)
            return false;
        m_values.remove(key);
        return true;
    }
    QStringList keys() const override { return m_values.keys(); }

    bool failReads = false;
    bool failWrites = false;

private:
    QHash<QString, QVariant> m_values;
};

} // namespace brovan
