#pragma once

#include "core/fox/FoxMood.h"
#include "training/TrainingModel.h"
#include "ui/RoundIconButton.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vesk::ui {
class PrimaryButton;
class SecondaryButton;
class RoundIconButton;
} // namespace vesk::ui

// The pieces of the session screen around and instead of the steps: the top bar, the pause
// overlay, the preparing screen and the summary. They show what they are given and each button
// only emits its signal.
namespace vesk::training::ui {

// A thin capsule bar filled to a fraction in the accent colour.
class ProgressLine : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressLine(int maxWidth = QWIDGETSIZE_MAX, QWidget *parent = nullptr);
    void setFraction(qreal fraction);
    qreal fraction() const { return m_fraction; }
    QSize sizeHint() const override { return {200, 4}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_fraction = 0;
};

// Close, the session's progress, pause; under them the step's section label and "3 / 12".
class TrainingTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit TrainingTopBar(QWidget *parent = nullptr);
    void setStep(int index, int total, const QString &label);

    static qreal fraction(int index, int total) { return total >= 1 ? qreal(index) / qreal(total) : 0.0; }
    QString counterText() const;
    QString labelText() const;
    ProgressLine *progress() const { return m_progress; }
    QAbstractButton *closeButton() const;
    QAbstractButton *pauseButton() const;

Q_SIGNALS:
    void closeClicked();
    void pauseClicked();

private:
    vesk::ui::RoundIconButton *m_close;
    vesk::ui::RoundIconButton *m_pause;
    ProgressLine *m_progress;
    QLabel *m_label;
    QLabel *m_counter;
};

// Laid over the whole session while it is paused: a dimmed layer and a card with Resume and
// Exit. Clicks on the dimmed layer do nothing.
class PauseOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit PauseOverlay(QWidget *parent = nullptr);
    QAbstractButton *resumeButton() const;
    QAbstractButton *exitButton() const;

Q_SIGNALS:
    void resumeClicked();
    void exitClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    // Escape is Resume: the pause screen is the top layer, and only it goes.
    void keyPressEvent(QKeyEvent *event) override;

private:
    vesk::ui::PrimaryButton *m_resume;
    vesk::ui::SecondaryButton *m_exit;
};

// The wait while the words' cards are prepared: a spinner, a title, progress and "done / total".
class PreparingView : public QWidget
{
    Q_OBJECT
public:
    explicit PreparingView(QWidget *parent = nullptr);
    void setProgress(int done, int total);
    QString counterText() const;
    QString subtitleText() const;
    ProgressLine *progress() const { return m_progress; }

private:
    QLabel *m_subtitle;
    ProgressLine *m_progress;
    QLabel *m_counter;
};

// The end of a session: the fox in the mood of the result, the accuracy, the counts, a card of
// results and the buttons to train again or go back.
class SessionCompleteView : public QWidget
{
    Q_OBJECT
public:
    explicit SessionCompleteView(QWidget *parent = nullptr);
    void setStats(const SessionStats &stats);

    // Correct answers of all answered, rounded half away from zero; 100 with nothing answered.
    static int accuracyPercent(const SessionStats &stats);
    static vesk::FoxMood summaryMood(const SessionStats &stats);
    // The rows of the results card that show: label key and value text, in order.
    struct ResultRow
    {
        QString labelKey;
        QString value;
        vesk::ui::ColorToken color;
    };
    static QList<ResultRow> resultRows(const SessionStats &stats);

    QString accuracyText() const;
    QStringList rowTexts() const; // "label: value" per shown row
    vesk::FoxMood foxMood() const;
    QAbstractButton *retryButton() const;
    QAbstractButton *backButton() const;

Q_SIGNALS:
    void retryClicked();
    void backClicked();

private:
    QWidget *m_foxBox;
    QLabel *m_accuracy;
    QLabel *m_summary;
    QWidget *m_card;
    QVBoxLayout *m_rows;
    vesk::ui::PrimaryButton *m_retry;
    vesk::ui::SecondaryButton *m_back;
    SessionStats m_stats;
};

} // namespace vesk::training::ui
