#pragma once

#include "demo/DemoBackend.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// The demo account's books and pages, the reader's look-up and saves, the back end's text
// recognition and the image upload with the files it serves. Every change is announced on the
// event stream, as the real back end does.
//
// Seeded: "The Little Prince" (b-demo-1, with a cover, opened lately, pages p-demo-1 to p-demo-3
// whose vocabulary covers every category, a false friend and a five-word term), a book without a
// cover, and one without pages; optionally generated books after them, without covers or pages.
// Uploaded files are served at /files/<name> without a token.
namespace vesk::test {

class DemoWords;

class DemoBooks : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxUpload = 10 * 1024 * 1024;
    // What the text recognition reads in any picture that is not all one colour.
    static const char *const kRecognizedText;

    explicit DemoBooks(DemoBackend &demo);

    // Adds generated books after the others until the library holds `books`.
    void fillUpTo(int books);

    // A word's source for a seeded or added page: book id and title, page id, number and label.
    QJsonObject pageSource(const QString &pageId) const;

private:
    struct Book
    {
        QJsonObject fields; // id, title, cover_url (a file name), last_opened_at, created_at
        QJsonArray pages;
    };

    void seed();
    void install();
    void route(const QByteArray &method, const QString &path, Handler handler);
    DemoWords *words() const;

    Book *find(const QString &id);
    // The answers, with file names made into addresses on the host the request came to.
    QJsonObject listEntry(const Book &book, const RecordedRequest &r) const;
    QJsonObject detail(const Book &book, const RecordedRequest &r) const;
    QJsonObject pageJson(const QJsonObject &page, const RecordedRequest &r) const;
    static QString fileUrl(const QString &name, const RecordedRequest &r);
    // The vocabulary of a page: every known term in its text, in order of appearance.
    QJsonArray vocabularyOf(const QString &pageId, const QString &text) const;
    std::optional<QJsonObject> lookUp(const QString &term) const;

    Response create(const RecordedRequest &r);
    Response update(const RecordedRequest &r);
    Response addPage(const RecordedRequest &r);
    Response updatePage(const RecordedRequest &r);
    Response deletePage(const RecordedRequest &r);
    Response wordLookup(const RecordedRequest &r);
    Response addExpression(const RecordedRequest &r);
    Response addWord(const RecordedRequest &r);
    Response recognize(const RecordedRequest &r);
    Response upload(const RecordedRequest &r);
    Response file(const RecordedRequest &r);

    DemoBackend &m_demo;
    QList<Book> m_books;
    QHash<QString, QByteArray> m_files;
    int m_serial = 0;
};

} // namespace vesk::test
