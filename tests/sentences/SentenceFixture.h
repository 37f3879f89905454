#pragma once

#include "platform/Speech.h"
#include "sentences/SentenceTargets.h"

#include <QList>
#include <QString>

#include <optional>

// What the sentence screens' tests share: a speaker that writes down what it was asked to say
// and when it was stopped, and sentence targets.
namespace vesk::test {

class RecordingSentenceSpeaker final : public platform::Speaker
{
public:
    void speak(const QString &text, const std::optional<QString> &language, float) override
    {
        spoken.append({text, language.value_or(QString())});
    }
    void stop() override { ++stops; }

    QList<QPair<QString, QString>> spoken; // text, language
    int stops = 0;
};

inline sentences::SentenceTarget sentenceTarget(const QString &text, std::optional<QString> selection = std::nullopt,
                                                std::optional<QString> pageId = QStringLiteral("p1"))
{
    sentences::SentenceTarget target;
    target.text = text;
    target.paragraph = text + QStringLiteral(" The rest of the paragraph.");
    target.selection = std::move(selection);
    target.pageId = std::move(pageId);
    return target;
}

} // namespace vesk::test
