/*
 * Puts itself in front of the current Qt message handler and restores that handler on destruction.
 * Qt takes a plain function, so the static handler finds the live object through s_current.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Collects the messages of one logging category while it lives (one capture at a time).
namespace vesk::test {

class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(category)
    {
        // Set before the handler is installed, so the handler finds its object from the first
        // message.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const { return m_lines; }
    QStringList errors() const { return m_errors; }
    void clear()
    {
        m_lines.clear();
        m_errors.clear();
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *self = s_current;
        // Matching messages stop here and are not printed; the rest go on to the previous handler.
        // Warnings and criticals land in both lists.
        if (self && context.category && qstrcmp(context.category, self->m_category) == 0) {
            self->m_lines << message;
            if (type == QtWarningMsg || type == QtCriticalMsg)
                self->m_errors << message;
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    static inline LogCapture *s_current = nullptr;
    // Only the pointer is kept, so the string must outlive the capture.
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
    QStringList m_errors;
};

} // namespace vesk::test
