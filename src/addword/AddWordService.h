#pragma once

#include "addword/AddWordRules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace vesk {
class APIClient;
namespace words {
class WordsStore;
}
namespace platform {
class SelectionSource;
}
}

namespace vesk::addword {

// Where the service reports: the floating status panel in the program, a recorder in tests.
class StatusDisplay
{
public:
    virtual ~StatusDisplay() = default;
    virtual void show(StatusKind kind, const QString &text) = 0;
};

// The one road by which a text from outside the window enters the word list: the D-Bus
// AddWord call and `vesk --add-word` (addWord), the tray item, Ctrl+Alt+Z and AddSelection
// (addSelectedWord). Each text is cleaned, checked, sent as a quick add and merged into the
// word list; every step is reported on the status display, never in the window, which is
// usually not in front. Each text runs in a task of its own; nothing is serialised or
// cancelled, and the display shows the latest message.
class AddWordService : public QObject
{
    Q_OBJECT
public:
    AddWordService(APIClient &client, StatusDisplay &status, platform::SelectionSource &selection,
                   QObject *parent = nullptr);

    // Hands over the word list (replacing an earlier one) and starts the texts that arrived
    // before, in arrival order.
    void attach(words::WordsStore *words);
    bool isAttached() const { return m_attached; }

    // A text handed over from outside. Before attach() it waits, silently and in order.
    void addWord(const QString &text);
    QStringList waiting() const { return m_waiting; }

    // Reads the selection and adds it. Works before attach() too: the word is then merged into
    // no list and shows with the next load.
    QCoro::Task<> addSelectedWord();

    // Clean, check, send, merge, report: one text.
    QCoro::Task<> handle(QString text);

private:
    APIClient &m_client;
    StatusDisplay &m_status;
    platform::SelectionSource &m_selection;
    QPointer<words::WordsStore> m_words;
    bool m_attached = false;
    QStringList m_waiting;
};

} // namespace vesk::addword
