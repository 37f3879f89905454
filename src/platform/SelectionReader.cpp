/*
 * Reads the text the user has selected: on X11 by asking the selection's owner directly, elsewhere
 * from Qt's clipboard. An X11 read tries PRIMARY and then CLIPBOARD under one deadline. For each,
 * readOne() asks for the offered formats, then for the password hint if it is offered, then for
 * the text. Each question goes through convert(), which sends the request and suspends until the
 * native event filter sees the answer or a timer gives up. The questions share one window, one
 * property and one pending slot, so read() lets concurrent callers through one at a time.
 */
#include "platform/SelectionReader.h"

#include "platform/Desktop.h"
#include "platform/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include "core/time/Clock.h"

#include <QTimer>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdlib>
#include <deque>

namespace vesk::platform {

bool isSecret(const QMimeData *data)
{
    return data && data->data(QString::fromLatin1(kPasswordManagerHint)).trimmed() == "secret";
}

std::unique_ptr<SelectionSource> SelectionSource::create()
{
    // A missing xcb connection falls through to the clipboard reader, so the result is never null.
    if (isX11()) {
        auto x11 = std::make_unique<X11Selection>();
        if (x11->isAvailable())
            return x11;
    }
    return std::make_unique<ClipboardSelection>();
}

QCoro::Task<std::optional<QString>> ClipboardSelection::read()
{
    // The clipboard needs a GUI application object; without one the read finds nothing.
    const QMimeData *data = qGuiApp ? QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || isSecret(data) || !data->hasText())
        co_return std::nullopt;
    const QString text = data->text();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

namespace {

// Property data beyond this is not fetched: a longer selection is no word anyway.
constexpr uint32_t kMaxPropertyWords = 16 * 1024;

} // namespace

// What the reads of one X11Selection share. It is itself the event filter, so it must be removed
// from the application before it is destroyed.
struct X11Selection::State : QAbstractNativeEventFilter
{
    enum class Outcome { Data, Nothing, TimedOut };
    struct Answer
    {
        Outcome outcome = Outcome::Nothing;
        QByteArray data;
        bool incremental = false; // the owner sends it in pieces: a large selection
    };

    xcb_connection_t *c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t targets = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t hint = XCB_ATOM_NONE;
    // The time for a whole read, both selections and all their questions together.
    std::chrono::milliseconds limit;

    // The question asked now, answered by the event filter or given up by its timer.
    struct Pending
    {
        xcb_atom_t selection;
        xcb_atom_t target;
        xcb_atom_t property = XCB_ATOM_NONE;
        detail::Wakeup wakeup; // resumes the reader on a later turn of the event loop
    };
    // Points into the frame of the suspended convert(). The filter and the timer clear it before
    // they wake the reader, so it does not outlive that frame's wait.
    Pending *pending = nullptr;
    bool busy = false;
    std::deque<detail::Wakeup *> queue; // reads waiting for the one that runs

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit marks an event sent by another client, which is how owners deliver their
        // answer. SelectionNotify is 31 and then arrives as 159; 159 & 0x7f gives 31 again.
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        auto *n = reinterpret_cast<xcb_selection_notify_event_t *>(event);
        // Answers for other windows, such as those Qt itself asked for, go on to Qt.
        if (n->requestor != window)
            return false;
        // An answer to an earlier question that was given up is dropped.
        if (pending && n->selection == pending->selection && n->target == pending->target) {
            Pending *answered = std::exchange(pending, nullptr);
            answered->property = n->property;
            answered->wakeup.fireQueued(true);
        }
        // Consumed even when no question matched, since the window is ours and Qt has no use for
        // the event.
        return true;
    }

