#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// Where a report's figures came from: the server just now, the copy stored by the last
// good answer, or neither (a screen that then computes local figures labels them so).
enum class ReportSource { Live, Cached, None };

struct ReportResult {
    std::optional<QJsonObject> data; // none for ReportSource::None
    ReportSource source = ReportSource::None;
    std::optional<QDateTime> cachedAt; // only for a cached copy whose time reads
};

// Asks the server for a report (the path carries its query), keeps the last good answer
// per cache key and says where the figures came from. Never fails: no connection, an
// error status, an answer that is no object after the envelope, or a failed write of the
// copy all fall back to the stored copy, or to none.
//
// Copies are stored under the database scope, so another company's figures are never
// shown, and wiped with it (wipeScopeOfDatabase on a reset).
QCoro::Task<ReportResult> fetchReport(QString path, QString cacheKey);

namespace ReportCache {
// The preference key of a caller's cache key in the current scope.
QString storeKey(const QString& cacheKey);
// Forgets every stored copy of the scope that owns the database file.
void wipeScopeOfDatabase(const QString& databaseFile);
// The time of a copy as stored: local, ISO 8601 with milliseconds and no zone.
QString stampText(const QDateTime& t);
} // namespace ReportCache

// The notice above figures that are not fresh: nothing for live figures, the stored
// copy's notice with its time, or the notice for local figures.
class ReportFreshness : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "live", "cached" or "none"
    Q_PROPERTY(QString source READ sourceName WRITE setSourceName NOTIFY changed)
    Q_PROPERTY(QDateTime cachedAt READ cachedAt WRITE setCachedAt NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool cached READ cached NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    // Told of a switch of language, so the notice is worded again in the page's language.
    explicit ReportFreshness(QObject* parent = nullptr);

    static QString sourceName(ReportSource s);
    // " (7/3 09:05)" of the stored time, empty without one.
    static QString stamp(const std::optional<QDateTime>& cachedAt);
    static QString noticeText(ReportSource s, const std::optional<QDateTime>& cachedAt);

    QString sourceName() const { return sourceName(m_source); }
    void setSourceName(const QString& name);
    QDateTime cachedAt() const { return m_cachedAt.value_or(QDateTime()); }
    void setCachedAt(const QDateTime& t);
    bool shown() const { return m_source != ReportSource::Live; }
    bool cached() const { return m_source == ReportSource::Cached; }
    QString text() const { return noticeText(m_source, m_cachedAt); }

signals:
    void changed();

private:
    ReportSource m_source = ReportSource::Live;
    std::optional<QDateTime> m_cachedAt;
};

} // namespace brovan
