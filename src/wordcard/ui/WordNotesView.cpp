/*
 * Shows a word's notes as a column of rows and carries out the learner's adds, edits and deletes.
 * A fetch fills m_notes, the rows are built anew from that list, and the flags m_loaded, m_loads
 * and m_failed decide which placeholder stands above them. A save runs from the sheet through
 * writeNote() to a callback that fetches the notes again and then the word list; a delete goes
 * through deleteNote(), which drops the row without a new fetch. These coroutines work on their
 * own copies and guarded pointers, because the section may be destroyed while a request is on its
 * way.
 */
#include "wordcard/ui/WordNotesView.h"

#include "core/i18n/Localization.h"
#include "core/net/CreateOnce.h"
#include "core/json/Json.h"
#include "core/net/APIError.h"
#include "core/settings/Drafts.h"
#include "ui/Divider.h"
#include "ui/IconChip.h"
#include "ui/Labels.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Panel.h"
#include "ui/RoundIconButton.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/ThemeFollow.h"
#include "wordcard/InlineMarkdown.h"
#include "wordcard/ui/ScrollIntoView.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

namespace vesk::wordcard::ui {

using vesk::ui::IconChip;
using vesk::ui::RoundIconButton;
using vesk::ui::Panel;
using vesk::ui::Divider;
using vesk::ui::ChipStyle;
using vesk::ui::followTheme;
using vesk::ui::menuIcon;
using vesk::ui::label;

using vesk::ui::ColorToken;
using vesk::ui::Theme;

NoteAuthorBadge noteAuthorBadge(const QString &author)
{
    if (author == QLatin1String("user"))
        return {QStringLiteral("wordCard.noteYou"), QStringLiteral("person.fill"), ColorToken::TextSecondary};
    if (author == QLatin1String("claude"))
        return {QStringLiteral("wordCard.noteClaude"), QStringLiteral("sparkles"), ColorToken::Accent};
    if (author == QLatin1String("chatgpt"))
        return {QStringLiteral("wordCard.noteChatGPT"), QStringLiteral("sparkles"), ColorToken::Accent};
    // An author of "Claude" or an empty one ends up here too. The icon and colour equal those of
    // the two named assistants, so just the text tells them apart.
    return {QStringLiteral("wordCard.noteAI"), QStringLiteral("sparkles"), ColorToken::Accent};
}

QString noteDate(const QString &createdAt)
{
    // The fallback keeps the date valid, so a row has a date to show even when the string can't be
    // parsed.
    const QDateTime when = json::parseIsoDate(createdAt).value_or(json::distantPast());
    const bool russian = Localization::shared().currentLang() == AppLang::ru;
    // The locale comes from the app's language and not from the system, so the month name matches
    // the rest of the interface. With UTC+3 as local time, a note written on 5 March at 22:30 UTC
    // shows as "Mar 6, 2024" in English.
    const QLocale locale(russian ? QLocale::Russian : QLocale::English, russian ? QLocale::Russia : QLocale::UnitedStates);
    // The local calendar day of the moment the note was written.
    return locale.toString(when.toLocalTime().date(), russian ? QStringLiteral("d MMM yyyy") : QStringLiteral("MMM d, yyyy"));
}

QString noteText(const QString &text)
{
    return inlineMarkdownToHtml(text);
}

namespace {

// Drafts are stored and looked up under this key, so the writer and the editor must build it from
// the same ids. Note "n7" of word "w1" gives "wordNote/w1/n7". A note not yet saved has no id and
// gives "wordNote/w1/new", one slot per word. The two-argument arg() fills both places in one
// pass, so a percent sign inside an id is not taken for a place marker.
QString noteDraftKey(const QString &wordId, const std::optional<QString> &noteId)
{
    return QStringLiteral("wordNote/%1/%2").arg(wordId, noteId.value_or(QStringLiteral("new")));
}

// The text kept for this editor when the session ended, taken as the editor opens.
std::optional<QString> keptDraft(Drafts *drafts, const QString &wordId, const std::optional<words::WordNote> &note)
{
    if (!drafts)
        return std::nullopt;
    return drafts->take(noteDraftKey(wordId, note ? std::optional<QString>(note->id) : std::nullopt));
}

// Adds the note; when the answer was lost on the way back, the word's notes say whether it was:
// a note of the learner's with the text that is not one of the `known` notes, listed before.
QCoro::Task<words::WordNote> addNoteOnce(QString wordId, QString text, QSet<QString> known, APIClient &client)
{
    // The three callables send the note, list the word's notes and recognise the new one among
    // them. The ids are needed because texts may repeat: if the learner already has a note "hello"
    // and adds another, the old one is in `known` and can't pass for the new one. The client is
    // captured by reference and must outlive the task.
    return createOnce<words::WordNote>(
        [wordId, text, &client] { return words::WordsAPI::addNote(wordId, text, client); },
        [wordId, &client] { return words::WordsAPI::notes(wordId, client); },
        [text, known](const words::WordNote &note) {
            return !known.contains(note.id) && note.author == QLatin1String("user") && note.text == text;
        });
}

// Parameters are taken by value because the coroutine's frame must own them: the sheet that
// started the save may be gone when an answer arrives. The result tells the sheet whether the text
// was stored.
QCoro::Task<bool> writeNote(QString wordId, std::optional<QString> noteId, QString text, QSet<QString> known,
                            std::function<QCoro::Task<>()> onSaved, SectionServices services)
{
    try {
        if (noteId)
            co_await words::WordsAPI::updateNote(wordId, *noteId, text, services.api());
        else
            co_await addNoteOnce(wordId, text, std::move(known), services.api());
    } catch (const std::exception &e) {
        // A session that ended takes the editor with it: the text waits for the sign-in.
        const bool ended = isSessionEnd(e);
        // The key is the one keptDraft() reads, so the next editor opened for the same note, or
        // for a new note of the same word, starts with this text.
        if (ended && services.drafts)
            services.drafts->keep(noteDraftKey(wordId, noteId), text);
        if (services.toast)
            services.toast(Phrase::key(ended ? QStringLiteral("common.sessionEndedTextKept")
                                           : QStringLiteral("wordCard.noteSaveFailed")), true);
        co_return false;
    }
    // This stands outside the try: the note is stored by now, so trouble while reloading must not
    // be reported as a failed save. The toast waits until the reload has finished.
    if (onSaved)
        co_await onSaved();
    if (services.toast)
        services.toast(Phrase::key(QStringLiteral("wordCard.noteSaved")), false);
    co_return true;
}

// Deletes a note, takes its row out of the section when the section is still there, and
// reloads the word list. It runs to its end without the section.
QCoro::Task<> deleteNote(QPointer<WordNotesView> section, QString wordId, words::WordNote note, SectionServices services)
{
    // Guarded, because the store is used again after the awaits below and could be destroyed in
    // between.
    QPointer<words::WordsStore> store = services.store;
    try {
        // A copy is moved into the request, since note.id is still needed afterwards to find the
        // row.
        QString noteId = note.id;
        co_await words::WordsAPI::deleteNote(std::move(wordId), std::move(noteId), services.api());
    } catch (...) {
        if (services.toast)
            services.toast(Phrase::key(QStringLiteral("wordCard.noteSaveFailed")), true);
        // The row stays and the word list is not reloaded, as nothing changed on the back end.
        co_return;
    }
    // The section may have been closed while the request ran; the toast and the list reload below
    // don't depend on it.
    if (section)
        section->dropNote(note.id);
    if (services.toast)
        services.toast(Phrase::key(QStringLiteral("wordCard.noteDeleted")), false);
    if (store)
        co_await store->load(true);
}

} // namespace

// ---- WordNotesView ----

WordNotesView::WordNotesView(words::Word word, SectionServices services, QWidget *parent)
    : QWidget(parent), m_word(std::move(word)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("WordNotesView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    column->addWidget(new Divider(this));

    auto *header = new QHBoxLayout;
    header->addWidget(label(localized(QStringLiteral("wordCard.notes")).toUpper(), 13, QFont::Bold,
                            ColorToken::TextSecondary, this));
    header->addStretch(1);
    auto *add = new QPushButton(localized(QStringLiteral("wordCard.addNote")), this);
    add->setObjectName(QStringLiteral("addNote"));
    add->setFlat(true);
    add->setCursor(Qt::PointingHandCursor);
    add->setFont(vesk::ui::systemFont(13, QFont::DemiBold));
    // An icon and a palette hold concrete colours, so both are set again from the theme inside the
    // callback and not once at construction.
    followTheme(add, [add] {
        add->setIcon(menuIcon(QStringLiteral("plus"), ColorToken::Accent));
        QPalette p = add->palette();
        p.setColor(QPalette::ButtonText, Theme::accent());
        add->setPalette(p);
    });
    connect(add, &QAbstractButton::clicked, this, [this] { openEditor(); });
    header->addWidget(add);
    m_add = add;
    column->addLayout(header);

    m_empty = label(localized(QStringLiteral("wordCard.notesEmpty")), 13.5, QFont::Normal, ColorToken::TextSecondary, this);
    m_empty->setObjectName(QStringLiteral("notesEmpty"));
    // The label, the spinner and the failure notice start hidden. showState() reveals them, first
    // when the show event starts a fetch.
    m_empty->hide();
    column->addWidget(m_empty);
    m_spinner = new vesk::ui::Spinner(this, 22);
    m_spinner->setObjectName(QStringLiteral("notesSpinner"));
    m_spinner->hide();
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_failure = new vesk::ui::LoadFailureNotice(localized(QStringLiteral("wordCard.notesLoadFailed")), this);
    m_failure->setObjectName(QStringLiteral("notesLoadFailed"));
    m_failure->hide();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_failure, &vesk::ui::LoadFailureNotice::retryRequested, this, [this] { load(); });
    column->addWidget(m_failure);
    // This layout holds nothing but note rows, which lets rebuildRows() empty it completely and
    // rows() read it from end to end.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(10);
    column->addLayout(m_rows);
}

void WordNotesView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. They don't cause a new fetch; a show made by the program does.
    if (!event->spontaneous())
        load();
}