    // Asks the owner of `selection` for it in the form `target` and returns the answer. Callers
    // must not overlap, because the property and the pending slot hold one question.
    QCoro::Task<Answer> convert(xcb_atom_t selection, xcb_atom_t target, QDeadlineTimer deadline)
    {
        // Removes what an earlier answer may have left, so old data cannot be read as the new
        // answer.
        xcb_delete_property(c, window, property);
        xcb_convert_selection(c, window, selection, target, property, XCB_CURRENT_TIME);
        // xcb buffers requests; without the flush the wait below could run out with the question
        // still unsent.
        xcb_flush(c);
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            Answer none{Outcome::TimedOut};
            co_return none;
        }
        Pending question{selection, target};
        // Setting this after the flush is still in time: the filter runs from the event loop, and
        // control has not gone back there since the request was sent.
        pending = &question;
        QTimer timer;
        timer.setSingleShot(true);
        // Capturing the question by reference works because the timer lives in the same frame and,
        // being declared later, is destroyed first.
        QObject::connect(&timer, &QTimer::timeout, [this, &question] {
            if (pending == &question)
                pending = nullptr;
            question.wakeup.fireQueued(false);
        });
        timer.start(std::chrono::milliseconds(left));
        const bool answered = co_await question.wakeup.wait();
        if (!answered) {
            Answer none{Outcome::TimedOut};
            co_return none;
        }
        // The protocol's way of saying no: the selection has no owner, or the owner cannot give
        // this form.
        if (question.property == XCB_ATOM_NONE) {
            Answer none{Outcome::Nothing};
            co_return none;
        }
        // The length counts 4-byte units, so at most 16 * 1024 * 4 = 65536 bytes are fetched and
        // longer data is cut there. The server deletes the property only when it was read to its
        // end; otherwise the next convert() removes it.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(c, 1, window, question.property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(c, cookie, nullptr);
        if (!reply) {
            Answer none{Outcome::Nothing};
            co_return none;
        }
        Answer answer{Outcome::Data};
        // For this type the property holds a size estimate, not text, so the data stays empty and
        // only the flag is set.
        if (reply->type == incr) {
            answer.incremental = true;
        } else {
            answer.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        }
        // The reply is malloc'ed by xcb and owned here; the QByteArray above has made its own
        // copy.
        std::free(reply);
        co_return answer;
    }

    // Looks for `target` in a TARGETS answer, read as an array of 4-byte atoms. An empty list
    // offers nothing, and leftover bytes are ignored: 10 bytes count as two atoms.
    bool offers(const Answer &list, xcb_atom_t target) const
    {
        const auto *atoms = reinterpret_cast<const xcb_atom_t *>(list.data.constData());
        for (qsizetype i = 0; i < list.data.size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
            if (atoms[i] == target)
                return true;
        }
        return false;
    }

    // One selection's text. `timedOut` ends the whole read.
    QCoro::Task<std::optional<QString>> readOne(xcb_atom_t selection, QDeadlineTimer deadline, bool *timedOut)
    {
        const Answer offered = co_await convert(selection, targets, deadline);
        // Reported through the flag because an empty result alone means "nothing here, try the
        // next selection".
        if (offered.outcome == Outcome::TimedOut) {
            *timedOut = true;
            co_return std::nullopt;
        }
        // The hint is asked for before the text, so a selection marked secret is never fetched.
        if (offered.outcome == Outcome::Data && hint != XCB_ATOM_NONE && offers(offered, hint)) {
            const Answer marked = co_await convert(selection, hint, deadline);
            if (marked.outcome == Outcome::TimedOut) {
                *timedOut = true;
                co_return std::nullopt;
            }
            if (marked.data.trimmed() == "secret")
                co_return std::nullopt;
        }
        // An owner that gives no list of formats is still asked for UTF-8, the likeliest form.
        const bool utf8Offered = offered.outcome != Outcome::Data || offers(offered, utf8);
        // Named locals only: g++ 12 mishandles a temporary that holds a co_await result.
        Answer text;
        if (utf8Offered) {
            Answer answer = co_await convert(selection, utf8, deadline);
            text = std::move(answer);
        }
        bool latin1 = false;
        // Also reached when UTF-8 was offered but then refused. STRING is Latin-1 by convention,
        // hence the flag: byte 0xE9 is "é" there but invalid on its own in UTF-8.
        if (text.outcome == Outcome::Nothing && offered.outcome == Outcome::Data && offers(offered, XCB_ATOM_STRING)) {
            Answer answer = co_await convert(selection, XCB_ATOM_STRING, deadline);
            text = std::move(answer);
            latin1 = true;
        }
        if (text.outcome == Outcome::TimedOut) {
            *timedOut = true;
            co_return std::nullopt;
        }
        if (text.outcome != Outcome::Data)
            co_return std::nullopt;
        // A selection sent in pieces runs to many kilobytes: it stands as a long blank text,
        // which is there (not "nothing selected") but never makes a word.
        QString result;
        if (text.incremental)
            result = QString(256, QLatin1Char(' '));
        else
            result = latin1 ? QString::fromLatin1(text.data) : QString::fromUtf8(text.data);
        co_return result;
    }
};

