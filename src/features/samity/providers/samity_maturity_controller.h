#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The savings maturity buckets: active accounts matured (due today or before), due
// within 30 days, and the accounts no longer active; each with its total and rows. The
// day counts are taken again at every change of the lists, from the clock's today.
class SamityMaturityController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // 0 matured, 1 due soon, 2 settled
    Q_PROPERTY(int bucket READ bucket WRITE setBucket NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The accounts' latest read failed: its text, else empty.
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    // {id, member, accountNo, scheme, balance, last}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    explicit SamityMaturityController(QObject* parent = nullptr);
    ~SamityMaturityController() override;

    int bucket() const;
    void setBucket(int b);
    bool loading() const;
    QString loadError() const;
    // Reads the accounts again (after a failed read).
    Q_INVOKABLE void retry();
    QVariantList rows() const;
    int count() const;
    QString totalText() const;
    double total() const;

signals:
    void changed();

private:
    void rebuild();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
