/*
 * Builds the onboarding screen and keeps it matched to an OnboardingForm, which holds the step,
 * the answers and the state of the loaded lists. Clicks and typing go to the form, and its signals
 * come back: changed runs refresh(), listsChanged runs rebuildLists(), and stepChanged refreshes,
 * scrolls to the top and moves the keyboard focus. The widgets keep no answers of their own, so a
 * click shows as selected only after refresh() has read the form. The pages, footer and buttons
 * must exist before the signals are connected and the first rebuildLists() runs, because those
 * paths use them without null checks.
 */
#include "auth/ui/OnboardingView.h"

#include "auth/AuthTexts.h"
#include "auth/OnboardingForm.h"
#include "ui/AnimationClock.h"
#include "ui/Buttons.h"
#include "ui/Capsule.h"
#include "ui/Card.h"
#include "ui/DestructiveButton.h"
#include "ui/EmojiChip.h"
#include "ui/FlowLayout.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Labels.h"
#include "ui/ScrollEdgeFade.h"
#include "ui/Spinner.h"
#include "ui/Spring.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemedWidget.h"
#include "ui/VQField.h"
#include "ui/fox/FoxMascot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vesk::auth::ui {

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

constexpr int kMargin = 20;
constexpr int kStepSpacing = 14;
constexpr int kFoxSize = 130;
// Between the step dots and the scrolling steps: what scrolls up goes out of sight below the
// dots, never under them.
constexpr int kDotsGap = 8;
constexpr int kBackMaxWidth = 120;
// The step that asks for topics.
constexpr int kTopicsStep = 3;
// The fixed name of the language being learnt, the same in every interface language.
const char *const kEnglish = "English";

// A plain-text label in a theme colour that follows the appearance.
QLabel *themedLabel(const QString &s, const QFont &font, ColorToken color, QWidget *parent)
{
    auto *label = new QLabel(s, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    // Reads the token again on each call, so the same lambda sets the first colour and later
    // follows an appearance change. It starts from the label's current palette, leaving the other
    // roles as they are.
    auto apply = [label, color] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Theme::color(color));
        label->setPalette(pal);
    };
    apply();
    // The label is the context object, so the connection ends with it and the captured pointer is
    // not used after the label is deleted.
    QObject::connect(&Theme::instance(), &Theme::appearanceChanged, label, apply);
    return label;
}

// Title (28 bold) over subtitle (16), 6 apart.
QWidget *stepHeader(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(themedLabel(title, vesk::ui::systemFont(28, QFont::Bold), ColorToken::TextPrimary, box));
    layout->addWidget(themedLabel(subtitle, vesk::ui::systemFont(16), ColorToken::TextSecondary, box));
    return box;
}

// Margins are zero because the scrolled column around the pages already has kMargin on each side.
QVBoxLayout *stepStack(QWidget *page, int spacing)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// ---- ProgressDots ----

ProgressDots::ProgressDots(int count, QWidget *parent)
    : QWidget(parent)
    , m_count(count)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Filled before the first paint: paintEvent() and onTick() index m_widths up to m_count, so it
    // must hold one width per dot from the start.
    m_widths = targets();
    vesk::ui::repaintOnThemeChange(this);
    // The connection stays for the life of the widget. A negative m_start means no run is under
    // way, and onTick() then returns at once.
    connect(&vesk::ui::AnimationClock::instance(), &vesk::ui::AnimationClock::tick, this, &ProgressDots::onTick);
}

// The resting widths for the current step. With four dots and m_current at 2 they are dotWidth,
// dotWidth, currentWidth, dotWidth.
QList<double> ProgressDots::targets() const
{
    QList<double> out;
    for (int i = 0; i < m_count; ++i)
        out.append(i == m_current ? currentWidth : dotWidth);
    return out;
}

