#pragma once

// The shown texts below an item that hold a Latin digit: what a Bengali page must not
// show outside record data. Covers text items, fields (their text and placeholder) and
// choices (their shown entry); hidden branches are skipped.
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace brovan::test {

inline QStringList latinFigures(QQuickItem* root, const QSet<QString>& records = {})
{
    static const QRegularExpression latin(QStringLiteral("[0-9]"));
    QStringList out;
    const auto check = [&](QQuickItem* item, const char* property) {
        QString text = item->property(property).toString();
        for (const QString& r : records)
            text.remove(r);
        if (text.contains(latin))
            out << QStringLiteral("%1 of %2: \"%3\"").arg(QString::fromLatin1(property), item->objectName(),
                                                        item->property(property).toString().left(80));
    };
    const auto walk = [&](const auto& self, QQuickItem* item) -> void {
        if (!item || !item->isVisible())
            return;
        if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            check(item, "text");
        if (item->inherits("QQuickTextField") || item->inherits("QQuickTextArea"))
            check(item, "placeholderText");
        if (item->inherits("QQuickComboBox"))
            check(item, "displayText");
        for (QQuickItem* child : item->childItems())
            self(self, child);
    };
    walk(walk, root);
    out.removeDuplicates();
    return out;
}

} // namespace brovan::test