// Read from the layout and not from the child widgets: rows taken out by rebuildRows() remain
// children until their deferred deletion, and they must not be listed. The order is that of
// m_notes.
QList<QWidget *> WordNotesView::rows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (QWidget *w = m_rows->itemAt(i)->widget())
            out << w;
    return out;
}

QWidget *WordNotesView::spinner() const
{
    return m_spinner;
}

QCoro::Task<> WordNotesView::load()
{
    // After the co_await, `this` may be dangling. Members are touched there through this guard
    // alone, and what the request needs is copied out beforehand.
    QPointer<WordNotesView> self(this);
    QString id = m_word.id;
    APIClient &client = m_services.api();
    // Counted before showState(), which needs a count above zero to show the spinner. fetched() or
    // fetchFailed() takes the count back, so exactly one of them must run for each increment while
    // the section lives.
    ++m_loads;
    showState();
    try {
        QList<words::WordNote> notes = co_await words::WordsAPI::notes(std::move(id), client);
        if (self)
            fetched(std::move(notes));
    } catch (const std::exception &e) {
        if (self)
            fetchFailed(e);
    }
}

QCoro::Task<> WordNotesView::reload()
{
    QPointer<WordNotesView> self(this);
    QString id = m_word.id;
    // Taken before the await, so that the word list can still be reloaded when the section has
    // gone by the time the notes arrive.
    QPointer<words::WordsStore> store = m_services.store;
    APIClient &client = m_services.api();
    ++m_loads;
    showState();
    // Declared outside the try, so that only the request is guarded and the code that shows the
    // notes is not mistaken for a failed fetch.
    QList<words::WordNote> notes;
    try {
        notes = co_await words::WordsAPI::notes(std::move(id), client);
    } catch (const std::exception &e) {
        if (self)
            fetchFailed(e);
        co_return;
    }
    if (self) {
        // A note that was not listed before is the one just added: it is brought into view.
        QSet<QString> known;
        // The old ids must be collected before fetched() replaces m_notes. With a and b listed and
        // c, a, b arriving, the row of c is scrolled to. After an edit the ids are normally the
        // same and nothing scrolls.
        for (const words::WordNote &n : std::as_const(m_notes))
            known.insert(n.id);
        fetched(std::move(notes));
        for (QWidget *row : rows())
            if (!known.contains(row->property("noteId").toString())) {
                scrollIntoView(row);
                break;
            }
    }
    if (store)
        co_await store->load(true);
}

