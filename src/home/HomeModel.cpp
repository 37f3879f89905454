/*
 * Computes the Home tab's figures and texts in single passes over the values passed in. Nothing is
 * stored between calls, and the time comes in as an argument, so equal input gives equal results.
 */
#include "home/HomeModel.h"

#include "auth/AuthModels.h"
#include "core/json/Json.h"
#include "core/text/Text.h"
#include "words/WordFilters.h"

namespace vesk::home {

int continueReadingIndex(const QList<books::Book> &books)
{
    int best = -1;
    QDateTime bestDate;
    for (int i = 0; i < books.size(); ++i) {
        const books::Book &book = books[i];
        // A book without a positive page count is skipped even if it was opened last, as there
        // would be no page to continue.
        if (!book.lastOpenedAt || !book.pageCount || *book.pageCount <= 0)
            continue;
        const QDateTime date = json::parseIsoDate(*book.lastOpenedAt).value_or(json::distantPast());
        // The strict comparison keeps the earlier book on equal dates. The test for -1 lets the
        // first qualifying book in even when its date is the distant past.
        if (best < 0 || bestDate < date) {
            best = i;
            bestDate = date;
        }
    }
    return best;
}

std::optional<books::BookPage> lastCachedPage(const QHash<QString, books::BookWithPages> &details, const QString &bookId)
{
    const auto it = details.constFind(bookId);
    if (it == details.constEnd() || it->pages.isEmpty())
        return std::nullopt;
    return it->pages.last();
}

int wordsToReviewCount(const QList<words::Word> &words, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    int count = 0;
    for (const words::Word &word : words) {
        if (word.translation.isEmpty())
            continue;
        if (word.status != words::WordStatus::New && word.status != words::WordStatus::Learning)
            continue;
        const qint64 stage = word.reviewStage.value_or(0);
        // Stage 0 is due without looking at a date. A negative stage is left out, and a later
        // stage without a review date isn't counted either.
        if (stage == 0) {
            ++count;
            continue;
        }
        if (stage < 0)
            continue;
        const std::optional<qint64> due = nextReviewMillis(word);
        if (due && *due <= nowMs)
            ++count;
    }
    return count;
}

StatusCounts statusCounts(const QList<words::Word> &words)
{
    StatusCounts counts;
    for (const words::Word &word : words) {
        switch (word.status) {
        case words::WordStatus::New: ++counts.toLearn; break;
        case words::WordStatus::Learning: ++counts.learning; break;
        case words::WordStatus::Learned: ++counts.learned; break;
        // Postponed words have no counter but are part of the total: with 4 words, one of them
        // postponed, the three counters add up to 3.
        case words::WordStatus::Postponed: break;
        }
    }
    counts.total = words.isEmpty() ? 1 : int(words.size());
    return counts;
}

QString displayName(const std::optional<auth::AuthUser> &user)
{
    if (!user)
        return {};
    if (user->name) {
        const QString name = text::trimmedWhitespace(*user->name);
        if (!name.isEmpty())
            return name;
    }
    // Skipping empty parts leaves an empty list for an empty address, hence the check before
    // first().
    const QStringList chunks = user->email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return chunks.isEmpty() ? QString() : chunks.first();
}

QString greetingKey(int hour)
{
    if (hour < 12)
        return QStringLiteral("macHome.greetM");
    if (hour < 18)
        return QStringLiteral("macHome.greetA");
    return QStringLiteral("macHome.greetE");
}

} // namespace vesk::home
