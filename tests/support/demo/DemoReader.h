#pragma once

#include "FakeBackend.h"

#include <QObject>

// The demo back end's answers for the page reader beyond the books endpoints: linking a stored
// word to the page being read.
namespace vesk::test {

class DemoBackend;
class DemoBooks;
class DemoWords;

class DemoReader : public QObject
{
    Q_OBJECT
public:
    DemoReader(DemoBackend &demo, DemoWords &words, DemoBooks &books);

private:
    Response link(const RecordedRequest &r);

    DemoBackend &m_demo;
    DemoWords &m_words;
    DemoBooks &m_books;
};

} // namespace vesk::test