// Calling this again with the same step does nothing. The view relies on that: on a step change
// refresh() calls it first and the stepChanged handler calls it again, and the second call must
// not restart the animation.
void ProgressDots::setCurrent(int step)
{
    if (step == m_current)
        return;
    m_current = step;
    auto &clock = vesk::ui::AnimationClock::instance();
    // With reduced motion, or while hidden, the dots jump to their resting widths and no run is
    // started.
    if (clock.reduceMotion() || !isVisible()) {
        m_widths = targets();
        m_start = -1;
    } else {
        // The run starts from the widths as drawn now, not from the old step's resting widths, so
        // a step change in the middle of a run carries on without a jump.
        m_from = m_widths;
        m_start = clock.time();
        clock.subscribe(this);
    }
    update();
}

void ProgressDots::onTick(double time)
{
    if (m_start < 0)
        return;
    const vesk::ui::Spring spring = vesk::ui::Spring::standard();
    const double elapsed = time - m_start;
    const QList<double> to = targets();
    // At the end the exact targets are stored, so no rounding or remainder of the spring stays in
    // the widths.
    if (elapsed >= spring.duration()) {
        m_widths = to;
        m_start = -1;
        vesk::ui::AnimationClock::instance().unsubscribe(this);
    } else {
        const double v = spring.value(elapsed);
        // Each dot moves from its starting width by the fraction v of the distance: from 8 to 24
        // at v = 0.5 gives 16. If m_from has no entry for a dot, the target stands in for it and
        // the dot simply rests there. The result is not limited here; paintEvent() cuts negative
        // widths to 0.
        for (int i = 0; i < m_count; ++i)
            m_widths[i] = m_from.value(i, to[i]) + (to[i] - m_from.value(i, to[i])) * v;
    }
    update();
}

// Hiding ends a run at its final widths, so the dots are at rest when shown again and the clock
// subscription is given back.
void ProgressDots::hideEvent(QHideEvent *)
{
    if (m_start >= 0) {
        m_start = -1;
        m_widths = targets();
        vesk::ui::AnimationClock::instance().unsubscribe(this);
    }
}

QSize ProgressDots::sizeHint() const
{
    // One wide dot plus a narrow dot and a gap for each of the others. This equals the total
    // paintEvent() computes when the dots are at rest.
    return {currentWidth + (m_count - 1) * (dotWidth + gap), dotHeight};
}

void ProgressDots::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The total is taken from the animated widths, so the row stays centred in every frame of a
    // run. Negative widths count as 0 here and in the drawing loop below; both must agree or the
    // row would drift off centre.
    double total = gap * (m_count - 1);
    for (double w : m_widths)
        total += std::max(0.0, w);
    double x = (width() - total) / 2;
    const double y = (height() - dotHeight) / 2.0;
    for (int i = 0; i < m_count; ++i) {
        const double w = std::max(0.0, m_widths[i]);
        // Colours follow m_current at once while the widths are still moving: accent for the
        // current step, half-transparent accent for those passed, border colour for those to come.
        QColor color = Theme::border();
        if (i == m_current)
            color = Theme::accent();
        else if (i < m_current)
            color = vesk::ui::withAlpha(Theme::accent(), 0.5);
        vesk::ui::fillCapsule(p, QRectF(x, y, w, dotHeight), color);
        x += w + gap;
    }
}

// ---- ChoiceRow ----

namespace {
constexpr int kRowPadding = 16;
constexpr int kRowRadius = 16;
constexpr int kCheckSize = 22;
constexpr int kRowTextGap = 2;
QFont rowTitleFont() { return vesk::ui::systemFont(17, QFont::DemiBold); }
QFont rowSubtitleFont() { return vesk::ui::systemFont(14); }
} // namespace

