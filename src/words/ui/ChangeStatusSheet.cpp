/*
 * Builds a page with one tappable row per table entry and turns a tap into an asynchronous write
 * to the store. The constructor keeps the row buttons in a map, which setBusy uses to lock and
 * unlock them together. A tap goes through choose, which drops it while a write runs, to change, a
 * coroutine that locks the rows, awaits the store and then shows a toast or dismisses the page.
 * Page, store and toast centre may each be destroyed during the wait, so change holds them as
 * guarded pointers.
 */
#include "words/ui/ChangeStatusSheet.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/net/FailureText.h"
#include "ui/CardSection.h"
#include "ui/Icons.h"
#include "ui/Row.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "words/WordFilters.h"
#include "words/ui/WordTypeColors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <optional>

namespace vesk::words::ui {

using vesk::ui::Theme;
using vesk::ui::systemFont;

namespace {

struct Option
{
    WordStatus status;
    const char *icon;
    const char *title;
    const char *description;
};

// The array order is the order of the rows from top to bottom.
constexpr Option kOptions[] = {
    {WordStatus::New, "sparkles", "words.markAsNew", "words.markAsNewDesc"},
    {WordStatus::Learning, "book.closed", "words.markAsLearning", "words.markAsLearningDesc"},
    {WordStatus::Learned, "checkmark.circle.fill", "words.markAsLearned", "words.markAsLearnedDesc"},
    {WordStatus::Postponed, "pause.circle", "words.markAsPostponed", "words.markAsPostponedDesc"},
};

} // namespace

ChangeStatusSheet::ChangeStatusSheet(Word word, WordsStore &store, vesk::ui::ToastCenter *toast, QWidget *parent)
    : SheetPage(parent)
    , m_word(std::move(word))
    , m_store(&store)
    , m_toast(toast)
{
    setSheetTitle(m_word.word);
    auto *desc = new QLabel(vesk::localized(QStringLiteral("words.changeStatusDesc")));
    desc->setTextFormat(Qt::PlainText);
    desc->setWordWrap(true);
    desc->setFont(systemFont(13));
    desc->setContentsMargins(24, 8, 24, 8);
    QPalette pal = desc->palette();
    pal.setColor(QPalette::WindowText, Theme::textSecondary());
    desc->setPalette(pal);
    content()->addWidget(desc);

    auto *card = new vesk::ui::CardSection(std::nullopt, std::nullopt, {}, this);
    QList<QWidget *> rows;
    for (const Option &o : kOptions) {
        const QString title = vesk::localized(QString::fromLatin1(o.title));
        const QString description = vesk::localized(QString::fromLatin1(o.description));
        const bool current = o.status == m_word.status;
        const WordStatus status = o.status;
        const QString icon = QString::fromLatin1(o.icon);
        // The lambda outlives this loop pass and runs at each paint, so it captures its values by
        // copy.
        auto *row = new vesk::ui::Row(64, [=](QPainter &p, const QRect &r) {
            const QColor c = statusColor(status).resolve();
            // The 40 px circle is centred on the row's height, and an inset of 10 px on each side
            // leaves 20 px for the icon.
            const QRectF circle(r.left(), r.center().y() - 20, 40, 40);
            p.setPen(Qt::NoPen);
            p.setBrush(vesk::ui::withAlpha(c, 0.12));
            p.drawEllipse(circle);
            vesk::ui::icons::paint(p, circle.adjusted(10, 10, -10, -10), icon, c);
            int right = r.right();
            if (current) {
                const QString cur = vesk::localized(QStringLiteral("words.currentStatus"));
                p.setFont(systemFont(12));
                p.setPen(Theme::textSecondary());
                const int w = p.fontMetrics().horizontalAdvance(cur);
                p.drawText(QRect(right - w, r.top(), w, r.height()), Qt::AlignVCenter | Qt::AlignRight, cur);
                // The text gives way to the mark plus a 12 px gap: with r.right() at 300 and a
                // mark 50 px wide, right becomes 238.
                right -= w + 12;
            }
            const QRect text(r.left() + 52, r.top() + 12, right - r.left() - 52, r.height() - 24);
            p.setFont(systemFont(16, QFont::DemiBold));
            p.setPen(Theme::textPrimary());
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop, title);
            p.setFont(systemFont(13));
            p.setPen(Theme::textSecondary());
            p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, p.fontMetrics().elidedText(description, Qt::ElideRight, text.width()));
        });
        row->setAccessibleName(title);
        row->setObjectName(QStringLiteral("status-") + json::EnumCodec<WordStatus>::toWire(status));
        connect(row, &QAbstractButton::clicked, this, [this, status] { choose(status); });
        m_options.insert(int(status), row);
        rows << row;
    }
    card->addRows(rows);
    auto *wrap = new QVBoxLayout;
    wrap->setContentsMargins(20, 8, 20, 20);
    wrap->addWidget(card);
    wrap->addStretch(1);
    content()->addLayout(wrap, 1);
}

void ChangeStatusSheet::choose(WordStatus status)
{
    // A direct call does not pass through a disabled button, so the flag is checked here as well.
    if (m_busy)
        return;
    change(status);
}

void ChangeStatusSheet::setBusy(bool busy)
{
    m_busy = busy;
    for (QAbstractButton *b : std::as_const(m_options))
        b->setEnabled(!busy);
}

QCoro::Task<> ChangeStatusSheet::change(WordStatus status)
{
    // Members are out of reach once the page is destroyed during the wait, so locals carry what is
    // needed after it.
    QPointer<ChangeStatusSheet> self(this);
    QPointer<WordsStore> store = m_store;
    QPointer<vesk::ui::ToastCenter> toast = m_toast;
    // With the store gone nothing is sent, and returning before setBusy leaves the rows enabled.
    if (!store)
        co_return;
    setBusy(true);
    // The store's copy goes out, not the one this sheet opened with: a practice answer may have
    // moved the progress on since.
    QString id = m_word.id;
    // Stays empty on success, so one value decides both the toast and the dismissal.
    std::optional<Phrase> failure;
    try {
        co_await store->setStatus(std::move(id), status);
    } catch (const std::exception &e) {
        failure = failurePhrase(e);
    }
    // The toast comes before the page check, so a failure is reported even when the page has been
    // destroyed in the meantime.
    if (failure && toast)
        toast->show(*failure, true);
    if (!self)
        co_return;
    // Both outcomes unlock the rows, since a failure leaves the page open for another try.
    self->setBusy(false);
    if (!failure)
        self->dismiss();
}

} // namespace vesk::words::ui
