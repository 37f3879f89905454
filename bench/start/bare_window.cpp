// The reference: a bare Qt Widgets window of the application's size, from process start to the
// first frame that reaches the X server ("frame <nanoseconds>" on standard output). It stays
// open afterwards, so that bench_start can read its memory; bench_start ends it.
#include "FirstFrame.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_reported)
            return;
        m_reported = true;
        // The frame is flushed to the window after the paint; report once the server has it,
        // as bench_start's runs of the application do.
        QTimer::singleShot(0, [] {
            vesk::bench::syncWithServer();
            vesk::bench::report("frame");
        });
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1100, 760);
    window.show();
    return app.exec();
}
