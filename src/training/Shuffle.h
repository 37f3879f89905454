#pragma once

#include <QHash>
#include <QList>
#include <QRandomGenerator>

#include <utility>

// Uniform random orders for training (Fisher–Yates), drawn from a generator the caller names:
// the program passes QRandomGenerator::global(), tests a seeded one.
namespace vesk::training {

template<typename T>
void shuffle(QList<T> &items, QRandomGenerator &rng)
{
    for (qsizetype i = items.size() - 1; i > 0; --i) {
        const qsizetype j = qsizetype(rng.bounded(quint64(i) + 1));
        if (j != i)
            std::swap(items[i], items[j]);
    }
}

// The positions 0 … n-1 in a random order, drawn one at a time: a partial Fisher–Yates that
// remembers only the positions it moved, so taking k of them costs k draws whatever n is, with
// the same distribution as shuffling a whole copy.
class LazyShuffle
{
public:
    LazyShuffle(qsizetype count, QRandomGenerator &rng) : m_count(count), m_rng(rng) {}

    bool atEnd() const { return m_next >= m_count; }
    qsizetype next()
    {
        const qsizetype j = m_next + qsizetype(m_rng.bounded(quint64(m_count - m_next)));
        const qsizetype picked = at(j);
        m_moved[j] = at(m_next);
        ++m_next;
        return picked;
    }

private:
    qsizetype at(qsizetype i) const { return m_moved.value(i, i); }

    qsizetype m_count;
    qsizetype m_next = 0;
    QRandomGenerator &m_rng;
    QHash<qsizetype, qsizetype> m_moved;
};

} // namespace vesk::training
