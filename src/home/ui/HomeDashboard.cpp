/*
 * Turns what the user, word and book stores hold into the cards of the Home page, and passes
 * clicks on those cards up as signals. HomeDashboard listens to the stores, and its refresh
 * methods read their current contents and push plain values into ContinueReadingCard and
 * TodayCard, which hold no reference to a store. Store signals and an hourly timer lead to the
 * same refresh methods, so a refresh can run at any time and more than once. m_continueIndex is
 * shared by the refresh and the page loading, and has to be found again before either runs on a
 * changed book list. Loading belongs to being on screen: appeared() starts it, and a counter that
 * appeared() and disappeared() both raise tells late statistics answers from current ones.
 */
#include "home/ui/HomeDashboard.h"

#include "auth/AuthStore.h"
#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/time/Clock.h"
#include "home/ui/BooksSection.h"
#include "profile/ProfileAPI.h"
#include "ui/BookCover.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/IconCapsuleButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"
#include "words/WordsStore.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::home::ui {

using S = DashboardStyle;

namespace {

// Labels and marks on the accent card.
QColor white()
{
    return vesk::ui::Theme::color(vesk::ui::ColorToken::TextOnColor);
}

// Letter spacing is set in absolute units, not as a percentage, so the same value looks tighter or
// looser depending on the font size; negative values pull the letters together.
QFont tracked(qreal size, QFont::Weight weight, qreal tracking)
{
    QFont font = vesk::ui::systemFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Goes through Clock, as refreshToday() does for the due count, so the greeting, the date and the
// figures follow one source of time.
QDateTime localNow()
{
    return Clock::instance().wallNow().toLocalTime();
}

// The cover of the continue-reading card as one button.
class CoverButton : public vesk::ui::HoverButton
{
public:
    explicit CoverButton(QWidget *parent)
        : HoverButton(parent)
    {
        setFixedSize(S::bigCover);
        setFocusPolicy(Qt::StrongFocus);
        vesk::ui::setFocusShape(this, vesk::ui::FocusShape::Rounded, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!isDown())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::withAlpha(vesk::ui::Theme::color(vesk::ui::ColorToken::Scrim), 40 / 255.0));
        p.drawRoundedRect(rect(), 16, 16);
    }
};

// Only the colours and the weight vary. The height and padding are fixed here, which keeps the
// buttons of both cards the same size.
vesk::ui::IconCapsuleStyle cardButtonStyle(vesk::ui::ThemeColor foreground, vesk::ui::ThemeColor background, QFont::Weight weight)
{
    vesk::ui::IconCapsuleStyle style;
    style.foreground = foreground;
    style.background = background;
    style.font = vesk::ui::systemFont(15, weight);
    style.height = S::buttonHeight;
    style.padX = 20;
    style.spacing = 8;
    style.iconSize = 15;
    return style;
}

} // namespace

// ---- ContinueReadingCard ----

