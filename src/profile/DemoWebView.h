#pragma once

#include "profile/Tutorials.h"
#include "wordcard/Services.h"

#include <QPointer>
#include <QWebEngineUrlSchemeHandler>
#include <QWidget>

#include <QWebEngineView>
class QWebEngineProfile;

// The tutorials' web demonstrations: local pages served from one resource folder under a
// scheme of our own ("vesk-demo://demo/<file>"), shown on a transparent web view that stays on
// its page: a clicked outside link goes to the system's browser instead.
namespace vesk::profile {

inline constexpr char kDemoScheme[] = "vesk-demo";
inline constexpr char kDemoHost[] = "demo";

// Registers the scheme and shares the GL contexts the web engine needs, and, when the program
// runs as root, lets the engine start without its sandbox (it refuses to run as root with it).
// Call once in main() before the QApplication is made.
void prepareDemoWebEngine();

// Serves the files of one folder, and nothing else.
class DemoSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    explicit DemoSchemeHandler(QString folder, QObject *parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

    // The path of the file `url` names inside `folder`; empty for anything else (another
    // scheme or host, a path with more than one segment, a hidden file, a file not there).
    static QString fileFor(const QUrl &url, const QString &folder);
    static QByteArray mimeTypeFor(const QString &fileName);

private:
    QString m_folder;
};

// The web view of one page of `folder`, made the first time it is shown (the engine starts
// only then), loaded once and never reloaded. The appearance reaches the page as the
// "data-theme" attribute of its root element ("light" or "dark"), kept up to date.
class DemoWebView : public QWidget
{
    Q_OBJECT
public:
    DemoWebView(QString folder, QString fileName, wordcard::UrlOpener openUrl, QWidget *parent = nullptr);

    QWebEngineView *view() const { return m_view; } // none before the first showing
    QUrl pageUrl() const;
    bool hasLoaded() const { return m_loaded; }

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void create();
    void applyTheme();

    QString m_folder;
    QString m_fileName;
    wordcard::UrlOpener m_openUrl;
    QPointer<QWebEngineView> m_view;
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
                                    QWidget *parent = nullptr);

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
    TutorialDemoView(const DemoPage &page, const QString &folder, wordcard::UrlOpener openUrl, QWidget *parent);
    bool m_wide;
    DemoWebView *m_web;
};

} // namespace vesk::profile
