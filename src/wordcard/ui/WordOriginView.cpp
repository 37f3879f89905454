/*
 * Shows a word's origin as one chip and lets the learner add, edit, copy or remove it. The text
 * comes from the store's copy of the word when there is one, and m_shown remembers what the chip
 * displays, so that changes elsewhere in the list don't rebuild it. Edits and removals both end in
 * writeOrigin(), where an empty text means removal; it writes, reloads the list, and the store's
 * change signal then brings the new text back to the chip. The editor sheet offers origins drawn
 * from the list's words as chips that fill its field.
 */
#include "wordcard/ui/WordOriginView.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/settings/Drafts.h"
#include "core/text/Text.h"
#include "ui/FilterChip.h"
#include "ui/FlowLayout.h"
#include "ui/GrowingTextField.h"
#include "ui/IconChip.h"
#include "ui/Labels.h"
#include "ui/Theme.h"
#include "wordcard/WordForm.h"
#include "words/WordsStore.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace vesk::wordcard::ui {

using vesk::ui::IconChip;
using vesk::ui::GrowingTextField;
using vesk::ui::ChipStyle;
using vesk::ui::menuIcon;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

namespace {

// A long origin wraps inside the chip, up to four lines and 560 wide.
ChipStyle originChipStyle(ColorToken color)
{
    ChipStyle s = ChipStyle::tinted(color, 14, QFont::DemiBold);
    s.iconSize = 13;
    s.padding = QMargins(12, 7, 12, 7);
    s.spacing = 6;
    s.maxWidth = 560;
    s.maxLines = 4;
    s.radius = 16;
    return s;
}

} // namespace

WordOriginView::WordOriginView(words::Word word, SectionServices services, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("WordOriginView"));
    setAccessibleName(localized(QStringLiteral("wordCard.origin")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The signal covers the whole list, so the origin is compared first. Without that test, a
    // change to another word would delete and recreate the chip, perhaps under the pointer.
    if (m_services.store)
        connect(m_services.store, &words::WordsStore::wordsChanged, this, [this] {
            if (currentOrigin() != m_shown)
                rebuild();
        });
    rebuild();
}

// The store's copy wins, as it may be newer than m_word; m_word serves when there is no store or
// the word isn't in it. The result is a copy, so callers don't hold a pointer into a list that may
// be reloaded.
words::Word WordOriginView::currentWord() const
{
    if (m_services.store)
        if (const words::Word *w = m_services.store->find(m_word.id))
            return *w;
    return m_word;
}

QString WordOriginView::currentOrigin() const
{
    const words::Word w = currentWord();
    // A missing origin and one made of blanks both come out empty, so callers need one test for
    // "no origin". "  Paris " gives "Paris".
    return w.origin ? text::trimmedWhitespaceAndNewlines(*w.origin) : QString();
}

void WordOriginView::rebuild()
{
    // Deleting the widget also takes it out of the layout, so there is never more than one chip in
    // the row.
    delete m_chip;
    // Must be set on each rebuild: the change handlers compare against it, and the click handler
    // uses it to choose between the editor and the menu.
    m_shown = currentOrigin();
    if (m_shown.isEmpty())
        m_chip = new IconChip(QStringLiteral("plus"), localized(QStringLiteral("wordCard.addOrigin")),
                              originChipStyle(ColorToken::TextSecondary), this);
    else
        m_chip = new IconChip(QStringLiteral("mappin.and.ellipse"), m_shown, originChipStyle(ColorToken::Accent), this);
    m_chip->setAccessibleName(localized(QStringLiteral("wordCard.origin")));
    // The accessible name is the fixed title, so the origin itself is given as the description.
    m_chip->setAccessibleDescription(m_shown);
    layout()->addWidget(m_chip);
    // Without an alignment the layout would stretch the chip over the full width.
    static_cast<QHBoxLayout *>(layout())->setAlignment(m_chip, Qt::AlignLeft);
    connect(m_chip, &QAbstractButton::clicked, this, [this] {
        if (m_shown.isEmpty()) {
            openEditor();
            return;
        }
        QMenu *menu = buildMenu();
        // Otherwise each click would leave a menu behind as a child of this view.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_chip->mapToGlobal(QPoint(0, m_chip->height())));
    });
}

QMenu *WordOriginView::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(menuIcon(QStringLiteral("doc.on.doc"), ColorToken::TextPrimary),
                    localized(QStringLiteral("books.copy")), this, &WordOriginView::copyOrigin);
    menu->addAction(menuIcon(QStringLiteral("pencil"), ColorToken::TextPrimary),
                    localized(QStringLiteral("common.edit")), this, &WordOriginView::openEditor);
    menu->addAction(menuIcon(QStringLiteral("trash"), ColorToken::Danger),
                    localized(QStringLiteral("wordCard.deleteOrigin")), this, &WordOriginView::askToRemove);
    return menu;
}

