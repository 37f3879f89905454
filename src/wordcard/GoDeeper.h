#pragma once

#include "core/i18n/Localization.h"
#include "wordcard/WordCardRecords.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The ready-made "go deeper" questions under a term's chat: eight ask the tutor in the chat,
// two open an outside AI chat site with the question filled in.
namespace vesk {
class Defaults;
}

namespace vesk::wordcard {

struct DeeperEntry
{
    QString key;
    QString emoji; // kept with the entry; chips show the label only
};

// The ten entries in their fixed order.
const QList<DeeperEntry> &deeperEntries();

// The two outside chat sites: "chatgpt" (a root page) and "claude" (the "/new" page). The hosts
// are settings ("external_chat_chatgpt_url", "external_chat_claude_url" in the user defaults).
struct ExternalChatSites
{
    QString chatgpt = QStringLiteral("https://chatgpt.com/");
    QString claude = QStringLiteral("https://claude.ai/new");

    static ExternalChatSites fromDefaults(const Defaults &defaults);
    std::optional<QString> address(const QString &key) const;
};

bool opensExternalSite(const QString &key);

// The term's meaning in the learner's language: the primary part of the saved translation,
// else the card's first translation, else ""; trimmed of white space and line breaks.
QString meaningText(const WordChat &chat, const std::optional<QString> &savedTranslation);

// Russian when the chat's native language code is exactly "ru", English otherwise.
AppLang chipLanguage(const WordChat &chat);

struct DeeperChip
{
    QString key;
    QString label;
    bool filled = false;     // the first visible chip
    bool opensSite = false;  // stays enabled while a question is on its way
};

// The visible chips in table order: "meanings" goes when the card lists more than one sense,
// "ruMeaning" when there is no meaning text.
QList<DeeperChip> deeperChips(const WordChat &chat, const QString &meaning);

// The section's title in the chip language, upper-cased.
QString deeperTitle(const WordChat &chat);

// The question a chip asks: about `meaning` for "ruMeaning", about the chat's word otherwise.
QString deeperPrompt(const QString &key, const WordChat &chat, const QString &meaning);

// The outside site's address with exactly one query item "q" = the prompt; none for a key that
// is no site, or for an address that is not http(s) with a host.
std::optional<QUrl> externalChatUrl(const QString &key, const QString &prompt, const ExternalChatSites &sites);

} // namespace vesk::wordcard
