/*
 * Two stateless switches turn a word's category and its learning status into theme colour tokens;
 * they share tokens, so Idiom and Learning both give Warning.
 */
#include "words/ui/WordTypeColors.h"
#include "ui/Theme.h"

namespace vesk::words::ui {

using vesk::ui::ColorToken;
using vesk::ui::ThemeColor;

ThemeColor typeColor(WordType type)
{
    // Without a default label, compilers can warn when a new category has no case here.
    switch (type) {
    case WordType::PhrasalVerb: return ColorToken::Accent;
    case WordType::Idiom: return ColorToken::Warning;
    case WordType::Figurative: return ColorToken::WordFigurative;
    case WordType::Collocation: return ColorToken::Success;
    case WordType::FalseFriend: return ColorToken::Danger;
    case WordType::Academic: return ColorToken::TextSecondary;
    case WordType::LinkingWord: return ColorToken::TextPrimary;
    }
    // Reached only by a value outside the cases above, which then looks like Academic.
    return ColorToken::TextSecondary;
}

ThemeColor statusColor(WordStatus status)
{
    switch (status) {
    case WordStatus::New: return ColorToken::Accent;
    case WordStatus::Learning: return ColorToken::Warning;
    case WordStatus::Learned: return ColorToken::Success;
    case WordStatus::Postponed: return ColorToken::TextSecondary;
    }
    // A status no case matches is coloured like Postponed.
    return ColorToken::TextSecondary;
}

} // namespace vesk::words::ui
