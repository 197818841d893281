#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// A cart that outlives its form and is stored by a save. `saving` is true while a save
// of the cart runs, whichever form started it, so a form opened again meanwhile cannot
// store the same document a second time. A save freezes the cart: every change is
// refused until it ends, so what leaves the cart when the save succeeds is what was
// stored. The cart holds local ids, so it empties itself when the database is replaced
// or reset, saving or not.
class SavableCart : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit SavableCart(QObject* parent = nullptr);

    bool saving() const { return m_saving; }
    // False when a save of this cart is running already. From here on the cart takes no
    // changes until endSave, which empties it first when the document was stored.
    bool beginSave();
    void endSave(bool stored);
    // Empties the cart unless a save runs.
    Q_INVOKABLE void clear();

signals:
    void changed();
    void savingChanged();

protected:
    // Empties the cart, saving or not, telling `changed` when something went.
    virtual void drop() = 0;

private:
    bool m_saving = false;
};

} // namespace brovan
