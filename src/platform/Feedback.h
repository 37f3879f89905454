#pragma once

// The short "that was right" / "that was not accepted" cue that practice screens give after an
// answer. Desktops have no haptic engine, so the program's feedback is silent; the application
// builds it and hands it to the practice screens, tests hand in a recording one.
namespace vesk::platform {

class Feedback
{
public:
    virtual ~Feedback() = default;
    virtual void success() = 0;
    virtual void error() = 0;
};

class SilentFeedback final : public Feedback
{
public:
    void success() override {}
    void error() override {}
};

// Counts what it was asked to give (tests, screenshots).
class RecordingFeedback final : public Feedback
{
public:
    void success() override { ++successes; }
    void error() override { ++errors; }
    void clear() { successes = errors = 0; }

    int successes = 0;
    int errors = 0;
};

} // namespace vesk::platform
