#pragma once

#include "words/WordRecords.h"

#include <QString>

// What a text taken from another program must look like to be added, and the messages the
// add-word service reports. No widgets here.
namespace vesk::addword {

// Control and format characters (zero-width spaces, bidirectional overrides; not the joiners of
// emoji sequences), private-use characters and lone surrogates count as white space, and soft
// hyphens go. Every run of white space (line breaks and tabs too) becomes one space; then white space,
// punctuation and symbols (emoji among them) go from both ends, one code point at a time.
// Inside the text they stay: "well-known" and "don't" stay whole, "“(hello),”" gives "hello",
// "U.S." gives "U.S", "#hashtag" gives "hashtag".
QString clean(const QString &text);

// A cleaned text is taken when it is 2 to 60 characters (graphemes) long and has at most five
// words.
inline constexpr int kMinGraphemes = 2;
inline constexpr int kMaxGraphemes = 60;
inline constexpr int kMaxWords = 5;
bool isAccepted(const QString &cleaned);

enum class StatusKind { Working, Done, Warning };

struct Status
{
    StatusKind kind = StatusKind::Working;
    QString text;
    bool operator==(const Status &) const = default;
};

namespace messages {
// The fixed English texts of the add-word service.
QString rejected();                                        // "Select a single word or a short phrase"
QString adding(const QString &cleaned);                    // "Adding “…”…"
QString signInFirst();                                     // "Sign in to VESK first"
QString selectWordFirst();                                 // nothing selected (X11)
QString copyWordFirst();                                   // nothing on the clipboard (Wayland)
QString notAdded(const QString &cleaned);                  // an answer without a word
QString about(const QString &cleaned, const QString &text); // "“…”: text", a warning of one text among several
// What a quick-add answer reports: not English, added, already there, or not added.
Status outcome(const words::QuickAddResult &result, const QString &cleaned);
} // namespace messages

} // namespace vesk::addword
