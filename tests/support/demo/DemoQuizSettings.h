#pragma once

#include "demo/DemoBackend.h"

#include <QJsonObject>

// The demo account's quiz-notification settings: GET and PUT /notifications/settings (a PUT
// merges the keys sent; "wordIds" comes back as "custom_word_ids").
namespace vesk::test {

class DemoQuizSettings : public QObject
{
    Q_OBJECT
public:
    explicit DemoQuizSettings(DemoBackend &demo);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);

    DemoBackend &m_demo;
    QJsonObject m_settings;
};

} // namespace vesk::test
