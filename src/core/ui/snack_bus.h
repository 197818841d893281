#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The way C++ work (exports, attachments) reaches the window's snack bar: a
// `SnackBarHost` attaches itself and shows what is posted here. Without an attached
// host nothing is shown and the work still runs.
class SnackBus final : public QObject, public CppOwnedSingleton<SnackBus> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Snacks)
    QML_SINGLETON
    Q_PROPERTY(bool hasHost READ hasHost NOTIFY hostsChanged)
public:
    static constexpr int defaultMs = 4000;

    static SnackBus& instance();

    bool hasHost() const { return m_hosts > 0; }
    Q_INVOKABLE void attach();
    Q_INVOKABLE void detach();

    // kind: "default", "success" or "error".
    Q_INVOKABLE void show(const QString& text, const QString& kind = QStringLiteral("default"), int durationMs = defaultMs);
    Q_INVOKABLE void hide();

    // What was last posted (tests, and a host that attaches late).
    QString lastText() const { return m_lastText; }
    QString lastKind() const { return m_lastKind; }
    int lastDurationMs() const { return m_lastMs; }
    bool showing() const { return m_showing; }
    static void resetForTests();

signals:
    void showRequested(const QString& text, const QString& kind, int durationMs);
    void hideRequested();
    void hostsChanged();

private:
    explicit SnackBus(QObject* parent = nullptr) : QObject(parent) { }
    int m_hosts = 0;
    QString m_lastText;
    QString m_lastKind;
    int m_lastMs = 0;
    bool m_showing = false;
};

} // namespace brovan
