#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace brovan {

// A QR code of `text`, drawn black on white with a quiet zone, as large as fits.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Modules per side, 0 when nothing is drawn.
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString& text);
    int modules() const { return int(m_modules.size()); }
    void paint(QPainter* painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    std::vector<std::vector<bool>> m_modules;
};

} // namespace brovan