ContinueReadingCard::ContinueReadingCard(vesk::ui::RemoteImages *images, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("continueReadingCard"));
    vesk::ui::repaintOnThemeChange(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(S::cardPad, S::cardPad, S::cardPad, S::cardPad);
    row->setSpacing(24);

    m_coverButton = new CoverButton(this);
    m_coverButton->setObjectName(QStringLiteral("continueCover"));
    m_cover = new vesk::ui::BookCover(images, QString(), std::nullopt, 40, 16, m_coverButton);
    m_cover->setGeometry(QRect(QPoint(0, 0), S::bigCover));
    m_cover->lower();
    // The id is read at the click, not when the connection is made, so this one connection serves
    // whichever book setBook() stored last.
    connect(m_coverButton, &QAbstractButton::clicked, this, [this] { Q_EMIT bookRequested(m_bookId); });
    row->addWidget(m_coverButton, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    QLabel *label = vesk::ui::label(localized(QStringLiteral("macHome.continueReading")).toUpper(), 12, QFont::Bold,
                              vesk::ui::ColorToken::Accent, this);
    label->setFont(tracked(12, QFont::Bold, 0.7));
    label->setWordWrap(false);
    column->addWidget(label);
    m_title = new vesk::ui::ClampedLabel(tracked(26, QFont::ExtraBold, -0.5), vesk::ui::ColorToken::TextPrimary, 2, 0, this);
    m_title->setObjectName(QStringLiteral("continueTitle"));
    column->addWidget(m_title);
    m_pageLabel = vesk::ui::label(QString(), 14, QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
    m_pageLabel->setObjectName(QStringLiteral("continuePageLabel"));
    column->addWidget(m_pageLabel);
    QFont serif = vesk::ui::systemFont(16);
    serif.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif"), QStringLiteral("serif")});
    serif.setStyleHint(QFont::Serif);
    m_pageText = new vesk::ui::ClampedLabel(serif, vesk::ui::ColorToken::TextPrimary, 2, 4, this);
    m_pageText->setObjectName(QStringLiteral("continuePageText"));
    column->addWidget(m_pageText);
    // The stretch takes up the spare height, which keeps the buttons at the bottom of the column
    // however short the title and page text are.
    column->addStretch(1);
    column->addSpacing(8 - column->spacing() > 0 ? 8 - column->spacing() : 0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_continue = new vesk::ui::IconCapsuleButton(QStringLiteral("book.fill"), localized(QStringLiteral("macHome.continueBtn")),
                                           cardButtonStyle(white(), vesk::ui::ColorToken::Accent, QFont::DemiBold), this);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // The page is optional. setBook() disables the button when there is none, and the check here
    // keeps the dereference valid however the signal comes about.
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        if (m_page)
            Q_EMIT pageRequested(m_bookId, m_page->id);
    });
    m_addPage = new vesk::ui::IconCapsuleButton(QStringLiteral("camera"), localized(QStringLiteral("macHome.addPage")),
                                          cardButtonStyle(vesk::ui::ColorToken::TextPrimary, vesk::ui::ColorToken::Fill, QFont::DemiBold),
                                          this);
    m_addPage->setObjectName(QStringLiteral("addPageButton"));
    // Asks for the book, as the cover does, and not for a page: it works for a book with no cached
    // page, so setBook() leaves this button enabled.
    connect(m_addPage, &QAbstractButton::clicked, this, [this] { Q_EMIT bookRequested(m_bookId); });
    buttons->addWidget(m_continue);
    buttons->addWidget(m_addPage);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The column needs a widget of its own to carry a minimum height. At the cover's 176 the
    // buttons can sit no higher than the cover's lower edge. Setting the layout also makes the
    // holder the parent of the labels and buttons created above.
    auto *holder = new QWidget(this);
    holder->setLayout(column);
    holder->setMinimumHeight(S::bigCover.height());
    row->addWidget(holder, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Runs again for the same book when its pages arrive: the first call may come without a page,
// which hides both page labels and disables the continue button, and a later one brings them back.
// The card keeps its own copy of the id and the page for the click handlers.
void ContinueReadingCard::setBook(const books::Book &book, const std::optional<books::BookPage> &page)
{
    m_bookId = book.id;
    m_page = page;
    m_cover->setBook(book.title, book.coverUrl);
    m_coverButton->setAccessibleName(book.title);
    m_title->setText(book.title);
    m_pageLabel->setVisible(page.has_value());
    m_pageText->setVisible(page.has_value());
    if (page) {
        m_pageLabel->setText(localized(QStringLiteral("macHome.lastPage"), {{QStringLiteral("n"), page->pageNum}}));
        m_pageText->setText(page->text);
    }
    m_continue->setEnabled(page.has_value());
}

void ContinueReadingCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    vesk::ui::paintCard(p, QRectF(rect()), {.radius = S::cardRadius});
}

// ---- TodayCard ----

namespace {

// The fonts and gaps are kept together because minimumSizeHint(), resizeEvent() and paintEvent()
// each add up the same heights. A change made in only one of them would put the spinner or the
// buttons out of line with the painted text.
struct TodayLayout
{
    QFont caption = tracked(12, QFont::Bold, 0.7);
    QFont number = tracked(52, QFont::Black, -1.5);
    QFont unit = vesk::ui::systemFont(15, QFont::DemiBold);
    QFont legend = vesk::ui::systemFont(12, QFont::DemiBold);
    QFont streak = vesk::ui::systemFont(13, QFont::Bold);
    static constexpr int spacing = 14;
    static constexpr int barHeight = 8;
};

// The order is to learn, learning, learned. segmentWidths() and legend() use the same order, and
// paintEvent() pairs the three lists by index.
QList<QColor> segmentColors()
{
    return {white(), vesk::ui::Theme::color(vesk::ui::ColorToken::HomeLearning), vesk::ui::Theme::color(vesk::ui::ColorToken::HomeLearned)};
}

} // namespace

TodayCard::TodayCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("todayCard"));
    vesk::ui::repaintOnThemeChange(this);
    vesk::ui::IconCapsuleStyle style = cardButtonStyle(vesk::ui::Theme::color(vesk::ui::ColorToken::HomeStartText), white(), QFont::Bold);
    m_start = new vesk::ui::IconCapsuleButton(QStringLiteral("bolt.fill"), localized(QStringLiteral("words.startExercise")),
                                        style, this);
    m_start->setObjectName(QStringLiteral("startExercise"));
    // An accent ring would vanish on the accent card: the ring takes the label's colour.
    vesk::ui::setFocusRingColor(m_start, vesk::ui::ColorToken::HomeStartText);
    connect(m_start, &QAbstractButton::clicked, this, &TodayCard::startRequested);
    // Shares the start button's style and its place in the card; apply() shows one of the two at a
    // time.
    m_retry = new vesk::ui::IconCapsuleButton(QStringLiteral("arrow.clockwise"), localized(QStringLiteral("common.retry")),
                                              style, this);
    m_retry->setObjectName(QStringLiteral("todayRetry"));
    // An explicit hide is needed before the first apply(): isVisibleTo() counts a child that was
    // not hidden as visible even before the card is shown, and the waiting state would then keep
    // this button in place of the start button.
    m_retry->hide();
    connect(m_retry, &QAbstractButton::clicked, this, &TodayCard::retryRequested);
    m_spinner = new vesk::ui::Spinner(this, 28);
    m_spinner->setObjectName(QStringLiteral("todaySpinner"));
    m_spinner->setColor(vesk::ui::ColorToken::TextOnColor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Runs apply() for the first time, which brings the buttons, the spinner and the accessible
    // name in line with the initial waiting state. It uses all three child widgets, so they have
    // to exist by now.
    setValues(0, {}, false, std::nullopt);
}

void TodayCard::setValues(int reviewCount, const StatusCounts &counts, bool hasWords, std::optional<qint64> streak)
{
    m_review = reviewCount;
    m_counts = counts;
    m_hasWords = hasWords;
    m_streak = streak;
    apply();
}

void TodayCard::setState(State state)
{
    // Stores the new state and compares the old one in a single step; setting the same state again
    // costs no update.
    if (std::exchange(m_state, state) != state)
        apply();
}

// Derives everything the child widgets show from the stored state and values. The painted parts
// are not touched here; update() has paintEvent() read the same members later.
void TodayCard::apply()
{
    const bool ready = m_state == State::Ready;
    m_start->setEnabled(ready && m_hasWords);
    // Try Again stays while the list it asked for is on its way, so that the focus stays on it;
    // the focus moves on to the button that takes its place.
    const bool showRetry = m_state == State::Failed || (m_state == State::Waiting && m_retry->isVisibleTo(this));
    // Both are read before the visibility changes, because Qt takes the focus away from a widget
    // as it is hidden and the answer would be lost.
    const bool retryHadFocus = m_retry->hasFocus();
    const bool startHadFocus = m_start->hasFocus();
    m_start->setVisible(!showRetry);
    m_retry->setVisible(showRetry);
    if (retryHadFocus && !showRetry)
        m_start->setFocus(Qt::OtherFocusReason);
    else if (startHadFocus && showRetry)
        m_retry->setFocus(Qt::OtherFocusReason);
    m_spinner->setVisible(m_state == State::Waiting);
    // The number and its words are painted separately, so a screen reader gets them joined here.
    // Outside the ready state the number is left out, as it is in the painting.
    setAccessibleName(ready ? QString::number(m_review) + QLatin1Char(' ') + headline() : headline());
    update();
}

QString TodayCard::headline() const
{
    switch (m_state) {
    case State::Waiting: return localized(QStringLiteral("common.loading"));
    case State::Failed: return localized(QStringLiteral("words.loadFailed"));
    case State::Ready: break;
    }
    return localized(QStringLiteral("macHome.wordsToReview"), {{QStringLiteral("n"), m_review}});
}

// Holds three entries when ready and none otherwise. paintEvent() indexes it from 0 to 2, which is
// valid only because it does so in the ready state.
QStringList TodayCard::legend() const
{
    if (m_state != State::Ready)
        return {};
    return {localized(QStringLiteral("words.toLearn")) + QLatin1Char(' ') + QString::number(m_counts.toLearn),
            localized(QStringLiteral("words.learning")) + QLatin1Char(' ') + QString::number(m_counts.learning),
            localized(QStringLiteral("words.learnt")) + QLatin1Char(' ') + QString::number(m_counts.learned)};
}

QList<qreal> TodayCard::segmentWidths(qreal width) const
{
    // The divisor is at least 1, so an empty list gives three zero widths instead of a division by
    // zero. For a bar 300 wide and counts 3, 2 and 1 of a total of 6, the widths are 150, 100 and
    // 50. They fill the bar only when the three counts add up to the total.
    const qreal total = std::max(1, m_counts.total);
    return {width * m_counts.toLearn / total, width * m_counts.learning / total, width * m_counts.learned / total};
}

QSize TodayCard::minimumSizeHint() const
{
    const TodayLayout l;
    // Five stacked parts (caption, number, bar, legend, button) have four gaps between them. The
    // fixed parts come to 8 + 44 + 56 = 108. With font heights of 100 in all, the card needs 208 +
    // 48 = 256; with 60 it would need 216, and the minimum of 224 applies.
    const int content = int(QFontMetricsF(l.caption).height() + QFontMetricsF(l.number).height() + TodayLayout::barHeight
                            + QFontMetricsF(l.legend).height() + S::buttonHeight + 4 * TodayLayout::spacing);
    return {S::todayMinWidth, std::max(S::todayMinHeight, content + 2 * S::cardPad)};
}

QSize TodayCard::sizeHint() const
{
    return minimumSizeHint();
}

void TodayCard::resizeEvent(QResizeEvent *)
{
    // The buttons are in no layout, so they are placed here, measured up from the bottom edge. In
    // a card 300 high, a button 44 high starts at 300 - 24 - 44 = 232. Each keeps the width of its
    // own label.
    const QSize s = m_start->sizeHint();
    m_start->setGeometry(S::cardPad, height() - S::cardPad - s.height(), s.width(), s.height());
    const QSize r = m_retry->sizeHint();
    m_retry->setGeometry(S::cardPad, height() - S::cardPad - r.height(), r.width(), r.height());
    // Where the number stands once the list is in.
    const TodayLayout l;
    const int numberTop = S::cardPad + int(QFontMetricsF(l.caption).height()) + TodayLayout::spacing;
    m_spinner->move(S::cardPad, numberTop + (int(QFontMetricsF(l.number).height()) - m_spinner->height()) / 2);
}

void TodayCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const vesk::ui::CardStyle card{.radius = S::cardRadius, .fill = vesk::ui::ColorToken::Accent};
    vesk::ui::paintCard(p, QRectF(rect()), card);
    // This clip stays on for the rest of the painting, so whatever reaches past the rounded
    // corners is cut.
    p.setClipPath(vesk::ui::cardOutline(QRectF(rect()), card));
    // The decorative circle, cut by the card's corner.
    p.setPen(Qt::NoPen);
    p.setBrush(vesk::ui::withAlpha(white(), 0.12));
    // The circle runs 50 past the right edge and 60 above the top. On a card 380 wide it spans 250
    // to 430, so only its lower left part shows.
    p.drawEllipse(QRectF(width() - 180 + 50, -60, 180, 180));

    const TodayLayout l;
    const qreal left = S::cardPad;
    const qreal contentWidth = width() - 2 * S::cardPad;
    // The top of the next part. Each part adds its own height and one gap; text drawn at a point
    // needs the baseline, hence the ascent added at each call.
    qreal y = S::cardPad;

    const QFontMetricsF captionMetrics(l.caption);
    p.setFont(l.caption);
    p.setPen(vesk::ui::withAlpha(white(), 0.85));
    p.drawText(QPointF(left, y + captionMetrics.ascent()), localized(QStringLiteral("macHome.today")).toUpper());
    y += captionMetrics.height() + TodayLayout::spacing;

    const QFontMetricsF numberMetrics(l.number);
    // The number and the words beside it share this baseline, so the two font sizes stand on one
    // line.
    const qreal baseline = y + numberMetrics.ascent();
    if (m_state == State::Failed) {
        // What failed, on the number's line; the button under it tries again.
        p.setFont(l.unit);
        p.setPen(white());
        p.drawText(QRectF(left, y, contentWidth, numberMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   headline());
    }
    // The spinner, or the failure, stands for the figures until the list is in.
    if (m_state == State::Ready) {
        const QString number = QString::number(m_review);
        p.setFont(l.number);
        p.setPen(white());
        p.drawText(QPointF(left, baseline), number);
        // The words get what the number leaves. On a card 380 wide with a number 60 wide they
        // start at 24 + 60 + 8 = 92 and have 24 + 332 - 92 = 264 before they are elided. The lower
        // bound of 0 covers a number that fills the line.
        const qreal unitX = left + numberMetrics.horizontalAdvance(number) + 8;
        p.setFont(l.unit);
        p.setPen(vesk::ui::withAlpha(white(), 0.9));
        p.drawText(QPointF(unitX, baseline),
                   QFontMetricsF(l.unit).elidedText(headline(), Qt::ElideRight, std::max<qreal>(0, left + contentWidth - unitX)));
        y += numberMetrics.height() + TodayLayout::spacing;

        // The bar: the three segments end to end over a faint track.
        const QRectF bar(left, y, contentWidth, TodayLayout::barHeight);
        QPainterPath capsule;
        capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
        p.save();
        // Rounds the outer ends of the segments, which are plain rectangles. It narrows the card's
        // clip instead of replacing it, and restore() below brings the card's clip back for the
        // legend and the streak.
        p.setClipPath(capsule, Qt::IntersectClip);
        p.fillRect(bar, vesk::ui::withAlpha(white(), 0.2));
        qreal x = bar.left();
        const QList<QColor> colors = segmentColors();
        const QList<qreal> widths = segmentWidths(bar.width());
        // The position advances by the unrounded widths, so each segment begins exactly where the
        // previous one ends. When all the counts are zero, only the track shows.
        for (int i = 0; i < 3; ++i) {
            p.fillRect(QRectF(x, bar.top(), widths[i], bar.height()), colors[i]);
            x += widths[i];
        }
        p.restore();
        y += TodayLayout::barHeight + TodayLayout::spacing;

        // The legend, on one line at full size.
        const QFontMetricsF legendMetrics(l.legend);
        p.setFont(l.legend);
        x = left;
        const QStringList entries = legend();
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(colors[i]);
            p.drawEllipse(QRectF(x, y + (legendMetrics.height() - 8) / 2, 8, 8));
            x += 8 + 6;
            p.setPen(white());
            p.drawText(QPointF(x, y + legendMetrics.ascent()), entries[i]);
            x += legendMetrics.horizontalAdvance(entries[i]) + 10;
        }
    }

    // The streak beside the start button.
    if (m_streak) {
        // Both buttons start at the same place but may differ in width, so the text is measured
        // from the one on show.
        const QRect button = (m_retry->isVisibleTo(this) ? m_retry : m_start)->geometry();
        const QString text = localized(QStringLiteral("macHome.streakDays"), {{QStringLiteral("n"), *m_streak}});
        const QFontMetricsF sm(l.streak);
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 before the gap
        // of 12. A button from 24 with a width of 150 has right() 173, and the flame starts at
        // 186.
        qreal sx = button.right() + 1 + 12;
        const qreal icon = 14;
        const qreal cy = button.center().y() + 0.5;
        vesk::ui::icons::paint(p, QRectF(sx, cy - icon / 2, icon, icon), QStringLiteral("flame.fill"),
                         vesk::ui::Theme::color(vesk::ui::ColorToken::HomeFlame));
        sx += icon + 4;
        p.setFont(l.streak);
        p.setPen(white());
        p.drawText(QPointF(sx, cy - sm.height() / 2 + sm.ascent()), text);
    }
}

