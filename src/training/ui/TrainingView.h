#pragma once

#include "training/TrainingSession.h"
#include "training/ui/StepBlocks.h"
#include "ui/PaintedBackground.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

class QLabel;

// The training session screen, shown in the full-size sheet: the session's states (loading,
// messages, preparing, the steps under the top bar, the summary) and the pause overlay. It owns
// the session's rules and the view of the current step, made anew for every step.
namespace vesk::training::ui {

class PauseOverlay;
class PreparingView;
class SessionCompleteView;
class TrainingTopBar;

// The training screen's background: the window colour under a faint wash of the accent.
class TrainingBackground : public vesk::ui::ThemedWidget, public vesk::ui::PaintedBackground
{
    Q_OBJECT
public:
    explicit TrainingBackground(QWidget *parent = nullptr) : ThemedWidget(parent) {}
    QColor paintedBackground(const QRect &) const override;

protected:
    void paintEvent(QPaintEvent *) override;
};

class TrainingView : public TrainingBackground
{
    Q_OBJECT
public:
    struct Services
    {
        TrainingSession::Services session; // its fox is the one below
        vesk::ui::FoxReaction *fox = nullptr; // the coach fox the steps show
        std::function<void(bool success)> feedback; // the answer cue; empty: none
        std::function<void()> dismiss;              // closes the sheet
    };

    explicit TrainingView(Services services, QWidget *parent = nullptr);
    ~TrainingView() override;

    TrainingSession &session() const { return *m_session; }
    QWidget *currentContent() const { return m_current; }
    QWidget *stepView() const { return m_stepView; }
    TrainingTopBar *topBar() const { return m_topBar; }
    PauseOverlay *pauseOverlay() const { return m_pause; } // none until the first pause
    // The message of a message state, and its close button.
    QLabel *messageLabel() const { return m_messageLabel; }
    QAbstractButton *messageCloseButton() const { return m_messageClose; }

protected:
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void refresh();
    void buildStepView();
    void showContent(QWidget *content);
    QWidget *messageBlock(const QString &text);
    QWidget *loadingBlock();
    void setPausedEverywhere(bool paused);
    void showPause(bool paused);
    // The control of the current step the keyboard starts on.
    QWidget *stepAnswer() const;

    Services m_services;
    TrainingSession *m_session;
    StepServices m_stepServices;
    TrainingSession::Phase m_shown = TrainingSession::Phase::Loading;
    QString m_shownMessage;
    QWidget *m_current = nullptr;
    QWidget *m_stepPage = nullptr;
    QWidget *m_stepView = nullptr;
    TrainingTopBar *m_topBar = nullptr;
    PreparingView *m_preparing = nullptr;
    SessionCompleteView *m_summary = nullptr;
    QLabel *m_messageLabel = nullptr;
    QAbstractButton *m_messageClose = nullptr;
    PauseOverlay *m_pause = nullptr;
    QPointer<QWidget> m_resumeFocus; // where the keyboard was when the step was paused
    bool m_closed = false;
    bool m_painted = false; // the screen's first frame is done
    bool m_stepDue = false; // a step waits for it
};

} // namespace vesk::training::ui
