#pragma once

#include "core/ui/form_controller.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveQueryBase;

// What the HR screens over one local list share (the leave requests, a register of the
// hub, the attendance roster): whether the list's first read still runs, its error and a
// retry. `changed` tells of the list's rows and failed reads, of the signed-in user's
// keys (the screens' permission flags notify with it) and of a switch of language.
class HrListScreen : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
public:
    explicit HrListScreen(QObject* parent = nullptr);

    bool loading() const;
    QString loadError() const;
    // After a failed read: the list is read again.
    Q_INVOKABLE void retry();

signals:
    void changed();

protected:
    // Shows `list` (none: nothing is listed) instead of the one shown before.
    void showList(LiveQueryBase* list);
    // Rebuilds what the screen derives from the list's rows, before `changed` tells of
    // new rows or of a switch of language (the rows are worded in the page's language).
    virtual void rebuild() { }

    QPointer<LiveQueryBase> m_list;
};

} // namespace brovan