// ---- HomeDashboard ----

HomeDashboard::HomeDashboard(APIClient &client, auth::AuthStore &auth, words::WordsStore &words, books::BooksStore &books, vesk::ui::RemoteImages *images,
                             QWidget *parent)
    : QWidget(parent)
    , m_client(client)
    , m_auth(auth)
    , m_words(words)
    , m_store(books)
    , m_hourTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("homeDashboard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(S::spacing);
    // The dashboard's minimum width is its own (see minimumSizeHint), not the layout's sum.
    column->setSizeConstraint(QLayout::SetNoConstraint);

    auto *header = new QVBoxLayout;
    header->setSpacing(6);
    m_date = vesk::ui::label(QString(), 14, QFont::DemiBold, vesk::ui::ColorToken::TextSecondary, this);
    m_date->setObjectName(QStringLiteral("homeDate"));
    header->addWidget(m_date);
    m_greeting = new vesk::ui::ClampedLabel(tracked(40, QFont::Black, -0.6), vesk::ui::ColorToken::TextPrimary, 2, 0, this);
    m_greeting->setObjectName(QStringLiteral("homeGreeting"));
    header->addWidget(m_greeting);
    column->addLayout(header);

    // Held as a QBoxLayout so that arrangeCards() can turn the row into a column without moving
    // the cards to another layout.
    m_cards = new QHBoxLayout;
    m_cards->setSpacing(S::cardSpacing);
    m_continue = new ContinueReadingCard(images, this);
    m_today = new TodayCard(this);
    // The stretch gives spare width to the continue-reading card and leaves the today card at its
    // hint. Top alignment keeps each card at its own height instead of pulling it to the taller
    // one's.
    m_cards->addWidget(m_continue, 1, Qt::AlignTop);
    m_cards->addWidget(m_today, 0, Qt::AlignTop);
    column->addLayout(m_cards);

    m_books = new BooksSection(books, images, this);
    column->addWidget(m_books);
    column->addStretch(1);

    connect(m_continue, &ContinueReadingCard::bookRequested, this, &HomeDashboard::bookRequested);
    connect(m_continue, &ContinueReadingCard::pageRequested, this, &HomeDashboard::pageRequested);
    connect(m_today, &TodayCard::startRequested, this, &HomeDashboard::trainingRequested);
    // Only asks for the load. The card's state changes when the store reports progress through the
    // signals connected below.
    connect(m_today, &TodayCard::retryRequested, this, [this] { m_words.load(true); });
    connect(m_books, &BooksSection::bookRequested, this, &HomeDashboard::bookRequested);
    connect(m_books, &BooksSection::createRequested, this, &HomeDashboard::createRequested);

    connect(&auth, &auth::AuthStore::userChanged, this, &HomeDashboard::refreshHeader);
    // The state depends on whether the list is loaded, on the last failure and on whether a load
    // is running, so a change in any of them works the whole card out again.
    connect(&words, &words::WordsStore::wordsChanged, this, &HomeDashboard::refreshToday);
    connect(&words, &words::WordsStore::loadedChanged, this, &HomeDashboard::refreshToday);
    connect(&words, &words::WordsStore::lastLoadFailureChanged, this, &HomeDashboard::refreshToday);
    connect(&words, &words::WordsStore::isLoadInFlightChanged, this, &HomeDashboard::refreshToday);
    connect(&books, &books::BooksStore::booksChanged, this, [this] {
        // Has to come first: the two calls below use this index on the new list, where the old one
        // could point at another book or past the end.
        m_continueIndex = continueReadingIndex(m_store.books());
        refreshContinue();
        loadContinueDetail();
    });
    // Details of other books are ignored; only those of the book on the card can change the page
    // it shows.
    connect(&books, &books::BooksStore::detailChanged, this, [this](const QString &id) {
        if (id == m_continue->bookId())
            refreshContinue();
    });
    // Single shot, because the wait to the next full hour differs and is worked out again after
    // each tick. The today card is refreshed with the header since words become due as time
    // passes.
    m_hourTimer->setSingleShot(true);
    connect(m_hourTimer, &QTimer::timeout, this, [this] {
        refreshHeader();
        refreshToday();
        scheduleHourTick();
    });

    // The stores may already hold data, and their signals report only later changes. Pages are not
    // loaded here; that waits for appeared().
    m_continueIndex = continueReadingIndex(books.books());
    refreshHeader();
    refreshContinue();
    refreshToday();
    scheduleHourTick();
}

