/*
 * Holds one list of notes that belong to the account and not to a word, and serves reading,
 * adding, editing and deleting on it. The constructor seeds the list and sets the counter before
 * it registers the routes. Editing and deleting share indexOf() to find a note, and route() lets
 * only authorized requests through to the handlers.
 */
#include "demo/DemoPersonalNotes.h"

#include <QDateTime>
#include <QJsonObject>

namespace vesk::test {

namespace {

QString isoDaysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

// Both ages count back from now, so the seeded notes stay equally old whenever the demo starts.
// Equal ages mean a note that has not been edited.
QJsonObject note(const QString &id, const QString &text, int createdDaysAgo, int updatedDaysAgo)
{
    return {{"id", id}, {"text", text}, {"created_at", isoDaysAgo(createdDaysAgo)}, {"updated_at", isoDaysAgo(updatedDaysAgo)}};
}

} // namespace

DemoPersonalNotes::DemoPersonalNotes(DemoBackend &demo)
    : QObject(&demo)
    , m_demo(demo)
{
    m_notes = QJsonArray{
        note("pn-1", "Present perfect: have + past participle.\nUse it for experience (\"I have been to Rome\") "
                     "and for a past action that matters now.", 20, 2),
        note("pn-2", "Phrasal verbs to learn this week 📚: give up, run into, look after, put off ✨", 9, 9),
        note("pn-3", "Reading plan for the holidays:\n1. Finish chapter 4 of the detective novel and write down every "
                     "word about the weather.\n2. Re-read the first two chapters aloud, slowly.\n3. Try to retell "
                     "each chapter in five sentences without looking.\n4. Ask the Word Lab about the idioms I "
                     "underlined.\n5. Review the new words every morning before breakfast.\n6. Keep a list of "
                     "sentences I liked, with the page number.\n7. On Sunday, write a short review of the book "
                     "in English — at least a hundred words.",
             30, 1),
    };
    // Continues after the seeded ids, so the first new note is pn-4. Raise it when adding seeded
    // notes, or ids will repeat.
    m_serial = 3;
    route("GET", "/notes", [this](const RecordedRequest &) { return Response::data(m_notes); });
    route("POST", "/notes", [this](const RecordedRequest &r) {
        const QString text = r.json().value("text").toString();
        // Trimming serves only the test. The text is stored as sent, with its outer spaces and
        // line breaks.
        if (text.trimmed().isEmpty())
            return Response::error(400, QStringLiteral("text is required"));
        const QJsonObject created = note(QStringLiteral("pn-%1").arg(++m_serial), text, 0, 0);
        // New notes go to the front; an edited one keeps its place.
        m_notes.prepend(created);
        return Response::data(created);
    });
    route("PUT", "/notes/:id", [this](const RecordedRequest &r) {
        // The id is checked before the text, so an unknown note gives 404 even when the text is
        // empty.
        const qsizetype i = indexOf(r.params.value("id"));
        if (i < 0)
            return Response::error(404, QStringLiteral("Note not found"));
        const QString text = r.json().value("text").toString();
        if (text.trimmed().isEmpty())
            return Response::error(400, QStringLiteral("text is required"));
        // A copy, written back below once changed; its "id" and "created_at" carry over untouched.
        QJsonObject changed = m_notes.at(i).toObject();
        changed["text"] = text;
        changed["updated_at"] = isoDaysAgo(0);
        m_notes[i] = changed;
        return Response::data(changed);
    });
    route("DELETE", "/notes/:id", [this](const RecordedRequest &r) {
        const qsizetype i = indexOf(r.params.value("id"));
        if (i < 0)
            return Response::error(404, QStringLiteral("Note not found"));
        m_notes.removeAt(i);
        return Response::empty();
    });
}

void DemoPersonalNotes::route(const QByteArray &method, const QString &path, Handler handler)
{
    // Copies the handler into the stored function, because it is called only when a request
    // arrives.
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

// Gives -1 when no note has the id. A position holds only until the list next changes, so the
// handlers look it up anew for each request.
qsizetype DemoPersonalNotes::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i)
        if (m_notes.at(i).toObject().value("id").toString() == id)
            return i;
    return -1;
}

} // namespace vesk::test
