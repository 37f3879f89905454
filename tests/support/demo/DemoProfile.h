#pragma once

#include "demo/DemoBackend.h"

// The demo account's profile side: GET /reviews/stats (counted from the demo words, with a
// streak and five weeks of activity), PUT /auth/me (merges the keys sent) and
// POST /auth/update-password (the account's password, a new one of at least 8 characters).
namespace vesk::test {

class DemoWords;
class DemoAccounts;

class DemoProfile : public QObject
{
    Q_OBJECT
public:
    DemoProfile(DemoBackend &demo, const DemoWords &words, DemoAccounts &accounts);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);
    Response stats() const;

    DemoBackend &m_demo;
    const DemoWords &m_words;
    DemoAccounts &m_accounts;
};

} // namespace vesk::test
