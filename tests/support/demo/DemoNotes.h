#pragma once

#include "demo/DemoBackend.h"

#include <QHash>
#include <QJsonArray>

// The demo account's notes on its words: GET and POST /words/<id>/notes, PUT and DELETE
// /words/<id>/notes/<noteId>. A word's notes start with a few written by the learner and by AI
// assistants; the answers keep the order in which the notes were written.
namespace vesk::test {

class DemoNotes : public QObject
{
    Q_OBJECT
public:
    explicit DemoNotes(DemoBackend &demo);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);
    QJsonArray &notesOf(const QString &wordId);

    DemoBackend &m_demo;
    QHash<QString, QJsonArray> m_notes;
    int m_serial = 0;
};

} // namespace vesk::test