HomeDashboard::~HomeDashboard() = default;

// The width both cards need side by side, whichever way they are arranged now. Hidden cards count
// as empty and add neither width nor gap: minimums of 400 and 380 give 400 + 380 + 16 = 796, and
// the today card alone gives 380.
int HomeDashboard::cardsRowMinimumWidth() const
{
    int width = 0;
    int shown = 0;
    for (int i = 0; i < m_cards->count(); ++i) {
        QLayoutItem *item = m_cards->itemAt(i);
        if (item->isEmpty())
            continue;
        width += item->minimumSize().width();
        ++shown;
    }
    return width + std::max(0, shown - 1) * m_cards->spacing();
}

bool HomeDashboard::cardsSideBySide() const
{
    return m_cards->direction() == QBoxLayout::LeftToRight;
}

void HomeDashboard::arrangeCards()
{
    const QMargins margins = layout()->contentsMargins();
    // With a row minimum of 796 and margins of 24 on each side, the cards sit side by side from a
    // width of 844 and one above the other below it.
    const bool fit = width() >= margins.left() + cardsRowMinimumWidth() + margins.right();
    const auto direction = fit ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_cards->direction() != direction)
        m_cards->setDirection(direction);
}

// Keeps the height of the base class but replaces the width with that of the widest single item.
// The sum of a side-by-side row would stop the page from getting narrow enough for the cards to
// stack.
QSize HomeDashboard::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    int widest = 0;
    // Looks at the items of the page's column and then at the two cards themselves. The cards' row
    // is skipped as an item of the column, because its own minimum is the sum while they sit side
    // by side.
    for (QLayout *row : {static_cast<QLayout *>(layout()), static_cast<QLayout *>(m_cards)}) {
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem *item = row->itemAt(i);
            if (item->layout() != m_cards && !item->isEmpty())
                widest = std::max(widest, item->minimumSize().width());
        }
    }
    size.setWidth(margins.left() + widest + margins.right());
    return size;
}

