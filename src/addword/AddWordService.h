#pragma once

#include "addword/AddWordRules.h"
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <stop_token>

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
    // How long a done or warning message stays on screen.
    static constexpr Millis kShownFor{2800};

    virtual ~StatusDisplay() = default;
    virtual void show(StatusKind kind, const QString &text) = 0;
};

// The one road by which a text from outside the window enters the word list: the D-Bus
// AddWord call and `vesk --add-word` (addWord), the tray item, Ctrl+Alt+Z and AddSelection
// (addSelectedWord). Each text is cleaned, checked, sent as a quick add and merged into the
// word list; every step is reported on the status display, never in the window, which is
// usually not in front. Each text runs in a task of its own; nothing is serialised or
// cancelled. Outcomes of texts on their way together (two --add-word, a key press while a text
// is being added) take turns on the display, each for its time there (StatusDisplay::kShownFor),
// and a warning among them names its text; meanwhile an "Adding" message waits for the outcomes
// before it.
class AddWordService : public QObject
{
    Q_OBJECT
public:
    AddWordService(APIClient &client, StatusDisplay &status, platform::SelectionSource &selection,
                   QObject *parent = nullptr);
    ~AddWordService() override;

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
    void showWorking(const QString &cleaned);
    // Shows `outcome` of `cleaned` (empty: no text), now or in its turn; `together`: the text
    // was on its way beside others.
    void report(Status outcome, const QString &cleaned, bool together = false);
    // Keeps each outcome on the display for its time while more are to come.
    QCoro::Task<> takeTurns();

    APIClient &m_client;
    StatusDisplay &m_status;
    platform::SelectionSource &m_selection;
    QPointer<words::WordsStore> m_words;
    bool m_attached = false;
    QStringList m_waiting;
    struct Adding
    {
        QString text;          // cleaned
        bool together = false; // another text was on its way beside it
    };
    QList<Adding> m_adding;   // the texts on their way, oldest first
    QList<Status> m_outcomes; // waiting for their turn on the display
    bool m_takingTurns = false;
    std::stop_source m_lifetime;
};

} // namespace vesk::addword
