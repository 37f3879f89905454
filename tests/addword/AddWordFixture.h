#pragma once

#include "addword/AddWordService.h"
#include "platform/SelectionReader.h"

#include <QList>

// Stand-ins for the add-word service's surroundings: a display that records every message
// and a selection that holds whatever the test puts there.
namespace vesk::test {

struct RecordingDisplay : addword::StatusDisplay
{
    QList<addword::Status> shown;
    void show(addword::StatusKind kind, const QString &text) override { shown.append({kind, text}); }
    QStringList texts() const
    {
        QStringList t;
        for (const addword::Status &s : shown)
            t.append(s.text);
        return t;
    }
};

struct HeldSelection : platform::SelectionSource
{
    Kind sourceKind = Kind::X11Primary;
    std::optional<QString> text;
    int reads = 0;
    Kind kind() const override { return sourceKind; }
    QCoro::Task<std::optional<QString>> read() override
    {
        ++reads;
        std::optional<QString> result = text;
        co_return result;
    }
};

} // namespace vesk::test
