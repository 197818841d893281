#pragma once

#include "core/utils/typed_number.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// How the settings pages read the tenant document and lay themselves out: pure
// functions, shared by the controllers and (through SettingsValues) the views.
namespace SettingsRead {

// A lenient number: absent gives 0, any other value is read from its text form
// (blanks around it ignored, decimal and exponent forms taken); what does not read,
// or reads as infinity or NaN, gives 0.
double num(const QJsonValue& v);
// A whole number with a fallback: absent or null give the fallback, a number that is
// whole gives itself, a text of a whole number gives it; anything else the fallback.
// QJsonValue keeps no difference between 3 and 3.0, so a whole-valued decimal reads as
// that whole number.
int integer(const QJsonValue& v, int fallback);
// A text member: a text is taken, a number gives its text form, null, absent, a flag,
// a list or an object give the fallback (a wrong-typed key never stops a page opening).
QString text(const QJsonValue& v, const QString& fallback = QString());
// Flags: one that defaults to off is on only for true; one that defaults to on is off
// only for false.
inline bool onlyTrue(const QJsonValue& v) { return v.isBool() && v.toBool(); }
inline bool unlessFalse(const QJsonValue& v) { return !(v.isBool() && !v.toBool()); }

// The switch of a module flag as the features page shows it: true when stored true;
// when absent, on exactly for the default-on flags; any other stored value is off.
bool featureFlagOn(const QJsonObject& flags, const QString& key);
bool featureFlagDefaultsOn(const QString& key);

// The two columns of the hub: children cut into groups at each header (a list that
// does not start with one still makes a first group), each group to the column with
// fewer children placed so far, a tie to the left. Gives the child indices per column.
struct Columns {
    QList<int> left;
    QList<int> right;
};
Columns settingsLayout(const QList<bool>& isHeader);

// A value to the nearest whole number, halves up, as text ("13" for 12.6).
QString wholeText(double v);
// The rate field's text: a whole rate without decimals (15), any other as it is (7.5).
QString rateText(double v);
// The rate a save writes: the stored rate while the field still holds the text it
// started with (and that rate is one); otherwise the typed number when it is a rate
// from 0 to 100, else nothing and the reason (the empty text included).
TypedNumber rateToWrite(const QString& typed, const QString& startText, double storedRate);
// The reason a text is refused for its length (more than `max` characters once
// trimmed), empty when it fits. The controller checks it: a view's own limit is only
// one way in.
QString lengthError(const QString& text, int max);

// The custom-field lists: only the object members of a list (anything else is empty).
QJsonArray fieldsOf(const QJsonValue& v);
// The list with one definition added (index < 0) or replaced in its place; none when
// the key or the label is empty after trimming. The list given is not changed.
std::optional<QJsonArray> withField(const QJsonArray& list, int index, const QString& key, const QString& label,
    const QString& type, bool required);
QJsonArray withoutField(const QJsonArray& list, int index);

} // namespace SettingsRead

// The same readers for the views.
class SettingsValues final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static SettingsValues* create(QQmlEngine*, QJSEngine*);

    // kinds: one text per child, "header" for a category header. {left: [...], right: [...]}.
    Q_INVOKABLE QVariantMap layout(const QStringList& kinds) const;
    Q_INVOKABLE QString wholeText(double v) const { return SettingsRead::wholeText(v); }
    Q_INVOKABLE double num(const QVariant& v) const;
    // A typed decimal through the shared number reader; undefined when it is none.
    Q_INVOKABLE QVariant typedNumber(const QString& text) const;
    // A typed whole number; undefined when it is none.
    Q_INVOKABLE QVariant typedWhole(const QString& text) const;
    // "key · type label[ · required]".
    Q_INVOKABLE QString fieldSubtitle(const QVariantMap& field) const;
    // The new list, or undefined when key or label is blank.
    Q_INVOKABLE QVariant withField(const QVariantList& list, int index, const QString& key, const QString& label,
        const QString& type, bool required) const;
    Q_INVOKABLE QVariantList withoutField(const QVariantList& list, int index) const;
    // [{value, label}] of the custom-field types, translated at each call.
    Q_INVOKABLE QVariantList fieldTypes() const;

private:
    SettingsValues() = default;
};

} // namespace brovan