ChoiceRow::ChoiceRow(const QString &title, const QString &subtitle, const QString &value, QWidget *parent)
    : HoverButton(parent)
    , m_title(title)
    , m_subtitle(subtitle)
    , m_value(value)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kRowPadding, kRowPadding, kRowPadding, kRowPadding);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kRowTextGap);
    // The braced list is evaluated left to right, so the title is created and laid out above the
    // subtitle.
    for (QLabel *label : {themedLabel(title, rowTitleFont(), ColorToken::TextPrimary, this),
                          themedLabel(subtitle, rowSubtitleFont(), ColorToken::TextSecondary, this)}) {
        // Undoes the wrapping that themedLabel() turns on, so each text keeps to one line.
        label->setWordWrap(false);
        // The labels cover much of the row. Without this they would be the targets of the mouse
        // events instead of the button beneath them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addSpacing(kCheckSize); // the check circle is painted there
}

// Changes only the look and emits nothing. The view calls it from refresh() with what the form
// holds.
void ChoiceRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void ChoiceRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The opacity applies to the card and the check mark painted here; the labels are child
    // widgets and paint themselves at full strength.
    if (isDown())
        p.setOpacity(0.85);
    // Hover changes only an unselected row. A factor of 115 brightens the surface in the dark
    // appearance, while 98, being below 100, darkens it slightly in the light one.
    QColor fill = m_selected ? Theme::accentSoft() : Theme::surface();
    if (!m_selected && isHovered())
        fill = fill.lighter(Theme::instance().appearance() == vesk::ui::Appearance::Dark ? 115 : 98);
    vesk::ui::CardStyle card{.radius = kRowRadius, .fill = fill, .borderWidth = 1.5, .inset = 0.75};
    if (m_selected)
        card.border = vesk::ui::ColorToken::Accent;
    vesk::ui::paintCard(p, QRectF(rect()), card);

    const QRect inner = rect().adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    // QRect::right() is the last pixel inside, hence the + 1. In a row 300 wide, inner.right() is
    // 283, so the circle starts at 262 and ends at 284, exactly kRowPadding from the edge. The 0.5
    // does the same for the height: in a row 71 high center().y() is 35 and the true middle is
    // 35.5.
    const QRectF check(inner.right() - kCheckSize + 1, inner.center().y() - kCheckSize / 2.0 + 0.5, kCheckSize, kCheckSize);
    if (m_selected) {
        vesk::ui::icons::paint(p, check, QStringLiteral("checkmark.circle.fill"), Theme::accent());
    } else {
        p.setPen(QPen(Theme::border(), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(check.adjusted(2, 2, -2, -2));
    }
}

// ---- vesk::ui::EmojiChip ----

// ---- OnboardingView ----

OnboardingView::OnboardingView(AuthStore *store, QWidget *parent)
    : QWidget(parent)
    , m_form(new OnboardingForm(store, this))
{
    setObjectName(QStringLiteral("onboardingView"));
    vesk::ui::repaintOnThemeChange(this);

    auto *root = new QVBoxLayout(this);
    // No side margins here, so the scroll area reaches both window edges; the scrolled column and
    // the footer bring their own.
    root->setContentsMargins(0, kMargin, 0, 0);
    root->setSpacing(0);

    m_dots = new ProgressDots(OnboardingForm::totalSteps, this);
    root->addWidget(m_dots);
    root->addSpacing(kDotsGap);

    m_scroll = new QScrollArea(this);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, so long labels wrap instead of needing the
    // horizontal bar that is switched off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() below takes ownership of it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(kMargin);
    m_fox = new vesk::ui::FoxMascot(vesk::FoxMood::Wave, kFoxSize, false, content);
    column->addWidget(m_fox, 0, Qt::AlignHCenter);
    // The position in this list is the step number: refresh() shows m_pages[step], rebuildLists()
    // parents the language rows to m_pages[1], and kTopicsStep is the last index. Reordering the
    // pages means changing those too. The builders also set members such as m_nameField and
    // m_levelRows that the connections below need.
    m_pages = {buildNameStep(), buildLanguageStep(), buildLevelStep(), buildInterestsStep()};
    for (QWidget *page : m_pages) {
        page->setParent(content);
        column->addWidget(page);
    }
    // Takes up the spare height, so a short step stays at the top instead of spreading out.
    column->addStretch(1);
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on; the view paints the background
    // A list longer than the window fades out above the buttons rather than running under them.
    new vesk::ui::ScrollEdgeFade(m_scroll);
    root->addWidget(m_scroll, 1);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(kMargin, 0, kMargin, 12);
    footer->setSpacing(10);
    m_failure = themedLabel(text(QStringLiteral("onboarding.failed")), vesk::ui::systemFont(14), ColorToken::Danger, this);
    m_signOut = new vesk::ui::DestructiveButton(text(QStringLiteral("auth.signOut")), vesk::ui::DestructiveStyle::text(), this);
    m_signOut->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    footer->addWidget(m_failure);
    footer->addWidget(m_signOut, 0, Qt::AlignLeft);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_back = new vesk::ui::SecondaryButton(text(QStringLiteral("common.back")), this);
    m_back->setMaximumWidth(kBackMaxWidth);
    // The text is left empty because it depends on the step; refresh() sets it.
    m_primary = new vesk::ui::PrimaryButton({}, this);
    buttons->addWidget(m_back);
    buttons->addWidget(m_primary, 1);
    footer->addLayout(buttons);
    root->addLayout(footer);

    connect(m_nameField, &vesk::ui::VQField::textChanged, m_form, &OnboardingForm::setName);
    // Return in the field does not pass through the primary button, so its disabled state cannot
    // stop an incomplete name. The handler therefore asks canContinue() itself.
    connect(m_nameField, &vesk::ui::VQField::returnPressed, this, [this] {
        if (m_form->step() == 0 && m_form->canContinue())
            m_form->advance();
    });
    connect(m_primary, &QAbstractButton::clicked, m_form, &OnboardingForm::advance);
    connect(m_back, &QAbstractButton::clicked, m_form, &OnboardingForm::goBack);
    connect(m_signOut, &QAbstractButton::clicked, m_form, &OnboardingForm::signOut);
    connect(m_form, &OnboardingForm::changed, this, &OnboardingView::refresh);
    connect(m_form, &OnboardingForm::listsChanged, this, &OnboardingView::rebuildLists);
    // Enter on an answer of a one-answer step picks it and goes on, as Continue would.
    for (ChoiceRow *row : std::as_const(m_levelRows))
        vesk::ui::enterPicksAndContinues(row, m_primary);
    connect(m_form, &OnboardingForm::stepChanged, this, [this](int step) {
        // A step left from one of its answers hands the keyboard to the answers of the next. The
        // topics always open on their first chip, never on the button that would skip them.
        QWidget *focus = QApplication::focusWidget();
        // This must be read before refresh(), which hides the page being left; Qt takes the focus
        // away from a widget that is hidden, and the answer would then always look as if it came
        // from elsewhere.
        const bool fromAnswers = focus && m_scroll->widget()->isAncestorOf(focus);
        // Shows the new page before any focus is set, so the widget that gets the keyboard is
        // already visible.
        refresh();
        m_dots->setCurrent(step);
        // All steps share one scroll area, so the next one would otherwise open at the position
        // where the last was left.
        m_scroll->verticalScrollBar()->setValue(0);
        if (step == 0)
            m_nameField->lineEdit()->setFocus();
        else if (fromAnswers || step == kTopicsStep)
            focusAnswers(step);
    });
    // Sets the starting visibility of the spinner, the failure boxes and the chip box from the
    // form's state, before anything has been loaded by this view.
    rebuildLists();
    refresh();
}

OnboardingView::~OnboardingView() = default;

QWidget *OnboardingView::buildNameStep()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = stepStack(page, kMargin);
    stack->addWidget(stepHeader(text(QStringLiteral("onboarding.whatsYourName")), text(QStringLiteral("onboarding.nameSubtitle")), page));
    m_nameField = new vesk::ui::VQField(text(QStringLiteral("auth.name")), text(QStringLiteral("onboarding.namePlaceholder")), false,
                                  vesk::ui::PlatformKeyboardType::Default, vesk::ui::TextContentType::GivenName, page);
    stack->addWidget(m_nameField);
    return page;
}

