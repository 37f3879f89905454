#pragma once

#include "demo/DemoBackend.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

// The demo account's AI side of the word screen: the term chats with their canned tutor, the
// word cards and the dictionary translation of a picked word.
namespace vesk::test {

class DemoWordCards : public QObject
{
    Q_OBJECT
public:
    explicit DemoWordCards(DemoBackend &demo);

    // The card of a term: rich for a few known words, a plain but valid one for any other.
    static QJsonObject card(const QString &term);
    // A tutor's answer to a question about a term.
    static QString reply(const QString &term, const QString &question);

private:
    void install();
    Response openChat(const RecordedRequest &r);
    Response messages(const RecordedRequest &r);
    Response sendMessage(const RecordedRequest &r);
    Response translate(const RecordedRequest &r);

    struct Chat
    {
        QJsonObject record;
        QJsonArray messages;
    };
    DemoBackend &m_demo;
    QHash<QString, QString> m_chatByTerm; // lower-cased term -> chat id
    QHash<QString, Chat> m_chats;
    int m_serial = 0;
};

} // namespace vesk::test