void WordNotesView::fetched(QList<words::WordNote> notes)
{
    // A counter and not a flag, because fetches can overlap: a reload after a save may start while
    // one from a show event is still out. With two on their way, the first answer lowers it to 1
    // and isLoading() stays true. The answer that arrives last decides the list.
    --m_loads;
    m_notes = std::move(notes);
    m_loaded = true;
    m_failed = false;
    rebuildRows();
}

void WordNotesView::fetchFailed(const std::exception &e)
{
    --m_loads;
    // Notes already on screen stay as they were.
    if (!m_loaded) {
        m_failed = true;
        // A cancelled request is no error worth explaining, so the notice then appears without a
        // detail.
        m_failure->setDetail(isCancellation(e) ? QString() : describe(e));
    }
    showState();
}

QCoro::Task<> WordNotesView::remove(words::WordNote note)
{
    return deleteNote(this, m_word.id, std::move(note), m_services);
}

void WordNotesView::dropNote(const QString &noteId)
{
    // The id is compared while entries are being removed and shifted, so it must not be a
    // reference into m_notes. deleteNote() passes the id of its own copy. An id that isn't listed
    // removes nothing.
    m_notes.removeIf([&](const words::WordNote &n) { return n.id == noteId; });
    rebuildRows();
}

void WordNotesView::setWord(const words::Word &word)
{
    // A word with another id is ignored, because the notes held here belong to m_word.
    if (word.id == m_word.id)
        m_word = word;
}

