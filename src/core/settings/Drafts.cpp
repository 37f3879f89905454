/*
 * Keeps texts by editor key along with their owner, which outlasts the session's end, so that the
 * next sign-in can tell whose they are.
 */
#include "core/settings/Drafts.h"

namespace vesk {

void Drafts::keep(const QString &key, const QString &text)
{
    if (m_forgetting)
        return;
    if (m_learner)
        m_owner = m_learner;
    m_texts.insert(key, text);
}

std::optional<QString> Drafts::take(const QString &key)
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.cend())
        return std::nullopt;
    QString text = *it;
    m_texts.erase(it);
    return text;
}

bool Drafts::has(const QString &key) const
{
    return m_texts.contains(key);
}

void Drafts::setLearner(const std::optional<QString> &learnerId)
{
    m_learner = learnerId;
    if (learnerId)
        m_forgetting = false;
    // Compared before m_owner is replaced below: A, signed out, then B clears the texts; A, signed
    // out, then A keeps them.
    if (learnerId && m_owner && *m_owner != *learnerId)
        m_texts.clear();
    if (learnerId)
        m_owner = learnerId;
}

void Drafts::forgetAll()
{
    m_texts.clear();
    m_forgetting = true;
}

} // namespace vesk
