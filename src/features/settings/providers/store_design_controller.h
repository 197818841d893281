#pragma once

#include "features/settings/providers/store_page_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

namespace ecommerce {
struct StoreTheme;
}

// The store design editor: loads the store's design once, keeps every edit in memory
// and sends the whole theme on save. A save needs "settings.manage" and a load that
// succeeded (else it would post an empty slug and name). Slides are named by a key
// made when they were added, so an upload's image lands on the slide it was started
// for even after another slide was removed.
class StoreDesignController : public StorePageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(QVariantList slides READ slides NOTIFY themeChanged)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY themeChanged)
    Q_PROPERTY(QVariantList templates READ templates NOTIFY themeChanged)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY themeChanged)
    Q_PROPERTY(QString uploadingKey READ uploadingKey NOTIFY stateChanged)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
public:
    explicit StoreDesignController(QObject* parent = nullptr);
    ~StoreDesignController() override;

    QVariantMap theme() const;
    QVariantList slides() const;
    QVariantList columns() const;
    QVariantList templates() const;
    QString logoUrl() const;
    QString uploadingKey() const { return m_uploading; }
    QStringList palette() const;
    bool canSave() const override;
    QString activeTemplate() const;

    Q_INVOKABLE QColor colorOf(const QString& code) const;
    // An image address the previews may load (https, or the company server's own), else "".
    Q_INVOKABLE QString loadableUrl(const QString& url) const;
    Q_INVOKABLE QString codeOf(const QColor& colour) const;
    Q_INVOKABLE void applyTemplate(const QString& id);
    // key: "announcement.enabled", "announcement.text", "sections.brands", "footer.about",
    // "social.facebook", "colors.primary", "font", "layout.radius", ...
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    Q_INVOKABLE void addSlide();
    Q_INVOKABLE void removeSlide(int slideKey);
    Q_INVOKABLE void setSlide(int slideKey, const QString& field, const QString& text);
    Q_INVOKABLE void addColumn();
    Q_INVOKABLE void removeColumn(int column);
    Q_INVOKABLE void setColumnTitle(int column, const QString& text);
    Q_INVOKABLE void addLink(int column);
    Q_INVOKABLE void removeLink(int column, int link);
    Q_INVOKABLE void setLink(int column, int link, const QString& field, const QString& text);
    Q_INVOKABLE void removeLogo();
    Q_INVOKABLE void uploadLogo();
    Q_INVOKABLE void uploadSlideImage(int slideKey);

    QCoro::Task<bool> saveAsync() override;
    // Picks a file and uploads it; the answer goes to the logo or to the slide of that key.
    QCoro::Task<void> pickAndUpload(QString uploadKey);
    QCoro::Task<void> uploadPath(QString uploadKey, QString path);
    const ecommerce::StoreTheme& currentTheme() const { return *m_theme; }
    QList<int> slideKeys() const { return m_slideKeys; }

signals:
    void themeChanged();
    // After the load: the six persistent fields take these texts.
    void fieldsLoaded();

private:
    QCoro::Task<void> loadRecord() override;
    void setTheme(const ecommerce::StoreTheme& theme);
    std::unique_ptr<ecommerce::StoreTheme> m_theme;
    QList<int> m_slideKeys;
    int m_nextSlideKey = 1;
    QString m_slug, m_name;
    std::optional<QString> m_logo;
    QString m_uploading;
    // Uploads still on their way (the logo's and a slide's can overlap): no save until none.
    int m_uploadsRunning = 0;
};

} // namespace brovan
