#include "core/settings/Drafts.h"

#include <QHash>

namespace vesk::drafts {
namespace {

struct Kept
{
    QHash<QString, QString> texts;
    std::optional<QString> owner;   // the learner the texts belong to
    std::optional<QString> learner; // signed in now
};

Kept &kept()
{
    static Kept k;
    return k;
}

} // namespace

void keep(const QString &key, const QString &text)
{
    Kept &k = kept();
    if (k.learner)
        k.owner = k.learner;
    k.texts.insert(key, text);
}

std::optional<QString> take(const QString &key)
{
    Kept &k = kept();
    const auto it = k.texts.constFind(key);
    if (it == k.texts.cend())
        return std::nullopt;
    QString text = *it;
    k.texts.erase(it);
    return text;
}

bool has(const QString &key)
{
    return kept().texts.contains(key);
}

void setLearner(const std::optional<QString> &learnerId)
{
    Kept &k = kept();
    k.learner = learnerId;
    if (learnerId && k.owner && *k.owner != *learnerId)
        k.texts.clear();
    if (learnerId)
        k.owner = learnerId;
}

void forgetAll()
{
    kept().texts.clear();
}

} // namespace vesk::drafts
