#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brovan {

// A text column whose value repeats down a result (a type, a status): decoded once and
// shared while the next row's bytes (`Statement::readUtf8`) are the same.
class RepeatedText {
public:
    QString of(QByteArrayView utf8)
    {
        if (utf8 != m_bytes) {
            m_bytes = utf8.toByteArray();
            m_text = QString::fromUtf8(utf8);
        }
        return m_text;
    }

private:
    QByteArray m_bytes;
    QString m_text;
};

} // namespace brovan