void WordOriginView::copyOrigin()
{
    m_services.copy(currentOrigin());
    if (m_services.toast)
        m_services.toast(Phrase::key(QStringLiteral("books.copied")), false);
}

void WordOriginView::setWord(const words::Word &word)
{
    if (word.id != m_word.id)
        return;
    m_word = word;
    // When the store has the word, currentOrigin() still answers from there, so a new m_word alone
    // may leave the chip as it is.
    if (currentOrigin() != m_shown)
        rebuild();
}

namespace {

// One slot per word, as a word has a single origin. writeOrigin() and the editor must use the same
// key, or a kept text would not be found again.
QString originDraftKey(const QString &wordId)
{
    return QStringLiteral("wordOrigin/%1").arg(wordId);
}

// Writes the origin with the word and translation of the list's copy at the moment of sending
// (the given copy only when there is no list), reloads the list and tells the learner. It runs to
// its end whoever started it: the section, its editor or its confirmation may be gone by then.
QCoro::Task<bool> writeOrigin(words::Word word, QString origin, SectionServices services)
{
    // An empty text is a removal, whether it comes from the confirmation or from a cleared field.
    // It is still sent as an empty origin, and decides which messages appear.
    const bool removing = origin.isEmpty();
    QPointer<words::WordsStore> store = services.store;
    std::optional<bool> sessionEnded; // set when the write failed
    try {
        if (store) {
            // The body is built from the copy the store hands in and not from `word`, which was
            // captured when the editor opened. If the translation was changed in the list since
            // then, the newer one is sent and not overwritten.
            std::function<words::WordWriteBody(const words::Word &)> build = [origin](const words::Word &current) {
                words::WordWriteBody body;
                body.word = current.word;
                body.translation = current.translation;
                body.origin = origin;
                return body;
            };
            // A copy is moved into the call because word.id is needed again for the draft key if
            // the write fails.
            QString id = word.id;
            co_await store->updateCurrent(std::move(id), std::move(build));
        } else {
            words::WordWriteBody body;
            body.word = word.word;
            body.translation = word.translation;
            body.origin = origin;
            QString id = word.id;
            co_await words::WordsAPI::updateWord(std::move(id), std::move(body), services.api());
        }
    } catch (const std::exception &e) {
        sessionEnded = isSessionEnd(e);
    } catch (...) {
        // An exception of an unknown type can't be examined, so it counts as an ordinary failure.
        sessionEnded = false;
    }
    // Three states meet here: no value means the origin was written, true that the session ended,
    // false any other failure.
    if (sessionEnded) {
        // A session that ended takes the editor with it: a typed origin waits for the sign-in.
        const bool kept = *sessionEnded && !removing;
        if (kept && services.drafts)
            services.drafts->keep(originDraftKey(word.id), origin);
        if (services.toast)
            services.toast(Phrase::key(kept ? QStringLiteral("common.sessionEndedTextKept") : QStringLiteral("wordCard.originSaveFailed")),
                           true);
        co_return false;
    }
    // Reached after a successful write alone. The pointer is tested again because the store may
    // have been destroyed during the await.
    if (store)
        co_await store->load(true);
    if (services.toast)
        services.toast(Phrase::key(removing ? QStringLiteral("wordCard.originDeleted") : QStringLiteral("wordCard.originSaved")),
                       false);
    co_return true;
}

} // namespace

void WordOriginView::openEditor()
{
    // A second request while the sheet is open does nothing; it neither replaces the sheet nor
    // resets its text.
    if (m_editor)
        return;
    // The save belongs to the sheet: it still runs when this section has been replaced meanwhile.
    auto onSave = [word = m_word, services = m_services](QString origin) -> QCoro::Task<bool> {
        return writeOrigin(word, std::move(origin), services);
    };
    // The sheet is built with the saved origin, and a kept draft is put in afterwards with
    // setText(). Passing the draft as the initial text would make it look unchanged, and
    // extraSaveCondition() would then refuse to save it.
    auto *sheet = new OriginEditorSheet(currentOrigin(), onSave, m_services.store);
    // The text kept when the session ended before its save, taken as the editor opens.
    if (const std::optional<QString> kept = m_services.drafts ? m_services.drafts->take(originDraftKey(m_word.id)) : std::nullopt)
        sheet->setText(*kept);
    if (m_services.drafts)
        sheet->setKeepDraft([drafts = m_services.drafts, key = originDraftKey(m_word.id)](const QString &text) { drafts->keep(key, text); });
    m_editor = sheet;
    m_services.show(this, sheet, [] {});
}

