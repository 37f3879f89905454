#pragma once

#include "demo/DemoBackend.h"

#include <QJsonObject>

// The demo account's quiz-notification settings: GET and PUT /notifications/settings (a PUT
// merges the keys sent; "wordIds" comes back as "custom_word_ids") and POST
// /notifications/test, which picks its word by the settings.
namespace vesk::test {

class DemoWords;

class DemoQuizSettings : public QObject
{
    Q_OBJECT
public:
    DemoQuizSettings(DemoBackend &demo, const DemoWords &words);

private:
    void route(const QByteArray &method, const QString &path, Handler handler);
    QString testWord() const;

    DemoBackend &m_demo;
    const DemoWords &m_words;
    QJsonObject m_settings;
};

} // namespace vesk::test
