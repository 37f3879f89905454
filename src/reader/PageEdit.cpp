/*
 * Names a page's draft and decides whether that draft holds a change to save.
 */
#include "reader/PageEdit.h"

#include "core/text/Text.h"

namespace vesk::reader {

QString pageDraftKey(const QString &bookId, const QString &pageId)
{
    return QStringLiteral("page/%1/%2").arg(bookId, pageId);
}

std::optional<QString> correctedPageText(const QString &draft, const QString &pageText)
{
    // With the page text "Hello.", the draft "Hello. " trims to the same text and saves nothing.
    const QString text = vesk::text::trimmedWhitespaceAndNewlines(draft);
    if (text.isEmpty() || text == pageText)
        return std::nullopt;
    return text;
}

} // namespace vesk::reader
