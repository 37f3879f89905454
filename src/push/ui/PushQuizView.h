#pragma once

#include "push/PushQuizModel.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace vesk {
class APIClient;
class Drafts;
class Defaults;
namespace words {
class WordsStore;
}
namespace platform {
class Feedback;
class Speaker;
} // namespace platform
namespace ui {
class FoxReaction;
class NavStack;
class ProgressStrip;
class ScoreBadge;
class ToastCenter;
} // namespace ui
} // namespace vesk

namespace vesk::push::ui {

// What the quiz sheet reaches outside itself.
struct PushQuizSheetServices
{
    APIClient *client = nullptr; // the word screens' calls; always given
    words::WordsStore *words = nullptr; // null: no word list, every term opens its word screen
    vesk::ui::ToastCenter *toast = nullptr;
    platform::Speaker *speaker = nullptr;
    Drafts *drafts = nullptr;               // the word screen's note texts kept through an ended session
    const Defaults *defaults = nullptr;     // the word screen's outside chat sites; always given
    vesk::ui::FoxReaction *fox = nullptr;   // the coach fox's reaction
    platform::Feedback *feedback = nullptr; // success per point, error per mistake
    std::function<void()> dismiss;          // closes the sheet
    PushQuizServices quiz;                  // handed to every new model, with `fox`
};

// The root page of the quiz sheet for a notified term. Each time it appears (the sheet opens,
// or the learner comes back from the word card) it loads the word list if needed and starts a
// new quiz. It shows a waiting fox, the term's word screen when the term is not among the
// learner's words, the running quiz (coach fox, "n / 3", score, progress, the round) or the
// result with a link to the word's card.
class PushQuizView : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    enum class Screen { Waiting, WordScreen, Running, Done };

    PushQuizView(QString term, PushQuizSheetServices services, QWidget *parent = nullptr);
    ~PushQuizView() override;

    // The sheet's whole content: a navigation stack with this view at its root.
    static vesk::ui::NavStack *makeSheet(QString term, PushQuizSheetServices services, QWidget *parent = nullptr);

    const QString &term() const { return m_term; }
    Screen screen() const { return m_screen; }
    PushQuizModel *model() const { return m_model.get(); }
    QWidget *roundView() const { return m_round; }
    QLabel *header() const { return m_header; }
    vesk::ui::ProgressStrip *progress() const { return m_progress; }
    vesk::ui::ScoreBadge *scoreBadge() const { return m_score; }
    QWidget *doneView() const { return m_done; }
    QAbstractButton *openWordButton() const { return m_openWord; }
    QWidget *wordScreen() const { return m_wordScreen; }
    QScrollArea *scrollArea() const { return m_scroll; }

    void appeared() override;
    void disappeared() override;

private:
    QCoro::Task<> start();
    void setModel(std::shared_ptr<PushQuizModel> model);
    void showScreen(Screen screen);
    void showRound();
    void showDone();
    void greet();
    vesk::ui::NavStack *stack() const;

    QString m_term;
    PushQuizSheetServices m_services;
    std::shared_ptr<PushQuizModel> m_model;
    int m_generation = 0;
    Screen m_screen = Screen::Waiting;
    QStackedWidget *m_pages;
    QWidget *m_waiting;
    QWidget *m_running;
    QPointer<QWidget> m_wordScreen;
    QPointer<QWidget> m_done;
    QScrollArea *m_scroll;
    QPointer<QWidget> m_round;
    QLabel *m_header = nullptr;
    vesk::ui::ProgressStrip *m_progress = nullptr;
    vesk::ui::ScoreBadge *m_score = nullptr;
    QPointer<QAbstractButton> m_openWord;
};

} // namespace vesk::push::ui