bool HomeDashboard::event(QEvent *event)
{
    // A text of another length (a language, a title) may change what fits.
    if (event->type() == QEvent::LayoutRequest)
        arrangeCards();
    return QWidget::event(event);
}

void HomeDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeCards();
}

void HomeDashboard::scheduleHourTick()
{
    const QDateTime now = localNow();
    const QTime t = now.time();
    // At 14:20:15.250 this is 39 minutes (2,340,000) plus 45,000 minus 250, so 2,384,750 ms up to
    // 15:00.
    const qint64 toNextHour = qint64(59 - t.minute()) * 60'000 + qint64(60 - t.second()) * 1000 - t.msec();
    // The extra 50 ms aim just past the hour, so that the greeting is chosen for the new one. The
    // lower limit of a second prevents a rapid run of ticks close to the hour; the upper one holds
    // the wait to an hour. A tick that comes early does little harm, as the next wait is measured
    // from the clock again.
    m_hourTimer->start(int(std::clamp<qint64>(toNextHour + 50, 1000, 3'600'000)));
}

void HomeDashboard::refreshHeader()
{
    // One reading serves both the date and the greeting, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = localNow();
    m_date->setText(interfaceLocale().toString(now.date(), QStringLiteral("dddd, d MMMM")));
    m_greeting->setText(localized(greetingKey(now.time().hour())) + QStringLiteral(", ") + displayName(m_auth.user()));
}