QWidget *OnboardingView::buildLanguageStep()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = stepStack(page, kStepSpacing);
    stack->addWidget(stepHeader(text(QStringLiteral("onboarding.languages")), text(QStringLiteral("onboarding.languagesSubtitle")), page));
    // Starts empty and is filled by rebuildLists(). The spinner and the failure box sit right
    // below it, so whichever is visible appears between the header and the closing note.
    m_languageList = new QVBoxLayout;
    m_languageList->setContentsMargins(0, 0, 0, 0);
    m_languageList->setSpacing(kStepSpacing);
    stack->addLayout(m_languageList);
    auto *spinner = new vesk::ui::Spinner(page);
    m_languageSpinner = spinner;
    stack->addWidget(spinner, 0, Qt::AlignHCenter);
    m_languageFailure = buildLoadFailure(text(QStringLiteral("onboarding.languagesFailed")), page);
    stack->addWidget(m_languageFailure.box);
    stack->addWidget(themedLabel(text(QStringLiteral("onboarding.learningEnglishNote"), {{QStringLiteral("language"), QString::fromLatin1(kEnglish)}}),
                                 vesk::ui::systemFont(14), ColorToken::TextSecondary, page));
    return page;
}

QWidget *OnboardingView::buildLevelStep()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = stepStack(page, kStepSpacing);
    stack->addWidget(stepHeader(text(QStringLiteral("onboarding.levelTitle"), {{QStringLiteral("language"), QString::fromLatin1(kEnglish)}}),
                                text(QStringLiteral("onboarding.levelSubtitle")), page));
    // The levels are fixed, so their rows are built once here, unlike the languages and topics.
    // The text keys are formed from the level: a level X uses "onboarding.levelX" for the title
    // and "onboarding.levelXDesc" for the subtitle. The level is also the row's value, which
    // refresh() compares with the form.
    for (const QString &level : OnboardingForm::levels) {
        const QString key = QStringLiteral("onboarding.level") + level;
        auto *row = new ChoiceRow(text(key), text(key + QStringLiteral("Desc")), level, page);
        connect(row, &QAbstractButton::clicked, m_form, [this, level] { m_form->setLevel(level); });
        m_levelRows.append(row);
        stack->addWidget(row);
    }
    return page;
}