void WordNotesView::copy(const words::WordNote &note)
{
    // The stored text with its Markdown marks goes to the clipboard, not the HTML built for the
    // row.
    m_services.copy(note.text);
    if (m_services.toast)
        m_services.toast(Phrase::key(QStringLiteral("books.copied")), false);
}

void WordNotesView::openEditor(std::optional<words::WordNote> note)
{
    // One editor at a time. The guarded pointer turns null by itself when the sheet is deleted,
    // which allows the next one.
    if (m_editor)
        return;
    // The save belongs to the sheet: without this section it still reloads the word list.
    QPointer<WordNotesView> self(this);
    QPointer<words::WordsStore> store = m_services.store;
    // The lambda is no coroutine itself but hands back a task of another, so no suspended code
    // depends on its captures. The last return is an empty task, which lets the caller await the
    // result in every case.
    auto onSaved = [self, store]() -> QCoro::Task<> {
        if (self)
            return self->reload();
        if (store)
            return store->load(true);
        return []() -> QCoro::Task<> { co_return; }();
    };
    // A function and not a ready set, because the list may change while the learner types. It is
    // asked at the moment of saving.
    auto listed = [self] {
        QSet<QString> ids;
        if (self)
            for (const words::WordNote &n : std::as_const(self->m_notes))
                ids.insert(n.id);
        return ids;
    };
    auto *sheet = new NoteEditorSheet(m_word, std::move(note), onSaved, listed, m_services);
    m_editor = sheet;
    m_services.show(this, sheet, [] {});
}

void WordNotesView::askToDelete(const words::WordNote &note)
{
    if (m_confirmation)
        return;
    // The callback uses copies and this guard, never `this`, so a confirmed delete goes through
    // even if the section is replaced while the question is open.
    QPointer<WordNotesView> self(this);
    m_confirmation = askToConfirm(this, localized(QStringLiteral("wordCard.deleteNote")),
                                  [self, wordId = m_word.id, note, services = m_services] {
                                      deleteNote(self, wordId, note, services);
                                  });
}

QMenu *WordNotesView::buildMenu(const words::WordNote &note)
{
    // The actions capture the note by value, since a reload can replace m_notes while the menu is
    // open.
    auto *menu = new QMenu(this);
    menu->addAction(menuIcon(QStringLiteral("doc.on.doc"), ColorToken::TextPrimary), localized(QStringLiteral("books.copy")),
                    this, [this, note] { copy(note); });
    menu->addAction(menuIcon(QStringLiteral("pencil"), ColorToken::TextPrimary), localized(QStringLiteral("common.edit")),
                    this, [this, note] { openEditor(note); });
    menu->addAction(menuIcon(QStringLiteral("trash"), ColorToken::Danger), localized(QStringLiteral("wordCard.deleteNote")),
                    this, [this, note] { askToDelete(note); });
    return menu;
}

void WordNotesView::rebuildRows()
{
    // Deleting a layout item leaves its widget alive, so the widget is dealt with separately. It
    // is hidden at once to vanish from the screen, and deleted later in case one of its own
    // signals led here.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    showState();
    for (const words::WordNote &note : m_notes)
        m_rows->addWidget(buildRow(note));
}

void WordNotesView::showState()
{
    // Until the notes have come once: a spinner while a fetch is on its way, else the failure.
    m_empty->setVisible(m_loaded && m_notes.isEmpty());
    // Once loaded, a later fetch runs without a spinner and the old rows stay visible. During a
    // retry after a failure m_loads is 1, so the spinner replaces the notice until the answer
    // comes.
    m_spinner->setVisible(!m_loaded && m_loads > 0);
    m_failure->setVisible(!m_loaded && m_loads == 0 && m_failed);
}

