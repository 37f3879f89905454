#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace vesk {

// Texts the learner typed that a save could not take because the session ended: each is kept,
// in memory, until its editor opens again after the sign-in and takes it. They belong to the
// learner who typed them: a sign-in of anyone else, or a sign-out the learner chose, drops them.
// The application builds one and hands it to the session store and to every editor. GUI thread
// only.
class Drafts
{
public:
    Drafts() = default;
    Drafts(const Drafts &) = delete;
    Drafts &operator=(const Drafts &) = delete;

    // Keys name the editor: "wordNote/<wordId>/<noteId or new>", "wordOrigin/<wordId>",
    // "userNote/<noteId or new>", "page/<bookId>/<pageId>".
    void keep(const QString &key, const QString &text);
    // The kept text of `key`, removed as it is taken.
    std::optional<QString> take(const QString &key);
    bool has(const QString &key) const;

    // The signed-in learner (none while signed out). Kept drafts of another learner go.
    void setLearner(const std::optional<QString> &learnerId);
    // A sign-out the learner chose: nothing typed is kept for later, nor by an editor that goes
    // with the signed-in screens afterwards, until the next sign-in.
    void forgetAll();

private:
    QHash<QString, QString> m_texts;
    std::optional<QString> m_owner;   // the learner the texts belong to
    std::optional<QString> m_learner; // signed in now
    bool m_forgetting = false;        // since a chosen sign-out, until the next sign-in
};

} // namespace vesk
