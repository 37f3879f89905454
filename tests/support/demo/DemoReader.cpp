/*
 * Serves the one route that ties a stored word to a book page. The constructor's handler checks
 * the sign-in, then link() resolves the page through DemoBooks, finds the word by id in DemoWords
 * and saves it again with the page as its source.
 */
#include "demo/DemoReader.h"

#include "demo/DemoBackend.h"
#include "demo/DemoBooks.h"
#include "demo/DemoWords.h"

#include <QJsonArray>

namespace vesk::test {

DemoReader::DemoReader(DemoBackend &demo, DemoWords &words, DemoBooks &books)
    : QObject(&demo)
    , m_demo(demo)
    , m_words(words)
    , m_books(books)
{
    // POST /words/{id}/sources {"source": {"kind": "book", "pageId"}}: the word's sources.
    m_demo.backend().handle("POST", "/words/:id/sources", [this](const RecordedRequest &r) {
        if (!m_demo.isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return link(r);
    });
}

// The source, the page and the word are checked in that order, giving 400, 404 and 404, and
// nothing is saved until all three have passed.
Response DemoReader::link(const RecordedRequest &r)
{
    const QJsonObject source = r.json().value("source").toObject();
    const QString pageId = source.value("pageId").toString();
    if (source.value("kind").toString() != QLatin1String("book") || pageId.isEmpty())
        return Response::error(400, QStringLiteral("A book page source is required"));
    const QJsonObject pageSource = m_books.pageSource(pageId);
    if (pageSource.isEmpty())
        return Response::error(404, QStringLiteral("Page not found"));
    const QString id = r.params.value("id");
    for (const QJsonValue &v : m_words.words()) {
        const QJsonObject w = v.toObject();
        if (w.value("id").toString() != id)
            continue;
        bool existed = false;
        // The stored word's own text and translation are passed back, so the page source is the
        // new part. The call wants a place for existed, but the answer doesn't depend on it.
        const QJsonObject saved = m_words.saveFromPage(w.value("word").toString(), w.value("translation").toString(),
                                                       std::nullopt, pageSource, &existed);
        return Response::data(saved.value("sources").toArray());
    }
    return Response::error(404, QStringLiteral("Word not found"));
}

} // namespace vesk::test