QWidget *OnboardingView::buildInterestsStep()
{
    auto *page = new QWidget;
    QVBoxLayout *stack = stepStack(page, kStepSpacing);
    stack->addWidget(stepHeader(text(QStringLiteral("onboarding.interestsTitle")),
                                text(QStringLiteral("onboarding.interestsSubtitle"), {{QStringLiteral("min"), OnboardingForm::minInterests}}), page));
    // The chips have a widget of their own so that rebuildLists() can hide the whole area while
    // there are none.
    m_chipBox = new QWidget(page);
    m_chipFlow = new vesk::ui::FlowLayout(10, m_chipBox);
    stack->addWidget(m_chipBox);
    m_topicFailure = buildLoadFailure(text(QStringLiteral("onboarding.topicsFailed")), page);
    stack->addWidget(m_topicFailure.box);
    return page;
}

// Makes the message with retry and sign-out used by both the language and the topic step. The
// returned struct only points at the widgets; the box owns them, and showing or hiding the box is
// enough. m_form must already exist, as sign-out is connected to it here.
OnboardingView::LoadFailure OnboardingView::buildLoadFailure(const QString &message, QWidget *parent)
{
    LoadFailure failure;
    failure.box = new QWidget(parent);
    auto *layout = new QVBoxLayout(failure.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    failure.label = themedLabel(message, vesk::ui::systemFont(14), ColorToken::Danger, failure.box);
    layout->addWidget(failure.label);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *retry = new vesk::ui::SecondaryButton(text(QStringLiteral("onboarding.retry")), failure.box);
    retry->setMaximumWidth(160);
    failure.retry = retry;
    failure.signOut = new vesk::ui::DestructiveButton(text(QStringLiteral("auth.signOut")), vesk::ui::DestructiveStyle::text(), failure.box);
    failure.signOut->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(retry);
    row->addWidget(failure.signOut);
    row->addStretch(1);
    layout->addLayout(row);
    connect(failure.retry, &QAbstractButton::clicked, this, &OnboardingView::retry);
    connect(failure.signOut, &QAbstractButton::clicked, m_form, &OnboardingForm::signOut);
    failure.box->hide();
    return failure;
}

// Every step other than the topics gets the language label, even when its box is hidden, so a
// result does not mean that a load has failed. retryButton() chooses in the same way.
QLabel *OnboardingView::loadFailureLabel() const
{
    return m_form->step() == kTopicsStep ? m_topicFailure.label : m_languageFailure.label;
}

QAbstractButton *OnboardingView::retryButton() const
{
    return m_form->step() == kTopicsStep ? m_topicFailure.retry : m_languageFailure.retry;
}

void OnboardingView::retry()
{
    m_form->retryLoad();
}

void OnboardingView::showEvent(QShowEvent *)
{
    // The lists load once per appearance: a later appearance is a new view.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_form->load();
    }
    // Runs on every show, not just the first, so the name field has the keyboard again when the
    // view returns on the first step.
    if (m_form->step() == 0)
        m_nameField->lineEdit()->setFocus();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::background());
}

