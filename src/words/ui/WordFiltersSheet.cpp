/*
 * Holds one WordFilters value and turns taps into changes of it. The chips do not own the choice:
 * a tap alters a copy, set() stores it, refresh() marks the chips from the stored value, and
 * m_apply passes it on. Reset takes the same path with default filters, while Done merely
 * dismisses the sheet, as the changes have already gone out.
 */
#include "words/ui/WordFiltersSheet.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/FilterChip.h"
#include "ui/FlowLayout.h"
#include "ui/Labels.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::words::ui {

WordFiltersSheet::WordFiltersSheet(WordFilters filters, Apply apply, QWidget *parent)
    : SheetPage(parent)
    , m_filters(std::move(filters))
    , m_apply(std::move(apply))
    , m_reset(new vesk::ui::LinkButton(vesk::localized(QStringLiteral("words.filters.reset")), vesk::ui::systemFont(13, QFont::DemiBold), this))
    , m_done(new vesk::ui::LinkButton(vesk::localized(QStringLiteral("common.done")), vesk::ui::systemFont(13, QFont::Bold), this))
{
    // The member is typed as QAbstractButton, which has no setProminent; the cast holds because
    // the constructor made a LinkButton for it.
    static_cast<vesk::ui::LinkButton *>(m_done)->setProminent(true);
    setSheetTitle(vesk::localized(QStringLiteral("words.filters.title")));
    toolbar()->addWidget(m_reset);
    toolbar()->addStretch(1);
    toolbar()->addWidget(m_done);
    connect(m_reset, &QAbstractButton::clicked, this, [this] { set(WordFilters()); });
    connect(m_done, &QAbstractButton::clicked, this, &vesk::ui::SheetPage::dismiss);

    // One chip per choice; a tap hands a copy of the filters to `change` and applies the result.
    auto chips = [this](const auto &choices, QHash<int, vesk::ui::FilterChip *> &byValue, auto change) {
        QList<vesk::ui::FilterChip *> out;
        for (const auto choice : choices) {
            auto *chip = new vesk::ui::FilterChip(vesk::localized(labelKey(choice)));
            // `choice` and `change` are captured by value, since the loop and this lambda are long
            // finished when the tap comes.
            connect(chip, &QAbstractButton::clicked, this, [this, choice, change] {
                WordFilters f = m_filters;
                change(f, choice);
                set(f);
            });
            // The key is the enum's integer value. refresh() casts it back, and the chip getters
            // look it up the same way.
            byValue.insert(int(choice), chip);
            out << chip;
        }
        return out;
    };
    // remove() reports whether the value was there, which makes the tap a toggle: with A and B
    // chosen, tapping B leaves A, and tapping it again brings B back. The types work alike.
    const auto statusChips = chips(allWordStatuses(), m_statusChips, [](WordFilters &f, WordStatus s) {
        if (!f.statuses.remove(s))
            f.statuses.insert(s);
    });
    const auto typeChips = chips(allWordTypes(), m_typeChips, [](WordFilters &f, WordType t) {
        if (!f.types.remove(t))
            f.types.insert(t);
    });
    // The sort order is replaced, not toggled, so one is in force at any time. Tapping the current
    // one changes nothing but still calls apply.
    const auto sortChips = chips(allWordSorts(), m_sortChips, [](WordFilters &f, WordSort s) { f.sort = s; });

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(20, 4, 20, 20);
    col->setSpacing(22);
    col->addWidget(section(QStringLiteral("words.filters.status"), statusChips));
    col->addWidget(section(QStringLiteral("words.filters.type"), typeChips));
    col->addWidget(section(QStringLiteral("words.filters.sort"), sortChips));
    col->addStretch(1);
    auto *scroll = new QScrollArea(this);
    // Tab goes to the controls inside, never to the scrolling frame itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false); // setWidget() turned it on
    content()->addWidget(scroll);
    // refresh() and not set(): the chips show the filters handed in, and opening the sheet does
    // not call apply.
    refresh();
}

QWidget *WordFiltersSheet::section(const QString &captionKey, const QList<vesk::ui::FilterChip *> &chips)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(vesk::ui::themedLabel(vesk::localized(captionKey).toUpper(), 11, QFont::DemiBold,
                                         vesk::ui::ColorToken::TextSecondary));
    auto *flowBox = new QWidget;
    auto *flow = new vesk::ui::FlowLayout(8, flowBox);
    for (vesk::ui::FilterChip *chip : chips)
        flow->addWidget(chip);
    col->addWidget(flowBox);
    return box;
}

// After construction m_filters changes here alone. The chips are brought up to date before m_apply
// runs, so code it calls already finds them right. The callback is given the member itself, which
// the next tap overwrites, so a receiver that keeps the filters must copy them.
void WordFiltersSheet::set(WordFilters filters)
{
    m_filters = std::move(filters);
    refresh();
    if (m_apply)
        m_apply(m_filters);
}

// Goes over all chips rather than the tapped one, because a reset can change many at once.
void WordFiltersSheet::refresh()
{
    for (auto it = m_statusChips.cbegin(); it != m_statusChips.cend(); ++it)
        it.value()->setSelected(m_filters.statuses.contains(WordStatus(it.key())));
    for (auto it = m_typeChips.cbegin(); it != m_typeChips.cend(); ++it)
        it.value()->setSelected(m_filters.types.contains(WordType(it.key())));
    for (auto it = m_sortChips.cbegin(); it != m_sortChips.cend(); ++it)
        it.value()->setSelected(m_filters.sort == WordSort(it.key()));
}

} // namespace vesk::words::ui
