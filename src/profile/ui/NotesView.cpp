/*
 * Lists the learner's notes and carries out adding, editing, copying and deleting them. load()
 * fetches into m_notes, showNotes() rebuilds the rows from it, and showState() lays a spinner, a
 * failure notice or an empty-list picture over the list as state() tells. Rows hold a copy of
 * their note and call back into the view for each action. A save runs in writeUserNote(), which
 * waits for a fresh load() before the editor closes, while a delete takes the note out of m_notes
 * locally once the server has confirmed it. Changes to m_notes have to be followed by showNotes(),
 * or the rows go stale.
 */
#include "profile/ui/NotesView.h"

#include "profile/ui/ProfilePage.h"

#include "core/i18n/Localization.h"
#include "core/net/APIError.h"
#include "core/net/CreateOnce.h"
#include "core/net/FailureText.h"
#include "core/settings/Drafts.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/LoadFailureNotice.h"
#include "ui/Spinner.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/ThemeColor.h"
#include "ui/ThemeFollow.h"
#include "ui/Toasts.h"
#include "ui/fox/FoxEmptyState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <optional>

namespace vesk::profile::ui {

namespace {

constexpr int kMaxLines = 6;

// `text` cut to what fits in `lines` lines of `width`, the last one ending in "…" when cut.
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    // No room to lay anything out yet: the text goes back whole.
    if (width <= 0)
        return text;
    QString laidOut = text;
    // QTextLayout lays out one paragraph and does not break at '\n', but it does at the line
    // separator. One character replaces one character, so positions in laidOut are also positions
    // in `text`, which lastStart relies on below.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int shown = 0;
    int lastStart = 0;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // One line beyond the limit is asked for, just to learn whether text is left over. With a
        // limit of 6, a valid seventh line sets `more`, while lastStart still points at the start
        // of the sixth.
        if (shown == lines) {
            more = true;
            break;
        }
        lastStart = line.textStart();
        ++shown;
    }
    layout.endLayout();
    if (!more)
        return text;
    // The last shown line is rebuilt from everything that remains, with line breaks turned into
    // spaces so that it stays a single line.
    QString rest = text.mid(lastStart);
    rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QString tail = QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    // elidedText() adds no "…" when the joined rest fits the width. A sixth line "milk" followed
    // by a seventh "eggs" gives "milk eggs", which may well fit, yet the lines after the limit
    // were still folded away, so the mark is added here.
    if (!tail.endsWith(QChar(0x2026)))
        tail += QChar(0x2026);
    return text.left(lastStart) + tail;
}

// One key for each stored note, and a single shared one, "userNote/new", for a note not yet
// created. Keeping and taking a draft both build the key here; if they differed, the kept text
// would not be found again.
QString userNoteDraftKey(const std::optional<QString> &id)
{
    return QStringLiteral("userNote/") + id.value_or(QStringLiteral("new"));
}

// The text kept for this editor when the session ended, taken as the editor opens.
std::optional<QString> keptDraft(Drafts *drafts, const std::optional<UserNote> &note)
{
    // The editor prefers this text to the note's stored one, so edits cut off by the end of a
    // session come back on the next opening.
    if (!drafts)
        return std::nullopt;
    return drafts->take(userNoteDraftKey(note ? std::optional<QString>(note->id) : std::nullopt));
}

// Creates the note; when the answer was lost on the way back, the notes say whether it was made:
// a note with the text that is not one of the `known` notes, listed before the save.
QCoro::Task<UserNote> createNoteOnce(QString text, QSet<QString> known, APIClient &client)
{
    // This function is no coroutine and returns before the request ends, so the lambdas hold their
    // own copies of `text` and `known`. The client is held by reference and has to outlive the
    // task. Checking `known` matters when an older note has the same text: without it that note
    // would pass for the new one.
    return createOnce<UserNote>([text, &client] { return createNote(text, client); },
                                [&client] { return fetchNotes(client); },
                                [text, known](const UserNote &note) { return !known.contains(note.id) && note.text == text; });
}

