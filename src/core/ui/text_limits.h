#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The longest text each kind of field takes. The server keeps names, codes and notes
// in bounded columns; a field that took more would send what the server refuses, and a
// text of thousands of characters makes every keystroke lay the whole line out again
// (typing one grew slower with each character). Views write `maximumLength:
// TextLimits.name`.
class TextLimits final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int name MEMBER name CONSTANT)
    Q_PROPERTY(int code MEMBER code CONSTANT)
    Q_PROPERTY(int number MEMBER number CONSTANT)
    Q_PROPERTY(int phone MEMBER phone CONSTANT)
    Q_PROPERTY(int email MEMBER email CONSTANT)
    Q_PROPERTY(int note MEMBER note CONSTANT)
    Q_PROPERTY(int search MEMBER search CONSTANT)
public:
    explicit TextLimits(QObject* parent = nullptr) : QObject(parent) { }
    // Names of products, parties, brands, categories, units, warehouses.
    static constexpr int nameLength = 200;
    // SKUs, barcodes, document numbers, references, batch numbers.
    static constexpr int codeLength = 64;
    // A typed number: amounts, quantities, rates.
    static constexpr int numberLength = 20;
    static constexpr int phoneLength = 20;
    static constexpr int emailLength = 254;
    // Notes, descriptions, addresses, reasons.
    static constexpr int noteLength = 1000;
    static constexpr int searchLength = 100;

private:
    int name = nameLength;
    int code = codeLength;
    int number = numberLength;
    int phone = phoneLength;
    int email = emailLength;
    int note = noteLength;
    int search = searchLength;
};

} // namespace brovan
