#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The update feed: one small JSON object at an https address (the "update_feed_url" setting):
//
//     {"version": "1.4.0", "url": "https://vesk.app/download", "notes": "What changed"}
//
// "version" is the newest release's display version: one to four whole numbers of up to six
// digits joined by points. "url" is the page where the learner downloads it (https only;
// plain http only to a loopback host, for tests). "notes" is optional plain text. The program
// only opens the page: it never downloads or runs anything itself.
namespace vesk::update {

class Version
{
public:
    // Anything but "1", "1.4", "1.4.0", "2.10.3.7"... is refused.
    static std::optional<Version> parse(const QString &text);

    const QList<int> &parts() const { return m_parts; }
    QString toString() const;
    // Missing trailing parts count as 0, so "1.4" == "1.4.0".
    friend int compare(const Version &a, const Version &b);
    friend bool operator<(const Version &a, const Version &b) { return compare(a, b) < 0; }
    friend bool operator==(const Version &a, const Version &b) { return compare(a, b) == 0; }

private:
    QList<int> m_parts;
};

struct UpdateInfo
{
    QString version; // as the feed gave it, already checked
    QUrl downloadUrl;
    QString notes;   // plain text, at most kMaxNotesLength characters
    bool operator==(const UpdateInfo &) const = default;
};

constexpr int kMaxNotesLength = 4000;
constexpr qint64 kMaxFeedBytes = 256 * 1024;

// Reads a feed. Malformed JSON, a missing or wrong-kind member, an unusable version or a
// download address that is not https give nothing.
std::optional<UpdateInfo> parseFeed(const QByteArray &bytes);

bool isAllowedDownloadUrl(const QUrl &url);

} // namespace vesk::update
