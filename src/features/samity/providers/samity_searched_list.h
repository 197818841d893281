#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A desktop register over rows held in memory: the search text, the rows the search
// and the list's own filter leave shown, and the selected record's id, which stays
// while the search hides it. Each list makes its rows in `refilter`, run again on each
// change of the search.
class SamitySearchedList : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE setSelectedId NOTIFY changed)
public:
    explicit SamitySearchedList(QObject* parent = nullptr);

    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    qint64 selectedId() const { return m_selectedId; }
    void setSelectedId(qint64 id);

signals:
    void changed();

protected:
    // Makes `m_rows` again from the list's entries, then tells `changed`.
    virtual void refilter() = 0;

    QVariantList m_rows;

private:
    QString m_search;
    qint64 m_selectedId = 0;
};

} // namespace brovan
