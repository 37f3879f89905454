#pragma once

#include "demo/DemoBackend.h"

// The demo account's AI tutor for sentences: POST /reader/ask translates ("mode": "translate",
// a canned Russian translation) or answers a question ("mode": "ask", a tutor's answer dribbled
// word by word as plain text), and POST /reader/translate-sentence translates without context.
namespace vesk::test {

class DemoSentences : public QObject
{
    Q_OBJECT
public:
    explicit DemoSentences(DemoBackend &demo);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);

    DemoBackend &m_demo;
};

} // namespace vesk::test