void HomeDashboard::refreshContinue()
{
    const QList<books::Book> &books = m_store.books();
    const int index = m_continueIndex;
    // A negative index means there is no book to continue. The card is then hidden but keeps its
    // last book, and cardsRowMinimumWidth() stops counting it.
    m_continue->setVisible(index >= 0);
    if (index < 0)
        return;
    const books::Book &book = books[index];
    m_continue->setBook(book, lastCachedPage(m_store.details(), book.id));
}

void HomeDashboard::refreshToday()
{
    const QList<words::Word> &words = m_words.words();
    // Until the list is in, its figures are not known: words added meanwhile are not all of them.
    using State = TodayCard::State;
    // An earlier failure does not count while a new load is running; the card then waits, and
    // apply() keeps the retry button in place meanwhile.
    const bool failed = m_words.lastLoadFailure() != words::WordsStore::LoadFailure::None && !m_words.isLoadInFlight();
    // A loaded list comes first: if a later reload fails, the card goes on showing the figures it
    // has.
    m_today->setState(m_words.loaded() ? State::Ready : failed ? State::Failed : State::Waiting);
    m_today->setValues(wordsToReviewCount(words, Clock::instance().wallNow()), statusCounts(words), !words.isEmpty(),
                       m_streak);
}

// The order matters. The on-screen flag has to be set before loadContinueDetail(), which returns
// at once without it; the counter has to be raised before loadStats(), which takes its value
// along; and clearing m_detailRan lets the detail check run once more for the same book.
void HomeDashboard::appeared()
{
    m_onScreen = true;
    ++m_appearance;
    m_words.load(false);
    loadStats();
    m_detailRan = false;
    loadContinueDetail();
    refreshHeader();
    refreshToday();
}

