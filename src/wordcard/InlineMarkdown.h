#pragma once

#include <QString>

// Our own inline Markdown for texts of the AI that are shown as rich text: **strong**,
// *emphasis* or _emphasis_, `code`, ~~strike~~ and [links](address) whose address is http,
// https or mailto. Everything else, HTML included, is escaped and shows as the characters it
// is; a link to any other address shows as its plain text. Line breaks become <br>.
namespace vesk::wordcard {

// Past `markdownLimit` characters the rest shows as escaped plain text: the time spent on a
// text stays in proportion to its length, and a runaway answer is not styled.
inline constexpr qsizetype kInlineMarkdownLimit = 20'000;
QString inlineMarkdownToHtml(const QString &markdown, qsizetype markdownLimit = kInlineMarkdownLimit);

// The text without its Markdown marks (what a plain-text view shows).
QString stripStrongMarks(const QString &text); // every "**" removed

} // namespace vesk::wordcard
