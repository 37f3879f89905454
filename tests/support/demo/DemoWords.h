#pragma once

#include "demo/DemoBackend.h"

#include <QJsonArray>
#include <QJsonObject>

// The demo account's word list and the words, dictionary, search and practice endpoints.
// A PUT changes only the keys it carries ("" clears an optional text); every change is
// announced on the event stream, as the real back end does.
namespace vesk::test {

class DemoWords : public QObject
{
    Q_OBJECT
public:
    explicit DemoWords(DemoBackend &demo, int generatedWords = 0);

    // `count` words of every status, most types, a fifth with a book source, with long
    // translations and descriptions: a large learner's list.
    static QJsonArray generated(int count);

    const QJsonArray &words() const { return m_words; }

    // One entry of the demo dictionary: {"word", "translation", "category"?}; none when unknown.
    static std::optional<QJsonObject> dictionaryEntry(const QString &term);
    static QJsonArray dictionary();
    // Saves a term met on a book page (the reader's saves): a new word with that page as its
    // source, or the existing word with the page added to its sources. `existed` says which.
    QJsonObject saveFromPage(const QString &term, const QString &translation, const std::optional<QString> &type,
                             const QJsonObject &source, bool *existed);

private:
    void seed();
    void install();
    void route(const QByteArray &method, const QString &path, Handler handler);

    int indexOf(const QString &id) const;
    int indexOfTerm(const QString &term) const;
    QJsonObject newWord(const QString &term, const QString &translation);
    QString vocabularyTranslation(const QString &term) const;

    Response list(const RecordedRequest &r);
    Response create(const RecordedRequest &r);
    Response update(const RecordedRequest &r);
    Response remove(const RecordedRequest &r);
    Response quickAdd(const RecordedRequest &r);
    Response practice(const RecordedRequest &r);
    Response searchVocabulary(const RecordedRequest &r);
    Response randomVocabulary(const RecordedRequest &r);
    Response search(const RecordedRequest &r);

    DemoBackend &m_demo;
    QJsonArray m_words;
    // The last list answer and the words it was made of: a big list is written out again only
    // after a change (an unchanged array compares equal at once, by its shared data).
    QJsonArray m_listedWords;
    Response m_listAnswer;
    QJsonArray m_recent;
    int m_serial = 0;
};

} // namespace vesk::test
