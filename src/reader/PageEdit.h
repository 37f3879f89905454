#pragma once

#include <QString>

#include <optional>

// The rules of a correction of a page's text: what is saved from the learner's draft, and
// where the draft waits when the session ends before it is saved.
namespace vesk::reader {

// The drafts key of a page's correction.
QString pageDraftKey(const QString &bookId, const QString &pageId);

// The text saved from `draft`: trimmed of spaces and line breaks at both ends; none when that
// leaves nothing or the page's own text.
std::optional<QString> correctedPageText(const QString &draft, const QString &pageText);

} // namespace vesk::reader
