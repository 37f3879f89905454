// Book and page records as the back end sends them: the book list, a book with its pages and
// one page, each decoded strictly; a page that decodes keeps its vocabulary limits.
#include "books/BookRecords.h"

#include <cstdint>

namespace {

template<typename T>
std::optional<T> tryDecode(const QByteArray &bytes)
{
    try {
        return vesk::json::decode<T>(bytes);
    } catch (const vesk::json::DecodingError &) {
        return std::nullopt;
    }
}

void checkPage(const vesk::books::BookPage &page)
{
    (void)vesk::books::wordCount(page.text);
    const vesk::books::BookPage limited = page.limitingVocab(3);
    if (limited.vocab.size() > page.vocab.size() || limited.text != page.text)
        __builtin_trap();
    for (const vesk::books::BookVocabItem &item : limited.vocab) {
        if (vesk::books::wordCount(item.term) > 3)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)tryDecode<QList<vesk::books::Book>>(bytes);
    if (const auto book = tryDecode<vesk::books::BookWithPages>(bytes)) {
        for (const vesk::books::BookPage &page : book->pages) {
            checkPage(page);
            if (book->page(page.id) == nullptr)
                __builtin_trap();
        }
    }
    if (const auto page = tryDecode<vesk::books::BookPage>(bytes))
        checkPage(*page);
    (void)tryDecode<vesk::books::WordLookup>(bytes);
    (void)tryDecode<vesk::books::ReaderAddResponse>(bytes);
    (void)tryDecode<vesk::books::OcrResult>(bytes);
    return 0;
}
