/*
 * Provides the screens around the training steps: the top bar with its progress line, the overlay
 * shown during a pause, the view shown while a session is prepared, and the final summary. They
 * hold no session logic. The owner pushes numbers in through setStep(), setProgress() and
 * setStats(), and button presses come back as signals. The summary's accuracy, fox mood and rows
 * are computed from a SessionStats by functions of their own, and setStats() turns the results
 * into widgets.
 */
#include "training/ui/SessionScreens.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Capsule.h"
#include "ui/FocusLayer.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Panel.h"
#include "ui/RoundIconButton.h"
#include "ui/ScrollBarStyle.h"
#include "ui/Spinner.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"
#include "ui/fox/FoxMascot.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::training::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// Returns the label it was given, so it can wrap a new label inside an initializer list or an
// addWidget() call.
QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Prints the numbers as they are, with no clamping: 3 and 10 give "3 / 10".
QString counter(int a, int b)
{
    return QString::number(a) + QStringLiteral(" / ") + QString::number(b);
}

// Counters keep their width as the digits change: the digits of the system font are of equal
// width already, so only kerning between them is turned off.
QFont tabular(QFont font)
{
    font.setKerning(false);
    return font;
}

} // namespace

// ---- progress line ----

ProgressLine::ProgressLine(int maxWidth, QWidget *parent)
    : QWidget(parent)
{
    // The height is fixed at 4 px, while the width grows with the layout up to maxWidth.
    setFixedHeight(4);
    setMaximumWidth(maxWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    vesk::ui::repaintOnThemeChange(this);
}

void ProgressLine::setFraction(qreal fraction)
{
    // Callers may pass values outside the range, so they are held to 0 to 1 here. The painting
    // relies on this to keep the bar within the widget.
    fraction = std::clamp(fraction, 0.0, 1.0);
    // qFuzzyCompare compares relative to the size of the values and is of no use next to zero, so
    // both sides are shifted by 1. Going from 0 to 0 compares 1 with 1 and skips the repaint.
    if (qFuzzyCompare(fraction + 1, m_fraction + 1))
        return;
    m_fraction = fraction;
    update();
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    vesk::ui::fillCapsule(p, QRectF(rect()), Theme::border());
    // At zero only the track is drawn. Otherwise the filled part is a share of the width: 0.25 of
    // 200 px gives 50.
    if (m_fraction > 0)
        vesk::ui::fillCapsule(p, QRectF(0, 0, width() * m_fraction, height()), Theme::accent());
}

// ---- top bar ----

TrainingTopBar::TrainingTopBar(QWidget *parent)
    : QWidget(parent)
    , m_close(new vesk::ui::RoundIconButton(QStringLiteral("xmark"), 36, 13))
    , m_pause(new vesk::ui::RoundIconButton(QStringLiteral("pause.fill"), 36, 13))
    , m_progress(new ProgressLine)
    , m_label(vesk::ui::label(QString(), 10, QFont::Bold, ColorToken::Accent))
    , m_counter(vesk::ui::label(QString(), 11, QFont::Bold, ColorToken::TextSecondary))
{
    setObjectName(QStringLiteral("trainingTopBar"));
    m_close->setColors(ColorToken::Fill, ColorToken::TextPrimary);
    m_pause->setColors(ColorToken::Fill, ColorToken::TextPrimary);
    // The buttons show only an icon, so the accessible name is what a screen reader has to read
    // out. The tooltip reuses it to keep the two the same.
    m_close->setAccessibleName(localized(QStringLiteral("common.close")));
    m_pause->setAccessibleName(localized(QStringLiteral("training.paused")));
    m_close->setToolTip(m_close->accessibleName());
    m_pause->setToolTip(m_pause->accessibleName());
    QFont labelFont = m_label->font();
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_label->setFont(labelFont);
    m_label->setWordWrap(false);
    // The counter changes with each step, so it takes the font without kerning to keep its width
    // steady.
    m_counter->setFont(tabular(m_counter->font()));
    m_counter->setWordWrap(false);

    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(m_close);
    // Only the progress line has a stretch factor, so it takes the space left between the two
    // buttons.
    first->addWidget(m_progress, 1, Qt::AlignVCenter);
    first->addWidget(m_pause);
    auto *second = new QHBoxLayout;
    second->setContentsMargins(4, 0, 4, 0);
    second->addWidget(m_label);
    second->addStretch(1);
    second->addWidget(m_counter);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(10);
    column->addLayout(first);
    column->addLayout(second);
    // Clicks are passed on as signals. The bar neither closes nor pauses anything itself; that is
    // up to its owner.
    connect(m_close, &QAbstractButton::clicked, this, &TrainingTopBar::closeClicked);
    connect(m_pause, &QAbstractButton::clicked, this, &TrainingTopBar::pauseClicked);
}

// The index counts from zero. With index 2 of 10 the counter reads "3 / 10", while the progress
// line gets its share from the index itself, without the added 1.
void TrainingTopBar::setStep(int index, int total, const QString &label)
{
    m_progress->setFraction(fraction(index, total));
    m_label->setText(label.toUpper());
    m_counter->setText(counter(index + 1, total));
}

QString TrainingTopBar::counterText() const { return m_counter->text(); }
QString TrainingTopBar::labelText() const { return m_label->text(); }
QAbstractButton *TrainingTopBar::closeButton() const { return m_close; }
QAbstractButton *TrainingTopBar::pauseButton() const { return m_pause; }

// ---- pause overlay ----

PauseOverlay::PauseOverlay(QWidget *parent)
    : QWidget(parent)
    , m_resume(new vesk::ui::PrimaryButton(localized(QStringLiteral("training.resume"))))
    , m_exit(new vesk::ui::SecondaryButton(localized(QStringLiteral("training.exitSession"))))
{
    setObjectName(QStringLiteral("pauseOverlay"));
    // Over the step while it is shown: the keyboard stays on Resume and Exit.
    vesk::ui::markFocusLayer(this);
    auto *card = new vesk::ui::Panel(ColorToken::Background, 24);
    card->setFixedWidth(340);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *icon = new QLabel;
    icon->setFixedSize(56, 56);
    icon->setAlignment(Qt::AlignCenter);
    // A pixmap keeps the colours it was painted with, so the disc has to be painted anew when the
    // theme changes. followTheme() is given the lambda for that, and it reads the accent colour
    // each time it runs.
    vesk::ui::followTheme(icon, [icon] {
        // The pixmap is made in device pixels and then told its ratio, so the drawing below can
        // use 56 px coordinates and still be sharp. At a ratio of 2 it holds 112 x 112 pixels.
        QPixmap disc(QSize(56, 56) * icon->devicePixelRatioF());
        disc.setDevicePixelRatio(icon->devicePixelRatioF());
        disc.fill(Qt::transparent);
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::withAlpha(Theme::accent(), 0.12));
        p.drawEllipse(QRectF(0, 0, 56, 56));
        // 16 px on each side of a 24 px icon make up the 56 px of the disc, so the icon sits in
        // its centre.
        vesk::ui::icons::paint(p, QRectF(16, 16, 24, 24), QStringLiteral("pause.fill"), Theme::accent());
        // The painter has to let go of the pixmap before the label takes a copy of it.
        p.end();
        icon->setPixmap(disc);
    });
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(centred(vesk::ui::label(localized(QStringLiteral("training.paused")), 20, QFont::Black, ColorToken::TextPrimary)));
    titles->addWidget(centred(vesk::ui::label(localized(QStringLiteral("training.pausedSubtitle")), 13, QFont::Normal, ColorToken::TextSecondary)));
    column->addLayout(titles);
    column->addWidget(m_resume);
    column->addWidget(m_exit);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    // The equal stretches above and below the card keep it in the middle of the overlay.
    layout->addStretch(1);
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(m_resume, &QAbstractButton::clicked, this, &PauseOverlay::resumeClicked);
    connect(m_exit, &QAbstractButton::clicked, this, &PauseOverlay::exitClicked);
}

