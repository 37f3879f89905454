#pragma once

#include "demo/DemoBackend.h"

// The onboarding in demo mode: GET /languages, GET /feed/topics and POST /auth/onboarding,
// which checks the body strictly and marks the demo's user as onboarded.
namespace vesk::test {

class DemoOnboarding : public QObject
{
    Q_OBJECT
public:
    explicit DemoOnboarding(DemoBackend &demo);

    static QJsonArray languages();
    static QJsonArray topics();
    // Why a body is refused, or an empty text when it is acceptable.
    static QString bodyProblem(const QJsonObject &body);

private:
    DemoBackend &m_demo;
};

} // namespace vesk::test
