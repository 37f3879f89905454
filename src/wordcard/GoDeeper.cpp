/*
 * Turns a term's chat into a row of question chips, and a chip's key into a prompt or a web
 * address. The key ties the steps together: it completes the localization key of label and prompt,
 * and ExternalChatSites::address decides by it whether a site opens. The meaning passed around is
 * the text from meaningText, and an empty one hides a chip.
 */
#include "wordcard/GoDeeper.h"

#include "core/settings/Defaults.h"
#include "core/text/Text.h"
#include "words/TranslationVariants.h"

namespace vesk::wordcard {

const QList<DeeperEntry> &deeperEntries()
{
    static const QList<DeeperEntry> entries{
        {QStringLiteral("meanings"), QStringLiteral("🔀")},  {QStringLiteral("simple"), QStringLiteral("🧒")},
        {QStringLiteral("ruMeaning"), QStringLiteral("🇷🇺")}, {QStringLiteral("dialogue"), QStringLiteral("💬")},
        {QStringLiteral("real"), QStringLiteral("🌍")},      {QStringLiteral("mistakes"), QStringLiteral("⚠️")},
        {QStringLiteral("memory"), QStringLiteral("🧠")},    {QStringLiteral("practice"), QStringLiteral("🎯")},
        {QStringLiteral("chatgpt"), QStringLiteral("🤖")},   {QStringLiteral("claude"), QStringLiteral("✨")},
    };
    return entries;
}

ExternalChatSites ExternalChatSites::fromDefaults(const Defaults &defaults)
{
    // The member initialisers supply the addresses; a setting replaces one only when it is
    // present.
    ExternalChatSites sites;
    if (auto v = defaults.string(QStringLiteral("external_chat_chatgpt_url")))
        sites.chatgpt = *v;
    if (auto v = defaults.string(QStringLiteral("external_chat_claude_url")))
        sites.claude = *v;
    return sites;
}

std::optional<QString> ExternalChatSites::address(const QString &key) const
{
    if (key == QLatin1String("chatgpt"))
        return chatgpt;
    if (key == QLatin1String("claude"))
        return claude;
    return std::nullopt;
}

bool opensExternalSite(const QString &key)
{
    // A default-constructed set is enough, because only the key decides the answer, not the
    // configured host.
    return ExternalChatSites().address(key).has_value();
}

QString meaningText(const WordChat &chat, const std::optional<QString> &savedTranslation)
{
    QString meaning;
    // A saved translation decides alone: if its primary part is empty, the card's translations are
    // not consulted.
    if (savedTranslation)
        meaning = words::translationVariants(*savedTranslation).primary;
    else if (chat.extras && chat.extras->translations && !chat.extras->translations->isEmpty())
        meaning = chat.extras->translations->first();
    return text::trimmedWhitespaceAndNewlines(meaning);
}

AppLang chipLanguage(const WordChat &chat)
{
    return chat.nativeLanguageCode == QStringLiteral("ru") ? AppLang::ru : AppLang::en;
}

QList<DeeperChip> deeperChips(const WordChat &chat, const QString &meaning)
{
    // Missing extras or senses count as a single sense, so "meanings" stays.
    const bool manySenses = chat.extras && chat.extras->senses && chat.extras->senses->size() > 1;
    const AppLang lang = chipLanguage(chat);
    QList<DeeperChip> chips;
    for (const DeeperEntry &entry : deeperEntries()) {
        if (entry.key == QLatin1String("meanings") && manySenses)
            continue;
        if (entry.key == QLatin1String("ruMeaning") && meaning.isEmpty())
            continue;
        DeeperChip chip;
        chip.key = entry.key;
        // The "word" argument is the meaning for each chip's label, while deeperPrompt passes the
        // chat's word except for "ruMeaning".
        chip.label = localized(QStringLiteral("wordChat.goDeeper.") + entry.key, {{QStringLiteral("word"), meaning}}, lang);
        // Judged by the chips built so far, not by table position: when "meanings" is skipped,
        // "simple" becomes the filled one.
        chip.filled = chips.isEmpty();
        chip.opensSite = opensExternalSite(entry.key);
        chips.append(chip);
    }
    return chips;
}

QString deeperTitle(const WordChat &chat)
{
    return localized(QStringLiteral("wordChat.goDeeper.title"), {}, chipLanguage(chat)).toUpper();
}

QString deeperPrompt(const QString &key, const WordChat &chat, const QString &meaning)
{
    const QString word = key == QLatin1String("ruMeaning") ? meaning : chat.word;
    return localized(QStringLiteral("wordChat.goDeeper.msg.") + key, {{QStringLiteral("word"), word}},
                     chipLanguage(chat));
}

std::optional<QUrl> externalChatUrl(const QString &key, const QString &prompt, const ExternalChatSites &sites)
{
    const auto address = sites.address(key);
    if (!address)
        return std::nullopt;
    QUrl url(*address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host check catches addresses that parse but lead nowhere, such as "https:new", which has
    // only a scheme and a path.
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.host().isEmpty())
        return std::nullopt;
    // Encoding the prompt first keeps its own "&" or "#" from ending the value: "a&b" is sent as
    // "a%26b". setQuery replaces a query the configured address already had.
    url.setQuery(QStringLiteral("q=") + QString::fromLatin1(QUrl::toPercentEncoding(prompt)), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace vesk::wordcard
