#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The on-screen Code 128 symbol of a label preview, from the same encoder as the PDF:
// the bars across the whole item and the value under them in 9-pixel text. A value
// the encoder refuses (or an empty one) paints nothing.
class BarcodePainterItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(BarcodePainter)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
public:
    static constexpr double textHeight = 9;

    explicit BarcodePainterItem(QQuickItem* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    void paint(QPainter* painter) override;

signals:
    void valueChanged();

private:
    QString m_value;
};

} // namespace brovan
