#pragma once

#include "platform/ModuleLoader.h"
#include "profile/DemoFiles.h"
#include "profile/Tutorials.h"
#include "wordcard/ui/Services.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace vesk::profile {
struct DemoWebModule;
}

// The tutorials' web demonstrations: local pages served from one resource folder under a
// scheme of our own ("vesk-demo://demo/<file>"), shown on a transparent web view that stays on
// its page: a clicked outside link goes to the system's browser instead. The web engine lives
// in the web view module, loaded the first time a page is shown.
namespace vesk::profile::ui {

// The web view of one page of `folder`, made the first time it is shown (the engine starts
// only then), loaded once and never reloaded. Until the view is there a spinner stands in its
// place: the module loads on a background thread, and starting the engine and making the view
// each take a turn of the event loop of their own, so the window goes on answering meanwhile.
// The appearance reaches the page as the "data-theme" attribute of its root element ("light"
// or "dark"), kept up to date. Without the module (not installed, or of another build) it says
// so in the page's place.
class DemoWebView : public QWidget
{
    Q_OBJECT
public:
    DemoWebView(QString folder, QString fileName, wordcard::UrlOpener openUrl, platform::ModuleLoader modules,
                QWidget *parent = nullptr);

    QWidget *view() const { return m_view; } // the engine's view; none until the first showing made it
    QWidget *loadingSpinner() const { return m_spinner; } // while the view is being made
    QLabel *unavailableNotice() const { return m_notice; } // shown when the module could not be used
    QUrl pageUrl() const { return DemoFiles::pageUrl(m_fileName); }
    bool hasLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeModuleStep();
    void startEngineStep();
    void createViewStep();
    void showUnavailable(const QString &error);

    QString m_folder;
    QString m_fileName;
    wordcard::UrlOpener m_openUrl;
    platform::ModuleLoader m_modules;
    QPointer<QWidget> m_view;
    QLabel *m_notice = nullptr;
    QWidget *m_spinner = nullptr;
    const DemoWebModule *m_module = nullptr;
    bool m_loaded = false;
};

// The demonstration section of a tutorial page: the page fitted at 16:9 (at most 420 high)
// when wide, 9:16 (at most 520 high) when tall, centred, with rounded corners.
class TutorialDemoView : public QWidget
{
    Q_OBJECT
public:
    // None when `name` has no page in `folder`: the tutorial page then has no such section.
    static TutorialDemoView *create(const QString &name, const QString &folder, wordcard::UrlOpener openUrl,
                                    platform::ModuleLoader modules, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    DemoWebView *webView() const { return m_web; }
    // The rectangle of the page inside this view for its current size.
    QRect pageRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TutorialDemoView(const DemoPage &page, const QString &folder, wordcard::UrlOpener openUrl,
                     platform::ModuleLoader modules, QWidget *parent);
    bool m_wide;
    DemoWebView *m_web;
};

} // namespace vesk::profile::ui
