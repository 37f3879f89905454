/*
 * Builds the help sheet, three rows of a symbol and a text, and puts together the makers from
 * which the word screen gets its pieces. wordCardParts starts from the default parts and replaces
 * the card, sources, notes, origin, help and compare makers. Each maker returns a new widget
 * without a parent, which the caller has to place. Only the sources maker here can return null,
 * meaning that there is nothing to show.
 */
#include "wordcard/ui/WordHelpSheet.h"

#include "compare/ui/CompareSheet.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/IconChip.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "wordcard/ui/WordCardView.h"
#include "wordcard/ui/WordNotesView.h"
#include "wordcard/ui/WordOriginView.h"
#include "wordcard/ui/WordSourcesView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vesk::wordcard::ui {

using vesk::ui::IconChip;
using vesk::ui::CircleText;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

// m_title and m_done start without a parent and are adopted when their row layouts join the
// column.
WordHelpSheet::WordHelpSheet(std::optional<QString> code, QWidget *parent)
    : QWidget(parent)
    , m_title(label(localized(QStringLiteral("wordChat.helpTitle")), 17, QFont::DemiBold, ColorToken::TextPrimary))
    , m_done(new vesk::ui::PrimaryButton(localized(QStringLiteral("common.done"))))
{
    setObjectName(QStringLiteral("WordHelpSheet"));
    setFixedWidth(width);
    // The card is as tall as the three rows need, not the size of the big sheets.
    vesk::ui::setSheetFitsContent(this);
    // An empty optional compares unequal to the string, so a missing code gives English, and so
    // does a longer one such as "ru-RU".
    const AppLang rowsLang = code == QStringLiteral("ru") ? AppLang::ru : AppLang::en;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 16);
    column->setSpacing(14);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    column->addLayout(top);
    // The first two symbols lie above U+FFFF and need two UTF-16 units, hence fromUcs4; U+21C4
    // fits into one QChar.
    const QList<QPair<QString, QString>> rows{
        {QString::fromUcs4(U"\U0001F446"), QStringLiteral("wordChat.doubleTapHint")},
        {QString::fromUcs4(U"\U0001F4CD"), QStringLiteral("wordChat.originHelp")},
        {QString(QChar(0x21C4)), QStringLiteral("wordChat.compareHelp")},
    };
    for (const auto &[symbol, key] : rows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        row->addWidget(new CircleText(symbol, 40, vesk::ui::systemFont(18), ColorToken::Accent, 0.12, ColorToken::TextPrimary, this), 0,
                       Qt::AlignTop);
        QLabel *text = label(localized(key, {}, rowsLang), 14.5, QFont::Normal, ColorToken::TextSecondary, this);
        // Named by its key, so a row can be found whichever language it speaks.
        text->setObjectName(key);
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        row->addWidget(text, 1); // no alignment: the label keeps its height for its width
        m_explanations << text;
        column->addLayout(row);
    }
    column->addSpacing(6);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_done->setObjectName(QStringLiteral("done"));
    buttons->addWidget(m_done);
    column->addLayout(buttons);
    connect(m_done, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
}

// Each lambda that needs the services captures its own copy, as the parts are used after this
// parameter is gone.
WordScreenParts wordCardParts(SectionServices services)
{
    WordScreenParts parts = defaultWordScreenParts();
    parts.card = [services](const WordCardInputs &in) -> QWidget * { return new WordCardView(in, services); };
    parts.sources = [](const words::Word &word) -> QWidget * {
        // A missing list and an empty one are treated alike; WordLabView::fillSources hides its
        // slot on null.
        if (!word.sources || word.sources->isEmpty())
            return nullptr;
        return new WordSourcesView(*word.sources);
    };
    parts.notes = [services](const words::Word &word) -> QWidget * { return new WordNotesView(word, services); };
    parts.origin = [services](const words::Word &word) -> QWidget * { return new WordOriginView(word, services); };
    parts.helpSheet = [](const std::optional<QString> &code) -> QWidget * { return new WordHelpSheet(code); };
    parts.compareSheet = [services](const words::Word &word) -> QWidget * {
        // services.api() is called when a sheet is made, not when the parts are put together.
        return new compare::ui::CompareSheet(word, services.store, services.api());
    };
    return parts;
}

} // namespace vesk::wordcard::ui