X11Selection::X11Selection(std::chrono::milliseconds limit)
    : d(std::make_unique<State>())
{
    d->limit = limit;
    d->c = x11::connection();
    // Leaves the window and the filter unmade; isAvailable() then says no and read() returns
    // nothing.
    if (!d->c)
        return;
    d->window = xcb_generate_id(d->c);
    const xcb_window_t root = x11::rootWindow(d->c);
    // Never mapped, so it stays invisible; it exists to be named as the requestor and to hold the
    // property with the answer.
    xcb_create_window(d->c, XCB_COPY_FROM_PARENT, d->window, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    d->clipboard = x11::atom(d->c, "CLIPBOARD");
    d->utf8 = x11::atom(d->c, "UTF8_STRING");
    d->targets = x11::atom(d->c, "TARGETS");
    d->incr = x11::atom(d->c, "INCR");
    d->property = x11::atom(d->c, "VESK_SELECTION");
    d->hint = x11::atom(d->c, kPasswordManagerHint);
    xcb_flush(d->c);
    // Comes last, when the window the filter compares against is known.
    QCoreApplication::instance()->installNativeEventFilter(d.get());
}

X11Selection::~X11Selection()
{
    // Without a connection neither the filter nor the window was made.
    if (!d->c)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(d.get());
    xcb_destroy_window(d->c, d->window);
    xcb_flush(d->c);
}

bool X11Selection::isAvailable() const
{
    return d->c != nullptr;
}

QCoro::Task<std::optional<QString>> X11Selection::read()
{
    State *s = d.get();
    if (!s->c)
        co_return std::nullopt;
    // One read at a time: each asks through the same property of the same window.
    if (s->busy) {
        detail::Wakeup turn;
        // The queue holds a pointer into this suspended frame; the finishing read removes it
        // before waking it.
        s->queue.push_back(&turn);
        co_await turn.wait();
    }
    s->busy = true;
    // Starts after the wait for a turn, so time spent in the queue does not count against this
    // read.
    const QDeadlineTimer deadline(s->limit);
    std::optional<QString> result;
    bool timedOut = false;
    for (const xcb_atom_t selection : {xcb_atom_t(XCB_ATOM_PRIMARY), s->clipboard}) {
        std::optional<QString> text = co_await s->readOne(selection, deadline, &timedOut);
        // The shared deadline has passed, so the clipboard would have no time left either.
        if (timedOut)
            break;
        // Empty text moves on to the next selection. The 256 blanks that stand for a large one are
        // not empty, so a large PRIMARY ends the search here.
        if (text && !text->isEmpty()) {
            result = std::move(text);
            break;
        }
    }
    // The next waiting read takes over.
    if (s->queue.empty()) {
        s->busy = false;
    } else {
        // busy stays true through the handover. A read that arrives after this one ends but before
        // the woken one resumes joins the queue instead of overtaking it.
        detail::Wakeup *next = s->queue.front();
        s->queue.pop_front();
        next->fireQueued(true);
    }
    co_return result;
}

} // namespace vesk::platform