// Sends the note and, after a success, waits for the screen's reload; the sheet closes on true.
QCoro::Task<bool> writeUserNote(APIClient &client, std::optional<QString> id, QString text, QSet<QString> known,
                                std::function<QCoro::Task<>()> onSaved, QPointer<vesk::ui::ToastCenter> toast, Drafts *drafts)
{
    try {
        // An id means an existing note is rewritten; none means a new one is made.
        if (id) {
            co_await updateNote(*id, text, client);
        } else {
            co_await createNoteOnce(text, std::move(known), client);
        }
    } catch (const std::exception &e) {
        // A session that ended takes the editor with it: the text waits for the sign-in.
        const bool ended = isSessionEnd(e);
        // Kept under the key that keptDraft() asks for when the editor for the same note opens
        // again.
        if (ended && drafts)
            drafts->keep(userNoteDraftKey(id), text);
        if (toast)
            toast->show(Phrase::key(ended ? QStringLiteral("common.sessionEndedTextKept")
                                          : QStringLiteral("wordCard.noteSaveFailed")), true);
        // The editor stays open with its text, so the learner can try again.
        co_return false;
    }
    // Outside the try block, so that trouble while reloading is not reported as a note that failed
    // to save. The note is stored by this point.
    if (onSaved)
        co_await onSaved();
    co_return true;
}

// One note of the list: a card-like button with the text, cut to kMaxLines, above its day. It
// keeps its own copy of the note, so replacing the view's m_notes does not pull the data from
// under a row that is still there.
class NoteRow : public vesk::ui::HoverButton
{
public:
    NoteRow(const UserNote &note, NotesView *view, QWidget *parent) : vesk::ui::HoverButton(parent), m_note(note), m_view(view)
    {
        setObjectName(QStringLiteral("note_") + note.id);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(note.text.left(200));
        wrapToWidth(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(6);
        m_text = vesk::ui::label(QString(), 16, QFont::Normal, vesk::ui::ColorToken::TextPrimary, this);
        m_text->setObjectName(QStringLiteral("noteText"));
        column->addWidget(m_text);
        // The day in the learner's time zone.
        QLabel *date = vesk::ui::label(interfaceLocale().toString(note.displayDate().toLocalTime().date(), QStringLiteral("d MMM yyyy")), 12,
                                 QFont::Normal, vesk::ui::ColorToken::TextSecondary, this);
        date->setObjectName(QStringLiteral("noteDate"));
        column->addWidget(date);
        // Clicks on the labels have to reach the button below them. This covers the children that
        // exist now, so it comes after both labels are made.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(this, &QAbstractButton::clicked, this, [this] { m_view->openEditor(m_note); });
        fit();
    }
    QString shownText() const { return m_text->text(); }
    const UserNote &note() const { return m_note; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        vesk::ui::HoverButton::resizeEvent(event);
        // The cut depends on the width, so it is made anew whenever the row is resized.
        fit();
    }
    void paintEvent(QPaintEvent *) override
    {
        using vesk::ui::ColorToken;
        QPainter p(this);
        const QRectF bounds(rect());
        vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = isDown() ? ColorToken::Fill : ColorToken::Surface});
        // Keyboard focus looks like hovering. A pressed row already has the stronger fill and
        // skips the hover tint.
        if ((isHovered() && !isDown()) || hasFocus())
            vesk::ui::paintCard(p, bounds, {.radius = 14, .fill = ColorToken::Fill, .fillOpacity = 0.6});
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        QAction *copy = menu.addAction(localized(QStringLiteral("books.copy")));
        copy->setIcon(QIcon(vesk::ui::icons::pixmap(QStringLiteral("doc.on.doc"), vesk::ui::Theme::textPrimary(), 16, devicePixelRatioF())));
        QAction *remove = menu.addAction(localized(QStringLiteral("common.delete")));
        remove->setIcon(QIcon(vesk::ui::icons::pixmap(QStringLiteral("trash"), vesk::ui::Theme::danger(), 16, devicePixelRatioF())));
        const UserNote note = m_note;
        QPointer<NotesView> view = m_view;
        QAction *chosen = menu.exec(event->globalPos());
        if (!view)
            return;
        // Closing the menu without a choice gives a null action, which matches neither branch.
        if (chosen == copy)
            view->copy(note);
        else if (chosen == remove)
            view->remove(note);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Plain Delete removes the note at once, as the menu entry does. With a modifier held the
        // key goes on to the button's own handling, like the other keys.
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            m_view->remove(m_note);
            return;
        }
        vesk::ui::HoverButton::keyPressEvent(event);
    }

