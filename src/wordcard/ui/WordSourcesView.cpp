/*
 * Lays out a word's origin and sources as chips, all of it in the constructor. The view has no way
 * to take new data, so a changed word needs a new view. The chips are kept only as child widgets,
 * and chips() finds them there again.
 */
#include "wordcard/ui/WordSourcesView.h"

#include "core/text/Text.h"
#include "ui/FlowLayout.h"
#include "ui/IconChip.h"
#include "ui/Labels.h"
#include "ui/Theme.h"
#include "wordcard/WordCardContent.h"

#include <QLabel>

namespace vesk::wordcard::ui {

using vesk::ui::IconChip;
using vesk::ui::ChipStyle;
using vesk::ui::label;

WordSourcesView::WordSourcesView(QList<words::WordSource> sources, std::optional<int> limit, std::optional<QString> origin,
                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WordSourcesView"));
    // Clamps the limit to the range from 0 to the list's size. With five sources, a limit of 3
    // shows three and hides two ("+2"), a limit of 9 shows all five, and a negative one counts as
    // 0.
    const qsizetype shown = limit ? qMin<qsizetype>(qMax(0, *limit), sources.size()) : sources.size();
    const qsizetype hidden = sources.size() - shown;
    const QString originText = text::trimmedWhitespace(origin.value_or(QString()));
    auto *flow = new vesk::ui::FlowLayout(6, this);
    flow->setContentsMargins(0, 0, 0, 0);
    if (sources.isEmpty() && originText.isEmpty()) {
        m_empty = true;
        hide();
        // With the Ignored policy a layout disregards this widget's size hint, so the empty view
        // asks for no room.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    const ChipStyle style;
    // The origin goes in first and does not count towards the limit: with a limit of 0 it is still
    // shown, beside "+N".
    if (!originText.isEmpty())
        flow->addWidget(new IconChip(QStringLiteral("mappin.and.ellipse"), originText, style, this));
    for (qsizetype i = 0; i < shown; ++i) {
        const words::WordSource &s = sources[i];
        auto *chip = new IconChip(s.kind == QLatin1String("book") ? QStringLiteral("book.closed") : QStringLiteral("sparkles"),
                                  sourceLabel(s), style, this);
        // Two sources may share an id (one assistant adding a word twice): the position tells them apart.
        chip->setObjectName(QStringLiteral("source-%1-%2").arg(i).arg(s.id()));
        chip->setFocusPolicy(Qt::NoFocus);
        flow->addWidget(chip);
    }
    if (hidden > 0) {
        m_more = label(QStringLiteral("+%1").arg(hidden), 11, QFont::DemiBold, vesk::ui::ColorToken::TextSecondary, this);
        m_more->setWordWrap(false);
        flow->addWidget(m_more);
    }
}

QList<IconChip *> WordSourcesView::chips() const
{
    // Works because each chip was created with this view as its parent; children are listed in the
    // order they were added.
    return findChildren<IconChip *>(Qt::FindDirectChildrenOnly);
}

} // namespace vesk::wordcard::ui
