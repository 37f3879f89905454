#include "ui/FontWarmup.h"

#include "core/threads/WorkerPool.h"
#include "ui/SystemFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace vesk::ui {

namespace {

// The fonts still to load, and the text each shapes besides "Aa".
struct Work
{
    QList<QFont> fonts;
    QString text;
};
using Fonts = std::shared_ptr<Work>;

// The reading of the font database under way, if any (GUI thread only).
QFuture<void> &preparation()
{
    static QFuture<void> future;
    return future;
}

void warmNext(QPointer<QObject> context, Fonts fonts, std::function<bool()> keepGoing);

// One font at the next turn of the event loop, while `context` lives.
void scheduleNext(QPointer<QObject> context, Fonts fonts, std::function<bool()> keepGoing)
{
    QTimer::singleShot(0, context, [context, fonts = std::move(fonts), keepGoing = std::move(keepGoing)]() mutable {
        warmNext(context, std::move(fonts), std::move(keepGoing));
    });
}

void warmNext(QPointer<QObject> context, Fonts fonts, std::function<bool()> keepGoing)
{
    if (!context || fonts->fonts.isEmpty() || (keepGoing && !keepGoing()))
        return;
    // The metrics and the shaping of a few letters load the engine, its face and its glyph cache.
    const QFontMetricsF metrics(fonts->fonts.takeFirst());
    metrics.height();
    metrics.horizontalAdvance(QStringLiteral("Aa"));
    if (!fonts->text.isEmpty())
        metrics.horizontalAdvance(fonts->text);
    scheduleNext(context, std::move(fonts), std::move(keepGoing));
}

} // namespace

void warmUpFonts(QObject *context, QList<QFont> fonts, std::function<bool()> keepGoing, QString text)
{
    auto list = std::make_shared<Work>(Work{std::move(fonts), std::move(text)});
    if (preparation().isFinished()) {
        scheduleNext(context, std::move(list), std::move(keepGoing));
        return;
    }
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                     [watcher, context = QPointer<QObject>(context), list, keepGoing]() mutable {
                         watcher->deleteLater();
                         scheduleNext(context, std::move(list), std::move(keepGoing));
                     });
    watcher->setFuture(preparation());
}

void prepareFontDatabase()
{
    if (preparation().isFinished())
        preparation() = QtConcurrent::run(&workerPool(), [] { (void)QFontDatabase::families(); });
}

void finishFontPreparation()
{
    preparation().waitForFinished();
}

QList<QFont> commonFonts()
{
    // First what the first screen's widgets are made with: the application's own font, which a
    // line edit lays its text out in before a screen sets another, and the search fields' text;
    // then what the first frame paints: the tab bar's labels, and a word row's word and pills.
    QList<QFont> fonts{QGuiApplication::font(), systemFont(17)};
    for (const auto &[size, weight] : std::initializer_list<std::pair<qreal, QFont::Weight>>{
             {11, QFont::DemiBold}, {16, QFont::Bold}, {10, QFont::DemiBold}, {14, QFont::DemiBold},
             {14, QFont::Normal}, {15, QFont::Normal}, {15, QFont::DemiBold}, {13, QFont::DemiBold},
             {13, QFont::Bold}, {13, QFont::Normal}, {12, QFont::Normal}, {11, QFont::Bold},
             {16, QFont::DemiBold}, {16, QFont::Normal}, {14, QFont::Bold}, {12, QFont::DemiBold},
             {12, QFont::Bold}, {15, QFont::Bold}, {28, QFont::Black}})
        fonts.append(systemFont(size, weight));
    return fonts;
}

} // namespace vesk::ui
