#pragma once

#include "games/GameWords.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

class QVariantAnimation;

// The flashcard: the word on the front, the translation (with the example and the note) on the
// back. A click, Space or Enter asks to turn it; setFlipped() turns it over in 0.5 s about its
// vertical axis, drawn in perspective from the two faces painted once, the back never mirrored.
// Under Reduce Motion it turns at once.
namespace vesk::games::ui {

class FlipCard : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FlipCard(QWidget *parent = nullptr);

    // A new card, front side up, without turning.
    void setCard(const GameWord &card);
    const GameWord &card() const { return m_card; }
    void setFlipped(bool flipped);
    bool isFlipped() const { return m_flipped; }
    // Degrees turned: 0 front, 180 back; in between while turning.
    qreal angle() const { return m_angle; }
    void setAngle(qreal degrees);
    bool isTurning() const;
    // The back's translation size in pixels (as last laid out).
    int translationPixelSize() const;

    static constexpr int minimumHeight = 320;
    static constexpr int turnMs = 500;

    QSize sizeHint() const override { return {560, 380}; }
    QSize minimumSizeHint() const override { return {240, minimumHeight}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const QPixmap &face(bool back);
    QPixmap paintFace(bool back) const;
    void invalidate();

    GameWord m_card;
    bool m_flipped = false;
    qreal m_angle = 0;
    QPointer<QVariantAnimation> m_turn;
    QPixmap m_front;
    QPixmap m_back;
};

} // namespace vesk::games::ui