QAbstractButton *PauseOverlay::resumeButton() const { return m_resume; }

// A plain Escape does the same as the Resume button, through the same signal. Other keys, and
// Escape with a modifier, go to the base class, which leaves them to the parent. The key arrives
// here only while the focus is on the overlay or on a child that does not use it.
void PauseOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Q_EMIT resumeClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
QAbstractButton *PauseOverlay::exitButton() const { return m_exit; }

void PauseOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = vesk::ui::Theme::color(vesk::ui::ColorToken::Scrim);
    // Replaces whatever alpha the theme colour has. 0.55 * 255 is 140.25, which is cut to 140, so
    // the step behind stays dimly visible.
    scrim.setAlpha(int(0.55 * 255));
    p.fillRect(rect(), scrim);
}

void PauseOverlay::mousePressEvent(QMouseEvent *event)
{
    // The dimmed layer takes the click so nothing behind it reacts, and does nothing itself.
    event->accept();
}

// ---- preparing ----

PreparingView::PreparingView(QWidget *parent)
    : QWidget(parent)
    , m_subtitle(centred(vesk::ui::label(QString(), 13, QFont::Normal, ColorToken::TextSecondary)))
    , m_progress(new ProgressLine(280))
    , m_counter(centred(vesk::ui::label(QString(), 11, QFont::Bold, ColorToken::TextSecondary)))
{
    setObjectName(QStringLiteral("preparingView"));
    m_counter->setFont(tabular(m_counter->font()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(20);
    column->addStretch(1);
    column->addWidget(new vesk::ui::Spinner(nullptr, 36), 0, Qt::AlignHCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(6);
    titles->addWidget(centred(vesk::ui::label(localized(QStringLiteral("training.preparingTitle")), 18, QFont::Black, ColorToken::TextPrimary)));
    titles->addWidget(m_subtitle);
    column->addLayout(titles);
    // A centred item is not stretched by its layout, so the line would fall back to its own size
    // hint. Together with the maximum of 280 from the constructor, this minimum fixes the width at
    // 280.
    m_progress->setMinimumWidth(280);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addWidget(m_counter);
    column->addStretch(1);
    // Fills the subtitle and the counter, which are created empty, so the view is complete even
    // before its owner reports any progress.
    setProgress(0, 0);
}

void PreparingView::setProgress(int done, int total)
{
    m_subtitle->setText(localized(QStringLiteral("training.preparingSubtitle"), {{QStringLiteral("total"), total}}));
    // A total of 0 is divided as 1, so 0 of 0 gives an empty bar instead of a division by zero,
    // and 3 of 12 gives 0.25. If done goes past the total, the bar stops at full because
    // setFraction() clamps, but the counter shows the numbers as given.
    m_progress->setFraction(qreal(done) / std::max<qreal>(total, 1));
    m_counter->setText(counter(done, total));
}

QString PreparingView::counterText() const { return m_counter->text(); }
QString PreparingView::subtitleText() const { return m_subtitle->text(); }

// ---- summary ----

int SessionCompleteView::accuracyPercent(const SessionStats &s)
{
    // Skipped words count as answered, so skipping lowers the accuracy: 7 correct, 2 wrong and 1
    // skipped give 70. A half goes up, so 1 correct of 8, or 12.5, gives 13.
    const qint64 answered = s.correct + s.wrong + s.skipped;
    // With nothing answered there is no ratio to take. The result is 100, and the check also keeps
    // the division below from having a zero divisor.
    if (answered < 1)
        return 100;
    // std::round rounds halves away from zero.
    return int(std::round(double(s.correct) / double(answered) * 100.0));
}

// Happy starts at 70% correct and Idle at 40%, both limits included; below that the fox is Sad,
// and with no answers it is Idle. The comparison uses whole numbers, not the rounded percentage on
// screen. With 16 correct of 23 the screen shows 70%, but 160 is less than 161, so the mood is
// Idle.
vesk::FoxMood SessionCompleteView::summaryMood(const SessionStats &s)
{
    const qint64 answered = s.correct + s.wrong + s.skipped;
    if (answered < 1)
        return vesk::FoxMood::Idle;
    if (s.correct * 10 >= answered * 7)
        return vesk::FoxMood::Happy;
    if (s.correct * 10 >= answered * 4)
        return vesk::FoxMood::Idle;
    return vesk::FoxMood::Sad;
}

// Builds the rows in display order and leaves out those whose count is zero. The total gain is
// added without a condition, so the list is never empty. With 2 mastered, a best streak of 5 and
// zeros elsewhere there are three rows: mastered, total gain, streak. Labels are still keys here
// and setStats() translates them.
QList<SessionCompleteView::ResultRow> SessionCompleteView::resultRows(const SessionStats &s)
{
    QList<ResultRow> rows;
    if (s.mastered >= 1)
        rows.append({QStringLiteral("training.wordsMastered"), QString::number(s.mastered) + QStringLiteral(" 🏆"), ColorToken::Success});
    if (s.reviewed >= 1)
        rows.append({QStringLiteral("training.reviewsPassed"), QString::number(s.reviewed), ColorToken::Success});
    if (s.scheduled >= 1)
        rows.append({QStringLiteral("training.scheduledForReview"), QString::number(s.scheduled) + QStringLiteral(" 📅"), ColorToken::TextPrimary});
    if (s.promoted >= 1)
        rows.append({QStringLiteral("training.movedToLearning"), QString::number(s.promoted), ColorToken::Success});
    rows.append({QStringLiteral("training.totalGain"), QStringLiteral("+") + QString::number(s.totalGain) + QStringLiteral("%"),
                 s.totalGain >= 1 ? ColorToken::Success : ColorToken::TextPrimary});
    if (s.bestStreak >= 1)
        rows.append({QStringLiteral("training.bestStreak"), QString::number(s.bestStreak) + QStringLiteral(" 🔥"), ColorToken::Warning});
    return rows;
}

SessionCompleteView::SessionCompleteView(QWidget *parent)
    : QWidget(parent)
    , m_foxBox(new QWidget)
    , m_accuracy(centred(vesk::ui::label(QString(), 36, QFont::Black, ColorToken::TextPrimary)))
    , m_summary(centred(vesk::ui::label(QString(), 13, QFont::Normal, ColorToken::TextSecondary)))
    , m_card(new vesk::ui::Panel(ColorToken::Surface, 16))
    , m_retry(new vesk::ui::PrimaryButton(localized(QStringLiteral("training.tryAgain"))))
    , m_back(new vesk::ui::SecondaryButton(localized(QStringLiteral("training.back"))))
{
    setObjectName(QStringLiteral("sessionComplete"));
    // The box stays empty until setStats() puts a mascot in it, and its layout must exist before
    // that call.
    auto *foxLayout = new QVBoxLayout(m_foxBox);
    foxLayout->setContentsMargins(0, 0, 0, 0);
    // This layout belongs to the card and holds nothing but result rows. setStats() empties it
    // completely, so anything else added to it would be deleted too.
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(16, 6, 16, 6);
    m_rows->setSpacing(0);
    m_card->setMaximumWidth(460);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(24);
    auto *head = new QVBoxLayout;
    head->setSpacing(10);
    head->addWidget(m_foxBox, 0, Qt::AlignHCenter);
    head->addWidget(m_accuracy);
    head->addWidget(m_summary);
    column->addLayout(head);
    column->addWidget(m_card, 0, Qt::AlignHCenter);
    m_card->setMinimumWidth(360);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(12);
    m_retry->setMaximumWidth(460);
    m_back->setMaximumWidth(460);
    buttons->addWidget(m_retry, 0, Qt::AlignHCenter);
    buttons->addWidget(m_back, 0, Qt::AlignHCenter);
    m_retry->setMinimumWidth(360);
    m_back->setMinimumWidth(360);
    column->addLayout(buttons);
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    // Keeps the scroll area out of the Tab order, so the keyboard moves between the buttons only.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the content follow the width of the viewport, which the centred items need. Without it
    // the content would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns the background fill of its widget on, so it has to be turned
    // off after that call. Otherwise the content would cover what lies behind the view.
    content->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(scroll->verticalScrollBar());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    connect(m_retry, &QAbstractButton::clicked, this, &SessionCompleteView::retryClicked);
    connect(m_back, &QAbstractButton::clicked, this, &SessionCompleteView::backClicked);
    // Shows a complete summary from the start, with zeros. It needs the layouts and labels built
    // above, so it comes last.
    setStats({});
}

// Replaces the texts and rebuilds all the rows on every call, but keeps the fox when its mood
// stays the same, so the mascot does not start over without need.
void SessionCompleteView::setStats(const SessionStats &stats)
{
    // The comparison must come before m_stats is overwritten, or the moods would always be equal.
    // On the first call from the constructor they can be equal as well, so an empty box also
    // counts as a change and gets its first fox.
    const bool moodChanged = summaryMood(stats) != summaryMood(m_stats) || m_foxBox->layout()->count() == 0;
    m_stats = stats;
    if (moodChanged) {
        // takeAt() hands the item over to the caller, and deleting a layout item does not delete
        // its widget, so both are deleted here.
        while (QLayoutItem *item = m_foxBox->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_foxBox->layout()->addWidget(new vesk::ui::FoxMascot(summaryMood(stats), 150, false));
    }
    m_accuracy->setText(QString::number(accuracyPercent(stats)) + QLatin1Char('%'));
    m_summary->setText(localized(QStringLiteral("training.summary"), {{QStringLiteral("correct"), stats.correct},
                                                                      {QStringLiteral("skipped"), stats.skipped},
                                                                      {QStringLiteral("wrong"), stats.wrong}}));
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ResultRow &row : resultRows(stats)) {
        auto *line = new QWidget;
        // Stores the whole row as one string, such as the label, a colon and the value. rowTexts()
        // reads it back without looking into the labels.
        line->setProperty("rowText", QString(localized(row.labelKey) + QStringLiteral(": ") + row.value));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 8, 0, 8);
        // The label takes the spare width, which pushes the value to the right edge of the card.
        h->addWidget(vesk::ui::label(localized(row.labelKey), 13, QFont::Normal, ColorToken::TextSecondary), 1);
        QLabel *value = vesk::ui::label(row.value, 14, QFont::Bold, row.color);
        value->setWordWrap(false);
        h->addWidget(value);
        m_rows->addWidget(line);
    }
}

QString SessionCompleteView::accuracyText() const { return m_accuracy->text(); }

// Returns the rows from top to bottom, as they stand in the layout. Layout items that hold no
// widget are passed over.
QStringList SessionCompleteView::rowTexts() const
{
    QStringList out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget *w = m_rows->itemAt(i)->widget())
            out << w->property("rowText").toString();
    return out;
}

// Works the mood out again from the stored stats. It agrees with the mascot shown because
// setStats() replaces the mascot whenever this result changes.
vesk::FoxMood SessionCompleteView::foxMood() const
{
    return summaryMood(m_stats);
}

QAbstractButton *SessionCompleteView::retryButton() const { return m_retry; }
QAbstractButton *SessionCompleteView::backButton() const { return m_back; }

} // namespace vesk::training::ui