private:
    void fit()
    {
        // 32 is the column's left and right margin of 16 each, so a row 360 px wide leaves 328 px
        // for the text. The two have to change together.
        const int width = std::max(0, this->width() - 32);
        // Cut from the full note each time, not from the shown text, so words come back when the
        // row grows wider.
        m_text->setText(width > 0 ? elidedToLines(m_note.text, m_text->font(), width, kMaxLines) : m_note.text);
    }

    UserNote m_note;
    NotesView *m_view;
    QLabel *m_text;
};

// The add button of the page's bar: "plus" and the label in the accent colour.
class AddNoteButton : public vesk::ui::HoverButton
{
public:
    explicit AddNoteButton(QWidget *parent) : vesk::ui::HoverButton(parent)
    {
        setText(localized(QStringLiteral("profile.addNote")));
        setAccessibleName(text());
        setFont(vesk::ui::systemFont(14, QFont::DemiBold));
    }
    QSize sizeHint() const override
    {
        // Left padding, icon, gap, text and right padding. The first three add up to 36, where
        // paintEvent() starts the text; a label 80 px wide makes the button 130 px wide.
        return {14 + 16 + 6 + QFontMetrics(font()).horizontalAdvance(text()) + 14, 34};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(vesk::ui::withAlpha(vesk::ui::Theme::accent(), isDown() ? 0.2 : (isHovered() ? 0.14 : 0.1)));
        // A radius of half the height rounds the ends fully: 17 px at a height of 34.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        vesk::ui::icons::paint(p, QRectF(14, (height() - 16) / 2.0, 16, 16), QStringLiteral("plus"), vesk::ui::Theme::accent());
        p.setPen(vesk::ui::Theme::accent());
        p.setFont(font());
        p.drawText(QRectF(36, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

NotesView::NotesView(APIClient &client, vesk::ui::ToastCenter *toast, Drafts *drafts, QWidget *parent)
    : QWidget(parent)
    , m_client(client)
    , m_toast(toast)
    , m_drafts(drafts)
{
    setObjectName(QStringLiteral("notesView"));
    vesk::ui::fillBackground(this, vesk::ui::ColorToken::Background);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 6, 20, 10);
    bar->addStretch(1);
    m_add = new AddNoteButton(this);
    m_add->setObjectName(QStringLiteral("addNoteButton"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { openEditor(std::nullopt); });
    bar->addWidget(m_add);
    outer->addLayout(bar);

    auto *stack = new QWidget(this);
    auto *layers = new QStackedLayout(stack);
    // Both layers stay visible at once, so the state view can lie over the list instead of
    // replacing it.
    layers->setStackingMode(QStackedLayout::StackAll);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(20, 0, 20, 20);
    m_list->setSpacing(10);
    // The stretch stays the last item and keeps a short list at the top; showNotes() inserts the
    // rows before it.
    m_list->addStretch(1);
    m_listHolder = scrollPage(content);
    m_overlay = new QWidget;
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->setAlignment(Qt::AlignCenter);
    layers->addWidget(m_listHolder);
    layers->addWidget(m_overlay);
    // In this stacking mode the current widget is put on top, and that is the list, the first one
    // added. Raising the overlay brings the state view in front.
    m_overlay->raise();
    outer->addWidget(stack, 1);
    // Nothing has been loaded yet, so this puts up the spinner; the first request starts in
    // appeared().
    showState();
}

NotesView::~NotesView()
{
    ++m_loads; // a load still running keeps its answer to itself
}

void NotesView::appeared()
{
    // Notes already listed stay on show during a repeated load, since state() reports Loading only
    // until the first answer.
    load();
}

QCoro::Task<> NotesView::load()
{
    const quint64 serial = ++m_loads;
    // The view may be destroyed while the request runs, so after the wait no member is touched
    // until this pointer has been checked.
    QPointer<NotesView> self(this);
    std::optional<QList<UserNote>> loaded;
    Phrase failure;
    try {
        loaded = co_await fetchNotes(m_client);
    } catch (const std::exception &e) {
        if (!isCancellation(e))
            failure = failurePhrase(e);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Overlapping loads: each puts in its own answer, so the last to end decides.
    Q_UNUSED(serial);
    if (loaded) {
        m_notes = *loaded;
        m_failed = false;
    } else {
        // m_notes is left as it was: a failed refresh does not take away notes that were loaded
        // earlier.
        m_failed = true;
    }
    m_failure = failure;
    m_loaded = true;
    showNotes();
    Q_EMIT loadFinished();
}

// The order of the checks matters. A failure shows only when there is nothing to list: with three
// notes loaded and a refresh that fails, the answer is still List.
NotesView::State NotesView::state() const
{
    if (!m_loaded)
        return State::Loading;
    if (m_failed && m_notes.isEmpty())
        return State::Failed;
    if (m_notes.isEmpty())
        return State::Empty;
    return State::List;
}

QList<QAbstractButton *> NotesView::rows() const
{
    QList<QAbstractButton *> list;
    // The layout also holds the stretch, whose item has no widget; the cast gives null for it and
    // it is passed over.
    for (int i = 0; i < m_list->count(); ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(m_list->itemAt(i)->widget()))
            list << b;
    return list;
}

// Rebuilds all rows from m_notes. Keyboard focus is carried over by note id, as the row objects
// themselves are replaced; when the focused note is gone, no row takes the focus.
void NotesView::showNotes()
{
    // Read before the loop, because hiding the focused row moves the focus elsewhere.
    const QWidget *focused = QApplication::focusWidget();
    QString focusedId;
    for (QAbstractButton *row : rows()) {
        if (row == focused)
            focusedId = static_cast<NoteRow *>(row)->note().id;
        m_list->removeWidget(row);
        // The deletion waits for the event loop, so the row is also hidden, or it would stay
        // visible beside its replacement until then.
        row->deleteLater();
        row->hide();
    }
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        auto *row = new NoteRow(m_notes.at(i), this, m_list->parentWidget());
        m_list->insertWidget(int(i), row);
        if (m_notes.at(i).id == focusedId)
            row->setFocus();
    }
    showState();
}

// Replaces the overlay's content with the view for the current state. For a filled list there is
// none, and the overlay stays empty.
void NotesView::showState()
{
    delete m_stateView;
    QWidget *view = nullptr;
    switch (state()) {
    case State::Loading:
        view = new vesk::ui::Spinner(m_overlay, 28);
        break;
    case State::Failed: {
        auto *failure = new vesk::ui::LoadFailureNotice(localized(QStringLiteral("profile.notesLoadFailed")), m_overlay);
        failure->setDetail(m_failure.text());
        connect(failure, &vesk::ui::LoadFailureNotice::retryRequested, this, [this] { load(); });
        view = failure;
        break;
    }
    case State::Empty:
        view = new vesk::ui::FoxEmptyState(vesk::FoxMood::Idle, localized(QStringLiteral("profile.notesEmpty")),
                                     localized(QStringLiteral("profile.notesEmptyHint")), m_overlay);
        break;
    case State::List:
        break;
    }
    // The overlay lets clicks through to the list, but not past Try Again.
    m_overlay->setAttribute(Qt::WA_TransparentForMouseEvents, state() != State::Failed);
    if (view) {
        view->setObjectName(QStringLiteral("notesState"));
        m_overlay->layout()->addWidget(view);
        view->show();
    }
    m_stateView = view;
}

void NotesView::openEditor(std::optional<UserNote> note)
{
    // One editor at a time: a further click while one is open does nothing.
    if (m_editor)
        return;
    // A save can end after this view is gone, so the callbacks hold a guarded pointer and not
    // `this`.
    QPointer<NotesView> self(this);
    auto *editor = new UserNoteEditor(
        m_client, std::move(note),
        [self]() -> QCoro::Task<> {
            if (self)
                co_await self->load();
        },
        [self] {
            // Gathered when the save begins, not when the editor opens, so notes that a load
            // brought in meanwhile count as known too.
            QSet<QString> ids;
            if (self)
                for (const UserNote &n : std::as_const(self->m_notes))
                    ids.insert(n.id);
            return ids;
        },
        m_toast, m_drafts);
    m_editor = editor;
    vesk::ui::Sheet::present(this, editor, vesk::ui::SheetKind::Standard);
}

void NotesView::copy(const UserNote &note)
{
    auto *mime = new QMimeData;
    mime->setText(note.text);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
    if (m_toast)
        m_toast->show(Phrase::key(QStringLiteral("books.copied")), false);
}

void NotesView::remove(const UserNote &note)
{
    // No confirmation; the row goes only once the back end has confirmed. The request runs to
    // its end without the screen.
    [](QPointer<NotesView> self, QString id, vesk::ui::ToastCenter *toast, APIClient &client) -> QCoro::Task<> {
        bool gone = false;
        try {
            co_await deleteNote(id, client);
            gone = true;
        } catch (const ApiError &e) {
            gone = e.kind() == ApiError::Kind::Http && e.status() == 404; // already deleted
        } catch (...) {
        }
        if (!gone) {
            if (toast)
                toast->show(Phrase::key(QStringLiteral("wordCard.noteSaveFailed")), true);
            co_return;
        }
        if (!self)
            co_return;
        // Found by id, because a load may have replaced m_notes during the request; if the note is
        // no longer there, nothing is removed. Taking out the last note makes showNotes() bring up
        // the empty state.
        self->m_notes.removeIf([&](const UserNote &n) { return n.id == id; });
        self->showNotes();
    }(QPointer<NotesView>(this), note.id, m_toast, m_client);
}

// ---- editor ----

UserNoteEditor::UserNoteEditor(APIClient &client, std::optional<UserNote> note, std::function<QCoro::Task<>()> onSaved,
                               std::function<QSet<QString>()> listed, vesk::ui::ToastCenter *toast, Drafts *drafts,
                               QWidget *parent)
    : wordcard::ui::LimitedEditorSheet(localized(note ? QStringLiteral("common.edit") : QStringLiteral("profile.addNote")),
                                   keptDraft(drafts, note).value_or(note ? note->text : QString()),
                                   localized(QStringLiteral("profile.notePlaceholder")),
                                   kLimit, new QTextEdit, {}, parent)
{
    setObjectName(QStringLiteral("userNoteEditor"));
    field()->setMinimumHeight(260);
    // Without an id the editor creates a note; the draft key and the save action both follow from
    // it.
    const std::optional<QString> id = note ? std::optional<QString>(note->id) : std::nullopt;
    if (drafts)
        setKeepDraft([drafts, key = userNoteDraftKey(id)](const QString &text) { drafts->keep(key, text); });
    // The editor itself is not captured, so the request does not depend on it. The client and the
    // drafts are held without ownership and have to outlive the save.
    setSaveAction([&client, id, onSaved, listed, toast = QPointer<vesk::ui::ToastCenter>(toast), drafts](QString text) {
        return writeUserNote(client, id, std::move(text), listed ? listed() : QSet<QString>(), onSaved, toast, drafts);
    });
}

} // namespace vesk::profile::ui
