#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// The web view module ("vesk-webdemo"): the web engine and the view of one demonstration page,
// kept out of the program so that it starts without the engine's libraries and without OpenGL.
// The program loads it when a demonstration is first shown.
namespace vesk::profile {

inline const QString kDemoWebModule = QStringLiteral("vesk-webdemo");
inline constexpr char kDemoWebEntry[] = "vesk_demo_web_module"; // const DemoWebModule *() in the module

struct DemoPageSetup
{
    QString folder;                               // the only files the page may load
    QUrl url;                                     // the page, in the demonstration scheme
    bool dark = false;                            // the appearance, as the page's "data-theme"
    std::function<void(const QUrl &)> openUrl;    // a clicked outside web link
    std::function<void(bool ok)> loadFinished;
};

struct DemoWebModule
{
    // Raised whenever this table or DemoPageSetup changes: a module of another build is refused.
    static constexpr int kVersion = 2;
    int version;
    // Starts the web engine with the profile that serves `folder` (the longest step of the first
    // demonstration), so that createView() finds them ready; later calls do nothing.
    void (*startEngine)(const QString &folder);
    // A transparent web view of the page (a QWebEngineView), a child of `parent`, loading.
    QWidget *(*createView)(const DemoPageSetup &setup, QWidget *parent);
    // Sets the page's appearance at once and for every later load, without a reload.
    void (*setDark)(QWidget *view, bool dark);
};

} // namespace vesk::profile
