#pragma once

#include "core/attachments/attachment_item.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The state behind `AttachmentsSection`: the files of one server record, whether the
// user may add and delete them, and one upload, open or delete at a time. Works online
// only; a record without a server id has nothing to show yet.
class AttachmentsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entityType READ entityType WRITE setEntityType NOTIFY recordChanged)
    Q_PROPERTY(QString entityId READ entityId WRITE setEntityId NOTIFY recordChanged)
    Q_PROPERTY(QStringList permissionKeys READ permissionKeys WRITE setPermissionKeys NOTIFY permissionsChanged)
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY recordChanged)
    Q_PROPERTY(bool online READ online NOTIFY onlineChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY permissionsChanged)
    // Keys a delete needs instead of permissionKeys (none set: the same keys).
    Q_PROPERTY(QStringList deleteKeys READ deleteKeys WRITE setDeleteKeys NOTIFY permissionsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY permissionsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY stateChanged)
    Q_PROPERTY(bool unsupported READ unsupported NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY listChanged)
public:
    explicit AttachmentsController(QObject* parent = nullptr);

    QString entityType() const { return m_entityType; }
    void setEntityType(const QString& type);
    QString entityId() const { return m_entityId; }
    void setEntityId(const QString& id);
    QStringList permissionKeys() const { return m_keys; }
    void setPermissionKeys(const QStringList& keys);
    QStringList deleteKeys() const { return m_deleteKeys; }
    void setDeleteKeys(const QStringList& keys);
    bool canDelete() const;

    bool hasRecord() const { return !m_entityId.isEmpty(); }
    bool online() const;
    bool canManage() const;
    bool canAdd() const;
    bool busy() const { return m_busy; }
    bool uploading() const { return m_progress >= 0; }
    double progress() const { return m_progress < 0 ? 0 : m_progress; }
    int progressPercent() const { return int(std::lround(progress() * 100)); }
    bool unsupported() const { return m_unsupported; }
    bool loading() const;
    QString errorText() const;
    QVariantList items() const;

    // For the size line of a row: 512 B, 2 KB, 1.0 MB.
    static QString sizeText(qint64 bytes);
    // "pdf", "table", "document" or "file" from the MIME type (first match wins).
    static QString iconFor(const std::optional<QString>& mimeType);

    Q_INVOKABLE void retry();
    // Opens the file dialog (document or image) and uploads the chosen file.
    Q_INVOKABLE void addFile();
    Q_INVOKABLE void addImage();
    Q_INVOKABLE void open(int index);
    // Deletes without asking: the view asks first.
    Q_INVOKABLE void remove(int index);
    // The same for the file of that id, as the row captured it: a list that changed
    // meanwhile never makes it act on another file.
    Q_INVOKABLE void openId(const QString& id);
    Q_INVOKABLE void removeId(const QString& id);

    // A photo from the gallery goes up as the picker would give it: at most 2000 wide.
    QCoro::Task<> upload(QString path, bool fromGallery = false);
    QCoro::Task<> openNow(int index);
    QCoro::Task<> removeNow(int index);
    QCoro::Task<> pickAndUpload(bool image);

signals:
    void recordChanged();
    void permissionsChanged();
    void onlineChanged();
    void stateChanged();
    void listChanged();

private:
    // The record's type or id: a new value names another record, whose list and state follow.
    void setRecordPart(QString& part, const QString& value);
    void setBusy(bool busy);
    std::optional<AttachmentItem> itemAt(int index) const;
    int indexOfId(const QString& id) const;
    void toast(const QString& text, bool success);

    QString m_entityType;
    QString m_entityId;
    QStringList m_keys;
    QStringList m_deleteKeys;
    bool m_busy = false;
    double m_progress = -1;
    bool m_unsupported = false;
};

} // namespace brovan