QWidget *WordNotesView::buildRow(const words::WordNote &note)
{
    auto *row = new Panel(ColorToken::Fill, 16, this);
    // reload() reads this property to find the row of a note that was not listed before.
    row->setProperty("noteId", note.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    const NoteAuthorBadge badge = noteAuthorBadge(note.author);
    auto *chip = new IconChip(badge.icon, localized(badge.textKey), ChipStyle::tinted(badge.color, 11, QFont::Bold), row);
    chip->setObjectName(QStringLiteral("badge"));
    // The badge is a button by type but does nothing here, so the keyboard focus skips it.
    chip->setFocusPolicy(Qt::NoFocus);
    top->addWidget(chip);
    auto *date = label(noteDate(note.createdAt), 12, QFont::Normal, ColorToken::TextSecondary, row);
    date->setObjectName(QStringLiteral("date"));
    date->setWordWrap(false);
    top->addWidget(date);
    top->addStretch(1);
    auto *more = new RoundIconButton(QStringLiteral("ellipsis"), 28, 15, row);
    more->setObjectName(QStringLiteral("noteMenu"));
    more->setColors(ColorToken::Fill, ColorToken::TextSecondary);
    more->setFixedSize(32, 28);
    more->setAccessibleName(localized(QStringLiteral("wordCard.notes")));
    connect(more, &QAbstractButton::clicked, this, [this, note, more] {
        QMenu *menu = buildMenu(note);
        // The menu is a child of the section, so without this each click would leave another one
        // behind until the section goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    top->addWidget(more);
    column->addLayout(top);

    auto *body = new QLabel(row);
    body->setObjectName(QStringLiteral("noteText"));
    body->setTextFormat(Qt::RichText); // only what noteText() built: everything else is escaped
    body->setWordWrap(true);
    body->setFont(vesk::ui::systemFont(15));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // With external links on, QLabel would open them itself and not emit linkActivated, which the
    // handler below relies on.
    body->setOpenExternalLinks(false);
    const QString source = note.text;
    // The link colour is written into the HTML, so a new palette is not enough: the text is built
    // again from the source too. Each opening tag gets a style in front of its href.
    followTheme(body, [body, source] {
        QPalette p = body->palette();
        p.setColor(QPalette::WindowText, Theme::textPrimary());
        p.setColor(QPalette::Link, Theme::accent());
        body->setPalette(p);
        // Links in the accent colour, whatever the rich-text default.
        body->setText(noteText(source).replace(QStringLiteral("<a href="),
                                               QStringLiteral("<a style=\"color:%1;\" href=").arg(Theme::accent().name())));
    });
    const UrlOpener open = systemUrlOpener();
    connect(body, &QLabel::linkActivated, body, [open](const QString &link) { open(QUrl(link)); });
    column->addWidget(body);
    return row;
}

// ---- NoteEditorSheet ----

NoteEditorSheet::NoteEditorSheet(words::Word word, std::optional<words::WordNote> note, std::function<QCoro::Task<>()> onSaved,
                                 std::function<QSet<QString>()> listed, SectionServices services, QWidget *parent)
    : LimitedEditorSheet(localized(note ? QStringLiteral("wordCard.editNote") : QStringLiteral("wordCard.addNote")),
                         keptDraft(services.drafts, word.id, note).value_or(note ? note->text : QString()),
                         localized(QStringLiteral("wordCard.notePlaceholder")), limit, new QTextEdit, {}, parent)
{
    setObjectName(QStringLiteral("NoteEditorSheet"));
    field()->setMinimumHeight(220);
    // The id is copied out for the lambdas below, which outlive the constructor's arguments. It is
    // none for a new note, which selects both the "new" draft key and the adding branch of
    // writeNote().
    std::optional<QString> noteId = note ? std::optional<QString>(note->id) : std::nullopt;
    if (services.drafts)
        setKeepDraft([drafts = services.drafts, key = noteDraftKey(word.id, noteId)](const QString &text) { drafts->keep(key, text); });
    // Everything is captured by value, so the save needs neither the section nor the word object
    // it was opened with. listed() is called here, at the start of the save, before the request
    // can change what the back end holds.
    setSaveAction([wordId = word.id, noteId, onSaved, listed, services](QString text) {
        return writeNote(wordId, noteId, std::move(text), listed ? listed() : QSet<QString>(), onSaved, services);
    });
}

} // namespace vesk::wordcard::ui
