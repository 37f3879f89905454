#pragma once

#include "demo/DemoBackend.h"

#include <QJsonArray>

// The demo account's comparisons: POST /compare, GET /compare/sessions and DELETE
// /compare/sessions/<id>, in snake_case. A few pairs come with details (actual and current,
// eventually and possibly), a far-off term is "unrelated", other pairs get the plain answer;
// a non-English, empty or same-as-the-word text is answered 409. Every comparison is kept as a
// saved comparison under its own id, newest first; three are there from the start. Deleting an
// unknown id gives 404, one that begins "locked-" gives 500.
namespace vesk::test {

class DemoWords;

class DemoCompare : public QObject
{
    Q_OBJECT
public:
    DemoCompare(DemoBackend &demo, const DemoWords &words);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);
    Response compare(const RecordedRequest &r);

    DemoBackend &m_demo;
    const DemoWords &m_words;
    QJsonArray m_sessions; // newest first
    int m_serial = 0;
};

} // namespace vesk::test
