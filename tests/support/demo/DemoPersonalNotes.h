#pragma once

#include "demo/DemoBackend.h"

#include <QJsonArray>

// The demo account's personal notes: GET and POST /notes, PUT and DELETE /notes/<id>. Seeded
// with a few notes, one long and one with emoji; a PUT refreshes "updated_at"; DELETE answers
// 204.
namespace vesk::test {

class DemoPersonalNotes : public QObject
{
    Q_OBJECT
public:
    explicit DemoPersonalNotes(DemoBackend &demo);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);
    qsizetype indexOf(const QString &id) const;

    DemoBackend &m_demo;
    QJsonArray m_notes;
    int m_serial = 0;
};

} // namespace vesk::test
