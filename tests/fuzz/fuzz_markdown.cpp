// The inline Markdown renderer: whatever the AI writes comes out as escaped text and the few
// tags the renderer makes itself.
#include "wordcard/InlineMarkdown.h"

#include <QStringList>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString html = vesk::wordcard::inlineMarkdownToHtml(text);
    // Every tag in the result is one the renderer writes.
    static const QStringList allowed = {"<b>", "</b>", "<i>", "</i>", "<s>", "</s>", "<code>", "</code>",
                                        "<br>", "<a href=\"", "</a>"};
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        bool known = false;
        for (const QString &tag : allowed)
            known = known || QStringView(html).sliced(at).startsWith(tag);
        if (!known)
            __builtin_trap();
    }
    (void)vesk::wordcard::stripStrongMarks(text);
    return 0;
}