void WordOriginView::askToRemove()
{
    if (m_confirmation)
        return;
    // The callback holds copies of the word and the services, so the removal runs even if this
    // view is gone when the learner confirms. The empty text is what makes it a removal.
    m_confirmation = askToConfirm(this, localized(QStringLiteral("wordCard.deleteOrigin")),
                                  [word = m_word, services = m_services] { writeOrigin(word, QString(), services); });
}

// The same write as the sheet's, with its drafts, reload and toasts, but started without an
// editor.
QCoro::Task<bool> WordOriginView::saveOrigin(QString origin)
{
    return writeOrigin(m_word, std::move(origin), m_services);
}

// ---- OriginEditorSheet ----

OriginEditorSheet::OriginEditorSheet(QString initial, SaveAction onSave, words::WordsStore *store, QWidget *parent)
    : LimitedEditorSheet(localized(initial.isEmpty() ? QStringLiteral("wordCard.addOrigin") : QStringLiteral("wordCard.editOrigin")),
                         initial, localized(QStringLiteral("words.originPlaceholder")), limit,
                         new GrowingTextField(6, nullptr, 16), std::move(onSave), parent)
    , m_initial(std::move(initial))
    , m_store(store)
{
    setObjectName(QStringLiteral("OriginEditorSheet"));
    // Two to six lines, growing with the text.
    static_cast<GrowingTextField *>(field())->setMinLines(2);
    // The field grows with its text (two to six lines); the room left goes below the hint.
    static_cast<QVBoxLayout *>(layout())->setStretchFactor(field()->parentWidget(), 0);
    field()->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The chips get a container of their own, so that they can be hidden together and found as its
    // direct children.
    m_chipsBox = new QWidget(this);
    m_chips = new vesk::ui::FlowLayout(8, m_chipsBox);
    m_chips->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(m_chipsBox);
    body()->addWidget(label(localized(QStringLiteral("words.originHint")), 12, QFont::Normal, ColorToken::TextSecondary, this));
    body()->addStretch(1);
    // The text is trimmed before the comparison: typing "Paris " selects the chip of "Paris",
    // while "Par" selects none.
    connect(this, &LimitedEditorSheet::textEdited, this, [this] {
        const QString current = text::trimmedWhitespaceAndNewlines(text());
        for (QAbstractButton *b : suggestionChips())
            static_cast<vesk::ui::FilterChip *>(b)->setSelected(b->property("suggestion").toString() == current);
    });
    // The suggestions come from the word list, so they are built again when it changes while the
    // sheet is open.
    if (m_store)
        connect(m_store, &words::WordsStore::wordsChanged, this, &OriginEditorSheet::rebuildChips);
    rebuildChips();
    // Comes last because the base constructor ran before m_initial was set, and
    // extraSaveCondition() compares against it.
    refresh();
}

QStringList OriginEditorSheet::suggestions() const
{
    return m_store ? originSuggestions(m_store->words()) : QStringList();
}

QList<QAbstractButton *> OriginEditorSheet::suggestionChips() const
{
    // Direct children only, so a button nested inside a chip would not be counted as a suggestion.
    return m_chipsBox->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
}

bool OriginEditorSheet::extraSaveCondition() const
{
    // Text that differs just in outer whitespace counts as unchanged. From "Paris", " Paris "
    // gives false, while an emptied field gives true, which leaves this condition open to clearing
    // the origin.
    return text::trimmedWhitespaceAndNewlines(text()) != m_initial;
}

void OriginEditorSheet::rebuildChips()
{
    while (QLayoutItem *item = m_chips->takeAt(0)) {
        // Deleted at once and not with deleteLater(), since suggestionChips() looks among the
        // box's children and would still find chips waiting for deletion.
        delete item->widget();
        delete item;
    }
    const QStringList all = suggestions();
    const QString current = text::trimmedWhitespaceAndNewlines(text());
    for (const QString &s : all) {
        // The chip shows a title made from the suggestion, while the property keeps the full text
        // for the comparison with the field.
        auto *chip = new vesk::ui::FilterChip(originChipTitle(s), current == s, m_chipsBox);
        chip->setProperty("suggestion", s);
        // Queued, so the field is filled after the chip has finished handling its click and not
        // from inside it.
        connect(chip, &QAbstractButton::clicked, this, [this, s] { setText(s); }, Qt::QueuedConnection);
        m_chips->addWidget(chip);
    }
    // A hidden box takes no room in the layout, so no gap is left above the hint when there is
    // nothing to suggest.
    m_chipsBox->setVisible(!all.isEmpty());
}

} // namespace vesk::wordcard::ui
