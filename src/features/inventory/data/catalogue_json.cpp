#include "features/inventory/data/catalogue_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CatalogueJson {

QString textForm(const QJsonValue& v)
{
    return JsonRead::textForm(v);
}

qint64 wholeNumber(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return 0;
    if (v.isDouble()) {
        // JSON has one number kind; an integer is one written without a fraction.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
            // 2.0 arrives as a double equal to 2: the server's whole numbers never carry
            // a fraction, so a value with one is not a whole number.
            return qint64(d);
        }
        return 0;
    }
    bool ok = false;
    const qint64 n = textForm(v).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

double number(const QJsonValue& v)
{
    return JsonRead::number(v);
}

namespace {

// The catalogue is read as strictly as every server answer; only its faults carry the
// catalogue's own kind, which its screens and callers tell apart from others.
template <class Read>
auto strictly(Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const JsonFormatError& e) {
        throw CatalogueFormatError(e.text());
    }
}

} // namespace

std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    return strictly([&] { return JsonRead::textOrNone(o, key); });
}

QString text(const QJsonObject& o, const QString& key, const QString& fallback)
{
    return optionalText(o, key).value_or(fallback);
}

std::optional<bool> optionalBoolean(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return strictly([&] { return JsonRead::boolean(o, key); });
}

bool boolean(const QJsonObject& o, const QString& key, bool fallback)
{
    return optionalBoolean(o, key).value_or(fallback);
}

QJsonArray listOrNull(const QJsonValue& v, const QString& what)
{
    return strictly([&] { return JsonRead::listOrEmpty(v, what); });
}

QJsonObject objectOrNull(const QJsonValue& v, const QString& what)
{
    return strictly([&] { return JsonRead::objectOrEmpty(v, what); });
}

QDateTime dateTime(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    // As every date of the server is read: a time written without an offset is the
    // shop's wall time, not the computer's, so a machine in another zone dates it on
    // the day the server meant.
    return JsonRead::isoDate(QJsonValue(textForm(v))).value_or(QDateTime());
}

QString requiredId(const QJsonObject& o, const QString& what)
{
    const QJsonValue v = o.value(u"id"_s);
    if (!v.isString())
        throw CatalogueFormatError(what + u" without a text \"id\""_s);
    return v.toString();
}

namespace {

// A small reader of JSON text that only walks it: enough to see the order of keys.
class JsonKeyWalker {
public:
    JsonKeyWalker(const QByteArray& text, QString member) : m_s(text), m_member(std::move(member)) { }
    QList<QStringList> run()
    {
        value(false);
        return m_found;
    }

private:
    bool at(char c) const { return m_i < m_s.size() && m_s[m_i] == c; }
    void blanks()
    {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\n' || m_s[m_i] == '\r' || m_s[m_i] == '\t'))
            ++m_i;
    }
    // A string token; gives its decoded text.
    QString string()
    {
        const qsizetype start = m_i;
        ++m_i;
        while (m_i < m_s.size() && m_s[m_i] != '"')
            m_i += m_s[m_i] == '\\' ? 2 : 1;
        ++m_i;
        const QJsonArray one = QJsonDocument::fromJson("[" + m_s.mid(start, m_i - start) + "]").array();
        return one.isEmpty() ? QString() : one.first().toString();
    }
    bool object(bool record)
    {
        ++m_i;
        QStringList keys;
        blanks();
        bool ok = true;
        if (at('}')) {
            ++m_i;
        } else {
            for (;;) {
                blanks();
                if (!at('"'))
                    return false;
                const QString key = string();
                keys.append(key);
                blanks();
                if (!at(':'))
                    return false;
                ++m_i;
                if (!value(key == m_member))
                    return false;
                blanks();
                if (at(',')) {
                    ++m_i;
                    continue;
                }
                ok = at('}');
                ++m_i;
                break;
            }
        }
        if (record && ok)
            m_found.append(keys);
        return ok;
    }
    bool array()
    {
        ++m_i;
        blanks();
        if (at(']')) {
            ++m_i;
            return true;
        }
        for (;;) {
            if (!value(false))
                return false;
            blanks();
            if (at(',')) {
                ++m_i;
                continue;
            }
            const bool ok = at(']');
            ++m_i;
            return ok;
        }
    }
    bool value(bool record)
    {
        blanks();
        if (m_i >= m_s.size() || m_depth >= 200)
            return false;
        ++m_depth;
        bool ok = true;
        if (at('{')) {
            ok = object(record);
        } else if (at('[')) {
            ok = array();
        } else if (at('"')) {
            string();
        } else {
            while (m_i < m_s.size() && !QByteArrayView(",}] \n\r\t").contains(m_s[m_i]))
                ++m_i;
        }
        --m_depth;
        return ok;
    }

    const QByteArray& m_s;
    QString m_member;
    qsizetype m_i = 0;
    int m_depth = 0;
    QList<QStringList> m_found;
};

} // namespace

QList<QStringList> memberKeyOrders(const QByteArray& json, const QString& member)
{
    return JsonKeyWalker(json, member).run();
}

QList<QPair<QString, QString>> inKeyOrder(const QList<QPair<QString, QString>>& pairs, const QStringList& order)
{
    QList<QPair<QString, QString>> out;
    for (const QString& key : order) {
        for (const auto& p : pairs) {
            if (p.first == key) {
                out.append(p);
                break;
            }
        }
    }
    for (const auto& p : pairs)
        if (!order.contains(p.first))
            out.append(p);
    return out;
}

QByteArray textWithOrderedMember(QJsonObject o, const QString& member, const QList<QPair<QString, QString>>& pairs)
{
    // A string's JSON text: the one element of a one-string array, brackets cut.
    const auto quoted = [](const QString& s) {
        const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        return a.mid(1, a.size() - 2);
    };
    o.remove(member);
    QByteArray inner;
    for (const auto& [name, value] : pairs) {
        if (!inner.isEmpty())
            inner += ',';
        inner += quoted(name) + ':' + quoted(value);
    }
    QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    text.chop(1); // the closing brace
    if (!o.isEmpty())
        text += ',';
    return text + quoted(member) + ":{" + inner + "}}";
}

} // namespace brovan::CatalogueJson
