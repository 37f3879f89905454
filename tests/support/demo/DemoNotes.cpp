/*
 * Keeps a separate list of notes for each word id and serves reading, adding, editing and deleting
 * on it. Every handler reaches its list through notesOf(), which seeds it on first use, so even a
 * GET can change the state. Ids come from one counter shared by all words, which makes a note id
 * unique across them. route() puts the authorization check in front of each handler.
 */
#include "demo/DemoNotes.h"

#include <QDateTime>
#include <QJsonObject>

namespace vesk::test {

namespace {

QString isoDaysAgo(int days)
{
    return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODateWithMs);
}

// The text of a note body, trimmed; empty when missing.
QString bodyText(const RecordedRequest &r)
{
    // A missing or non-string "text" reads as empty too, so the callers need only one test.
    return r.json().value("text").toString().trimmed();
}

} // namespace

DemoNotes::DemoNotes(DemoBackend &demo) : QObject(&demo), m_demo(demo)
{
    route("GET", "/words/:id/notes", [this](const RecordedRequest &r) { return Response::data(notesOf(r.params.value("id"))); });
    route("POST", "/words/:id/notes", [this](const RecordedRequest &r) {
        const QString text = bodyText(r);
        if (text.isEmpty())
            return Response::error(400, QStringLiteral("text is required"));
        // The id is drawn before notesOf() may seed the list. If this is the very first request,
        // the new note is n-1 and the seeded ones n-2 to n-4, yet the new note still comes last.
        const QJsonObject note{{"id", QStringLiteral("n-%1").arg(++m_serial)}, {"author", "user"}, {"text", text},
                               {"created_at", isoDaysAgo(0)}};
        notesOf(r.params.value("id")).append(note);
        return Response::data(note);
    });
    // The text is checked before the note is looked for, so an empty text gives 400 even with an
    // unknown note id.
    route("PUT", "/words/:id/notes/:noteId", [this](const RecordedRequest &r) {
        const QString text = bodyText(r);
        if (text.isEmpty())
            return Response::error(400, QStringLiteral("text is required"));
        QJsonArray &notes = notesOf(r.params.value("id"));
        for (qsizetype i = 0; i < notes.size(); ++i) {
            // This is a copy; the change reaches the list only when it is assigned back below.
            QJsonObject note = notes.at(i).toObject();
            if (note.value("id").toString() == r.params.value("noteId")) {
                note["text"] = text;
                // Present only on notes that have been edited.
                note["updated_at"] = isoDaysAgo(0);
                notes[i] = note;
                return Response::data(note);
            }
        }
        return Response::error(404, QStringLiteral("Note not found"));
    });
    route("DELETE", "/words/:id/notes/:noteId", [this](const RecordedRequest &r) {
        QJsonArray &notes = notesOf(r.params.value("id"));
        for (qsizetype i = 0; i < notes.size(); ++i)
            if (notes.at(i).toObject().value("id").toString() == r.params.value("noteId")) {
                // Removing the last note leaves an empty list under the word id, so the word is
                // not seeded again.
                notes.removeAt(i);
                return Response::empty();
            }
        return Response::error(404, QStringLiteral("Note not found"));
    });
}

void DemoNotes::route(const QByteArray &method, const QString &path, Handler handler)
{
    // The handler is stored by value, since it is called after this function has ended.
    m_demo.backend().handle(method, path, [this, handler](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return handler(r);
    });
}

// The reference points into m_notes. Use it before asking for another word's notes, because an
// insertion may move the stored lists.
QJsonArray &DemoNotes::notesOf(const QString &wordId)
{
    auto it = m_notes.find(wordId);
    if (it != m_notes.end())
        return *it;
    // Every word starts with the same three notes, one of each kind of author.
    QJsonArray seeded{
        QJsonObject{{"id", QStringLiteral("n-%1").arg(++m_serial)}, {"author", "user"},
                    {"text", "Met it in **chapter 3**: the _second_ meaning, not the first."},
                    {"created_at", isoDaysAgo(12)}},
        QJsonObject{{"id", QStringLiteral("n-%1").arg(++m_serial)}, {"author", "claude"},
                    {"text", "Often used with `up` and `out`. See [a dictionary](https://dictionary.cambridge.org)."},
                    {"created_at", isoDaysAgo(5)}},
        QJsonObject{{"id", QStringLiteral("n-%1").arg(++m_serial)}, {"author", "chatgpt"},
                    {"text", "Don't mix it up with a ~~false friend~~ word that only looks similar."},
                    {"created_at", isoDaysAgo(1)}},
    };
    // Returns the list held in the hash, not the local one, so that callers' changes last.
    return *m_notes.insert(wordId, seeded);
}

} // namespace vesk::test
