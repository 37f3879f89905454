#pragma once

#include "platform/BackgroundWork.h"
#include "platform/TextRecognizer.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

// A recogniser that gives scripted lines for any picture, and remembers whether it was ever
// called on the GUI thread and the scheduling priority (nice value) of its last call.
namespace vesk::test {

class FakeTextRecognizer : public platform::TextRecognizer
{
public:
    QList<platform::RecognizedLine> lines;

    QList<platform::RecognizedLine> recognize(const QByteArray &imageData) const override
    {
        QMutexLocker lock(&m_mutex);
        ++m_calls;
        m_last = imageData;
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            m_onGuiThread = true;
        m_nice = platform::currentThreadNice();
        return lines;
    }

    int calls() const { QMutexLocker lock(&m_mutex); return m_calls; }
    bool calledOnGuiThread() const { QMutexLocker lock(&m_mutex); return m_onGuiThread; }
    QByteArray lastImage() const { QMutexLocker lock(&m_mutex); return m_last; }
    int lastNice() const { QMutexLocker lock(&m_mutex); return m_nice; }

    // A line of full confidence, `height` tall, its box's bottom at `bottom`.
    static platform::RecognizedLine line(const QString &text, double confidence = 1.0, double bottom = 0.5,
                                         double height = 0.1)
    {
        return {text, confidence, QRectF(0.1, bottom, 0.8, height)};
    }

private:
    mutable QMutex m_mutex;
    mutable int m_calls = 0;
    mutable bool m_onGuiThread = false;
    mutable int m_nice = 0;
    mutable QByteArray m_last;
};

} // namespace vesk::test