void HomeDashboard::disappeared()
{
    // Changes to the book list still refresh the card while it is off screen, but start no page
    // loading; the next appeared() makes up for it.
    m_onScreen = false;
    ++m_appearance; // answers of this appearance's statistics are dropped
}

void HomeDashboard::loadStats()
{
    // The values are parameters and not captures, because a coroutine keeps its parameters while
    // captures would die with the temporary lambda. The client is held by reference and has to
    // outlive the request.
    [](QPointer<HomeDashboard> self, quint64 appearance, APIClient &client) -> QCoro::Task<> {
        std::optional<qint64> streak;
        try {
            const profile::ReviewStats stats = co_await profile::fetchReviewStats(client);
            streak = stats.streak;
        } catch (...) {
            // A failed request ends as no streak, so the card leaves the streak out instead of
            // showing a zero or an old value.
            streak.reset();
        }
        // The widget may be gone after the wait, so the pointer is tested before any member is
        // used. The counter drops late answers: a request from appearance 1 is ignored after
        // leaving (2) and coming back (3), where a new request is already under way.
        if (!self || self->m_appearance != appearance)
            co_return;
        self->m_streak = streak;
        self->refreshToday();
    }(this, m_appearance, m_client);
}

void HomeDashboard::loadContinueDetail()
{
    if (!m_onScreen)
        return;
    const QList<books::Book> &books = m_store.books();
    const int index = m_continueIndex;
    // No book is recorded as an empty key. When the list then arrives with a book, the key differs
    // and its pages are loaded within the same appearance.
    const std::optional<QString> key = index >= 0 ? std::optional<QString>(books[index].id) : std::nullopt;
    // Repeated list changes with the same book end here, so one appearance asks for its pages at
    // most once, even if that load fails.
    if (m_detailRan && key == m_detailKey)
        return;
    // Recorded before the load starts, so that a list change during it does not start a second one
    // for the same book.
    m_detailRan = true;
    m_detailKey = key;
    // The dashboard never marks a book as opened.
    if (key && !m_store.details().contains(*key))
        m_store.loadDetail(*key, false);
}

} // namespace vesk::home::ui
