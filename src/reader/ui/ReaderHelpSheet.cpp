/*
 * Builds a scrolling list of help rows from localization keys. readerItems() supplies icon names
 * and keys, and the constructor resolves the keys through localized() while it sets a fixed title
 * bar above the scroll area. The widgets belong to the sheet through Qt's parent chain, so m_rows
 * and m_done are plain pointers for callers and must not be deleted by them. The texts are
 * resolved once, during construction.
 */
#include "reader/ui/ReaderHelpSheet.h"

#include "core/i18n/Localization.h"
#include "ui/Buttons.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/ThemedWidget.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vesk::reader::ui {

using vesk::ui::ColorToken;

namespace {

// The row's icon: the symbol in the accent colour on a soft accent circle.
class HelpIcon : public vesk::ui::ThemedWidget
{
public:
    HelpIcon(QString icon, QWidget *parent) : ThemedWidget(parent), m_icon(std::move(icon)) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The accent is read at paint time, so a repaint is enough to pick up a new one.
        const QColor accent = vesk::ui::Theme::accent();
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::withAlpha(accent, 0.12));
        p.drawEllipse(rect());
        // The 18 pixel symbol is centred in the fixed 40 pixel square, 11 + 18 + 11, so these
        // numbers and the size set in the constructor must change together.
        vesk::ui::icons::paint(p, QRectF(11, 11, 18, 18), m_icon, accent);
    }

private:
    QString m_icon;
};

} // namespace

QList<HelpItem> ReaderHelpSheet::readerItems()
{
    // Builds both keys from one name: "Tap" gives books.helpGuideTapTitle and
    // books.helpGuideTapText, while "Hold" with its own suffix gives
    // books.helpGuideHoldTextDesktop. A new row needs both strings under keys of this form.
    auto item = [](const char *icon, const char *name, const char *textSuffix = "Text") {
        const QString base = QStringLiteral("books.helpGuide") + QLatin1String(name);
        return HelpItem{QString::fromLatin1(icon), base + QStringLiteral("Title"), base + QLatin1String(textSuffix)};
    };
    return {item("hand.tap", "Tap"),
            item("character.book.closed", "Word"),
            item("sparkles", "Ask"),
            item("hand.tap.fill", "Hold", "TextDesktop"),
            item("speaker.wave.2.fill", "Listen"),
            item("highlighter", "Marked"),
            item("list.bullet.rectangle", "Vocab", "TextDesktop"),
            item("text.alignleft", "Lines")};
}

ReaderHelpSheet::ReaderHelpSheet(QList<HelpItem> items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readerHelp"));
    vesk::ui::fillBackground(this, ColorToken::Background);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title bar: the title, "Done" at the trailing end (left of the sheet's own close button).
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 16, 56, 8);
    QLabel *title = vesk::ui::themedLabel(localized(QStringLiteral("books.pageHelpTitle")), 17, QFont::Bold,
                                          ColorToken::TextPrimary, bar);
    title->setObjectName(QStringLiteral("helpTitle"));
    barRow->addWidget(title);
    barRow->addStretch(1);
    auto *done = new vesk::ui::LinkButton(localized(QStringLiteral("common.done")), vesk::ui::systemFont(14, QFont::DemiBold), bar);
    done->setObjectName(QStringLiteral("helpDone"));
    done->setProminent(true);
    connect(done, &QAbstractButton::clicked, this, [this] { vesk::ui::dismiss(this); });
    m_done = done;
    barRow->addWidget(done);
    column->addWidget(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, which lets the labels wrap. With the horizontal bar
    // off, a wider list could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    vesk::ui::fillBackground(list, ColorToken::Background);
    vesk::ui::fillBackground(scroll->viewport(), ColorToken::Background);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(20, 4, 20, 20);
    rows->setSpacing(18);
    for (const HelpItem &item : std::as_const(items)) {
        auto *row = new QWidget(list);
        // The row carries its title key as object name, so it can be found by that key whatever
        // the language.
        row->setObjectName(item.titleKey);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(14);
        // Aligned to the top, so the circle stays beside the title when the text wraps over
        // several lines.
        rowLayout->addWidget(new HelpIcon(item.icon, row), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(4);
        QLabel *t = vesk::ui::themedLabel(localized(item.titleKey), 16, QFont::Bold, ColorToken::TextPrimary, row);
        t->setObjectName(QStringLiteral("helpRowTitle"));
        t->setWordWrap(true);
        texts->addWidget(t);
        QLabel *body = vesk::ui::themedLabel(localized(item.textKey), 14.5, QFont::Normal, ColorToken::TextSecondary, row);
        body->setObjectName(QStringLiteral("helpRowText"));
        body->setWordWrap(true);
        texts->addWidget(body);
        rowLayout->addLayout(texts, 1);
        rows->addWidget(row);
        m_rows.append(row);
    }
    // The stretch takes the spare height, so a short list stays at the top instead of spreading
    // its rows.
    rows->addStretch(1);
    // The scroll area takes ownership of the list here, after the list has been given its layout,
    // as QScrollArea requires.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

} // namespace vesk::reader::ui
