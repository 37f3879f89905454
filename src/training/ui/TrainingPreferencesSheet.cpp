/*
 * Builds two groups of chips, one for session size and one for word types, and ties them to the
 * preferences store in a loop. A click only calls the store; its prefsChanged signal then runs
 * refresh(), which reads the preferences again and sets the selection of every chip. No click
 * handler marks a chip itself, so a new control should write to the store and be updated in
 * refresh(). The store is held by reference and must outlive the sheet.
 */
#include "training/ui/TrainingPreferencesSheet.h"

#include "core/i18n/Localization.h"
#include "training/TrainingPrefsStore.h"
#include "ui/Buttons.h"
#include "ui/FilterChip.h"
#include "ui/FlowLayout.h"
#include "ui/Labels.h"
#include "ui/ScrollBarStyle.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vesk::training::ui {
namespace {

struct Style
{
    static constexpr int sideMargin = 20;
    static constexpr int topMargin = 4;
    static constexpr int bottomMargin = 20;
    static constexpr int sectionSpacing = 22;
    static constexpr int headingSpacing = 10;
    static constexpr int chipSpacing = 8;
    static constexpr qreal headingSize = 11;
};

} // namespace

TrainingPreferencesSheet::TrainingPreferencesSheet(TrainingPrefsStore &store, QWidget *parent)
    : SheetPage(parent)
    , m_store(store)
    , m_reset(new vesk::ui::LinkButton(localized(QStringLiteral("words.filters.reset")), vesk::ui::systemFont(13, QFont::DemiBold), this))
    , m_done(new vesk::ui::LinkButton(localized(QStringLiteral("common.done")), vesk::ui::systemFont(13, QFont::Bold), this))
{
    setObjectName(QStringLiteral("trainingPreferencesSheet"));
    // The member is typed as a plain QAbstractButton, which has no setProminent(). The cast holds
    // because the initializer list makes it a LinkButton.
    static_cast<vesk::ui::LinkButton *>(m_done)->setProminent(true);
    setSheetTitle(localized(QStringLiteral("training.preferences.title")));
    toolbar()->addWidget(m_reset);
    toolbar()->addStretch(1);
    toolbar()->addWidget(m_done);
    // Writes a default-constructed TrainingPrefs, so size and types go back to their defaults in
    // one call.
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_store.setPrefs(TrainingPrefs{}); });
    connect(m_done, &QAbstractButton::clicked, this, &vesk::ui::SheetPage::dismiss);

    // The hash used for look-up has no fixed order, so this list keeps the chips in the order they
    // are displayed.
    QList<vesk::ui::FilterChip *> sizeChips;
    for (const SessionSize size : allSessionSizes()) {
        auto *chip = new vesk::ui::FilterChip(sizeLabel(size));
        // The size is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, size] { m_store.setSize(size); });
        m_sizeChips.insert(int(size), chip);
        sizeChips << chip;
    }
    QList<vesk::ui::FilterChip *> typeChips;
    for (const words::WordType type : words::allWordTypes()) {
        auto *chip = new vesk::ui::FilterChip(localized(labelKey(type)));
        // Types toggle one by one and can be combined, while a size replaces the one before.
        connect(chip, &QAbstractButton::clicked, this, [this, type] { m_store.toggleType(type); });
        m_typeChips.insert(int(type), chip);
        typeChips << chip;
    }

    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(Style::sideMargin, Style::topMargin, Style::sideMargin, Style::bottomMargin);
    col->setSpacing(Style::sectionSpacing);
    col->addWidget(section(QStringLiteral("training.preferences.sessionSize"), sizeChips));
    col->addWidget(section(QStringLiteral("training.preferences.wordTypes"), typeChips));
    col->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // After setWidget(), which switches this fill on.
    body->setAutoFillBackground(false);
    vesk::ui::styleScrollBar(scroll->verticalScrollBar());
    content()->addWidget(scroll);

    // The chips follow the store, whoever changes it.
    connect(&m_store, &TrainingPrefsStore::prefsChanged, this, &TrainingPreferencesSheet::refresh);
    // No signal has arrived yet, so the first selection is set by hand. Both hashes must be filled
    // by now, or chips added later would stay unmarked until the next change.
    refresh();
}

QWidget *TrainingPreferencesSheet::section(const QString &captionKey, const QList<vesk::ui::FilterChip *> &chips)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(Style::headingSpacing);
    col->addWidget(vesk::ui::themedLabel(localized(captionKey).toUpper(), Style::headingSize, QFont::DemiBold,
                                         vesk::ui::ColorToken::TextSecondary));
    // A widget holds one layout, so the chips get a box of their own, with gaps of 8 between them
    // and 10 under the caption.
    auto *flowBox = new QWidget;
    auto *flow = new vesk::ui::FlowLayout(Style::chipSpacing, flowBox);
    for (vesk::ui::FilterChip *chip : chips)
        flow->addWidget(chip);
    col->addWidget(flowBox);
    return box;
}

// Each chip is set to true or false, so old selections are cleared as well. At most one size
// matches, and with no types in the preferences no type chip is selected.
void TrainingPreferencesSheet::refresh()
{
    const TrainingPrefs &prefs = m_store.prefs();
    for (auto it = m_sizeChips.cbegin(); it != m_sizeChips.cend(); ++it)
        it.value()->setSelected(prefs.size == SessionSize(it.key()));
    for (auto it = m_typeChips.cbegin(); it != m_typeChips.cend(); ++it)
        it.value()->setSelected(prefs.types.contains(words::WordType(it.key())));
}

} // namespace vesk::training::ui
