#pragma once

#include "core/net/APIClient.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

// The reader's AI tutor: one sentence translated in its context, or a question about it.
namespace vesk::sentences {

// One earlier message of a sentence chat.
struct AskTurn
{
    QString role; // "user" or "assistant"
    QString content;

    bool operator==(const AskTurn &) const = default;
    QJsonObject toJson() const;
};

// The body of POST /reader/ask; absent members are left out.
struct AskBody
{
    QString sentence;
    std::optional<QString> paragraph;
    std::optional<QString> question;
    std::optional<QList<AskTurn>> history;
    std::optional<bool> stream;
    std::optional<QString> mode;

    QJsonObject toJson() const;
};

// The translation of a sentence: POST /reader/ask {"sentence", "paragraph"?, "mode": "translate"}
// (45 s), its answer returned as it is, empty included (one longer than kMaxTranslationUnits
// ends there with "…"). Any failure of that request, a stop
// included, sends POST /reader/translate-sentence {"sentence", "sourceLang": "en"} (45 s, not
// stopped by `stop`); its failure is what the caller gets.
inline constexpr qsizetype kMaxTranslationUnits = 4096;
QCoro::Task<QString> translateSentence(QString sentence, std::optional<QString> paragraph,
                                       APIClient &client, std::stop_token stop = {});

} // namespace vesk::sentences