void OnboardingView::rebuildLists()
{
    // Only a list whose items changed is made again: the languages come before the topics, and
    // a row the learner is pressing stays when the other list arrives.
    if (m_form->languages() != m_shownLanguages) {
        m_shownLanguages = m_form->languages();
        // Deleting a row also removes it from the layout and ends its connections. The pointer
        // list must be cleared with it, because refresh() and focusAnswers() walk that list.
        qDeleteAll(m_languageRows);
        m_languageRows.clear();
        for (const Language &language : std::as_const(m_shownLanguages)) {
            auto *row = new ChoiceRow(language.nativeName, language.name, language.code, m_pages[1]);
            // The lambda keeps its own copy of the code, because the language it came from belongs
            // to a list that is replaced on the next change.
            const QString code = language.code;
            connect(row, &QAbstractButton::clicked, m_form, [this, code] { m_form->setNativeCode(code); });
            vesk::ui::enterPicksAndContinues(row, m_primary);
            m_languageRows.append(row);
            m_languageList->addWidget(row);
        }
    }
    using State = OnboardingForm::ListState;
    // Follows the load state and not the number of rows, so in any state other than Loading or
    // Failed both the spinner and the failure box are hidden.
    m_languageSpinner->setVisible(m_form->languagesState() == State::Loading);
    m_languageFailure.box->setVisible(m_form->languagesState() == State::Failed);

    // Remembered now because m_shownTopics is overwritten below, and the focus step at the end
    // still needs to know whether new chips were made.
    const bool chipsMade = m_form->topics() != m_shownTopics;
    if (chipsMade) {
        m_shownTopics = m_form->topics();
        qDeleteAll(m_chips);
        m_chips.clear();
        for (const FeedTopic &topic : std::as_const(m_shownTopics)) {
            auto *chip = new vesk::ui::EmojiChip(topic.emoji, topic.label, topic.slug, m_chipBox);
            const QString slug = topic.slug;
            connect(chip, &QAbstractButton::clicked, m_form, [this, slug] { m_form->toggleInterest(slug); });
            // Space ticks, Enter goes on, as on the other steps.
            vesk::ui::enterContinues(chip, m_primary);
            m_chips.append(chip);
            m_chipFlow->addWidget(chip);
        }
    }
    m_chipBox->setVisible(!m_chips.isEmpty());
    m_topicFailure.box->setVisible(m_form->topicsState() == State::Failed);
    // New rows and chips do not yet show the form's answers, so the picks are applied again after
    // a rebuild.
    refresh();
    // Topics that come while their step shows take the keyboard to the first chip, unless the
    // learner took it to a button meanwhile.
    if (chipsMade && m_form->step() == kTopicsStep) {
        QWidget *focus = QApplication::focusWidget();
        QWidget *content = m_scroll->widget();
        // Moves the focus only if it is nowhere, on the view, or inside the scrolled content,
        // which includes the content widget itself, where focusAnswers() parks it while there are
        // no chips. The footer buttons lie outside the content, so a learner who has gone there is
        // left alone.
        if (!focus || focus == this || focus == content || content->isAncestorOf(focus))
            focusAnswers(kTopicsStep);
    }
}

