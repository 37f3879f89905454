#pragma once

#include "words/Word.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <array>
#include <memory>
#include <vector>

// One row of the word list, painted (no widget per row) so that 10,000 words scroll smoothly:
// the progress ring, the word with its status, type and notes badges, the translation (or
// "Translating…" while it is empty), the sources line and the speak button.
namespace vesk {
namespace words {
class WordListModel;
}
enum class AppLang;
}

namespace vesk::words::ui {

// The text of a word's sources line (origin first, then at most `limit` sources and "+N"),
// empty when there is nothing to show.
QString sourcesLine(const Word &word, int limit = 2);

class WordRow : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kSideMargin = 20;
    static constexpr int kRingSize = 40;
    static constexpr int kSpeakSize = 36;

    explicit WordRow(QObject *parent = nullptr);

    // The font translations are measured and drawn with.
    static QFont translationFont();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The speak button's area within a row's rectangle.
    static QRect speakRect(const QRect &row);
    // Paints one word into `rect` (also used by screenshots and previews).
    void paintWord(QPainter &p, const QRect &rect, const Word &word, bool selected, bool hovered) const;
    // Paints made-up words, one per status, from the top of `area` down, and keeps nothing of
    // them: loads the fonts, the glyphs of the common letters and the icons rows are painted
    // with, for a paint nobody sees.
    void paintSamples(QPainter &p, const QRect &area) const;
    // Kept per word id for the current width until the word changes (forget()).
    int heightFor(const Word &word, int width) const;
    // The same for a row of the list, found by the word's place in the store's list while the
    // list stays as it is (a layout asks for every row, and hashing every id is most of its time).
    // The first layout of a list keeps its heights by place alone; they are filed by id when the
    // words change.
    int heightAt(const WordListModel &model, int row, int width) const;
    // Any change of the words: the changed ones are measured again, the places are found anew.
    void forget(const QStringList &ids);
    void forgetAll();
    // How many times a row's height was measured (not found in the kept heights).
    int measuredCount() const { return m_measured; }
    // How many times a row's texts were shaped (not found among the kept ones).
    int shapedCount() const { return m_shaped; }
    // How many rows a list view had painted through paint().
    int paintedCount() const { return m_painted; }

private:
    // A row's texts, shaped and broken into lines once: finding the glyphs of a row's texts is
    // most of its paint, and a list repaints the same rows at every key typed in its search.
    struct RowTexts
    {
        QString word, translation; // what they were shaped from
        std::unique_ptr<QTextLayout> title;
        int titleWidth = 0;
        std::array<std::unique_ptr<QTextLayout>, 2> lines; // the translation's lines shown, the last elided
        std::unique_ptr<QTextLayout> sources;                    // elided; null when there are none
        bool hasOrigin = false;
    };
    // The texts of `word` for a text column `width` wide, kept by word id for that width.
    const RowTexts &textsFor(const Word &word, int width) const;
    // `height`: the word's row height at the rectangle's width.
    void paintWord(QPainter &p, const QRect &rect, const Word &word, int height, bool selected, bool hovered) const;
    int measure(const Word &word, int width) const;
    int translationLines(const QString &translation, int width) const;
    void useWidth(int width) const;
    // Files the heights kept by place under their words' ids, but those of `except`, and
    // forgets the places.
    void filePlaces(const QStringList &except = {}) const;
    // Whether a text in the translation font is wider than `width`.
    bool widerThan(const QString &text, int width) const;
    mutable QFont m_advanceFont;               // the font m_charAdvance is for
    mutable std::vector<qreal> m_charAdvance;  // advance per character below kQuickChars, -1 unknown
    mutable QHash<QString, int> m_heights; // word id -> row height at m_heightsWidth
    mutable int m_heightsWidth = -1;
    mutable std::vector<int> m_byPlace;   // place in the store's list -> row height, 0 unknown
    mutable QStringList m_placeIds;       // place -> the id of the word measured there
    mutable const Word *m_placesOf = nullptr; // the list m_byPlace is for
    mutable int m_measured = 0;
    // Word id -> its row's texts at m_textsWidth in m_textsFont and m_textsLang (the sources
    // line is in the interface language); the rows painted last are kept.
    mutable QCache<QString, RowTexts> m_texts{kKeptTexts};
    mutable int m_textsWidth = -1;
    mutable QFont m_textsFont;
    mutable AppLang m_textsLang{};
    mutable int m_shaped = 0;
    mutable int m_painted = 0;
    static constexpr int kKeptTexts = 400;
};

} // namespace vesk::words::ui
