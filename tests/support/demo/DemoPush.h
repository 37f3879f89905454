#pragma once

#include "demo/DemoBackend.h"

#include <QHash>
#include <QSet>

#include <memory>

// Quiz notifications in demo mode: the push-token service (its exchange path answers a token for
// any device token), POST and DELETE /notifications/token per account, and POST
// /notifications/test, which picks one of the account's words, answers {"data":{"word": w}} and
// pushes {"word": w} to every device registered for the account. With a session bus the demo is
// also the push distributor org.unifiedpush.Distributor.vesk_demo, whose endpoints live on the
// fake back end.
namespace vesk::test {

class FakeDistributor;

class DemoPush : public QObject
{
    Q_OBJECT
public:
    explicit DemoPush(DemoBackend &demo);
    ~DemoPush() override;

    FakeDistributor *distributor() const { return m_distributor.get(); }

private:
    QString account() const;

    DemoBackend &m_demo;
    std::unique_ptr<FakeDistributor> m_distributor;
    QHash<QString, QString> m_deviceOf;        // push token -> device token (hex)
    QHash<QString, QSet<QString>> m_registered; // account -> push tokens
    int m_serial = 0;
};

} // namespace vesk::test