// Gives the keyboard to the selected answer of a step, or to the first if none is selected. The
// name step has no answers here, and a language step whose list is still empty leaves the focus
// where it is.
void OnboardingView::focusAnswers(int step)
{
    QList<QAbstractButton *> answers;
    if (step == 1)
        answers = QList<QAbstractButton *>(m_languageRows.cbegin(), m_languageRows.cend());
    else if (step == 2)
        answers = QList<QAbstractButton *>(m_levelRows.cbegin(), m_levelRows.cend());
    else if (step == kTopicsStep)
        answers = QList<QAbstractButton *>(m_chips.cbegin(), m_chips.cend());
    // value(0) gives null for an empty list, which the test below relies on.
    QAbstractButton *target = answers.value(0);
    for (QAbstractButton *answer : std::as_const(answers)) {
        // Chips are not ChoiceRows, so the cast gives null for them and the first chip remains the
        // target whatever is ticked. With three rows and the second selected, the target moves
        // from the first to the second.
        auto *row = qobject_cast<ChoiceRow *>(answer);
        if (row && row->isSelected())
            target = row;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (step == kTopicsStep)
        // Until the topics come the keyboard waits in the step, not on the button that skips it.
        m_scroll->widget()->setFocus(Qt::OtherFocusReason);
}

// Sets every step-dependent widget from the form alone, with no memory of what was shown before.
// It can therefore run at any time and more than once per change, as happens when rebuildLists()
// calls it. New state in the form needs its display added here.
void OnboardingView::refresh()
{
    const int step = m_form->step();
    // Hidden pages take no room in the column, so the visible one sits directly below the fox.
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(i == step);
    m_dots->setCurrent(step);
    m_fox->setMood(step == 0 ? vesk::FoxMood::Wave : vesk::FoxMood::Talking);

    // A code that matches no row leaves them all unselected, which is also how a list looks before
    // the learner has picked.
    for (ChoiceRow *row : std::as_const(m_languageRows))
        row->setSelected(row->value() == m_form->nativeCode());
    for (ChoiceRow *row : std::as_const(m_levelRows))
        row->setSelected(row->value() == m_form->level());
    for (vesk::ui::EmojiChip *chip : std::as_const(m_chips))
        chip->setSelected(m_form->interests().contains(chip->value()));

    m_failure->setVisible(m_form->failed());
    m_signOut->setVisible(m_form->failed());
    // The first step has nothing to go back to; with Back hidden the primary button takes the full
    // width of the row.
    m_back->setVisible(step >= 1);
    m_primary->setText(text(m_form->primaryLabel()));
    m_primary->setBusy(m_form->busy());
    // Busy disables the button even when the answers are complete, so a second click cannot
    // advance the form while the first is still being handled.
    m_primary->setEnabled(m_form->canContinue() && !m_form->busy());
}

} // namespace vesk::auth::ui
