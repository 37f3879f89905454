#pragma once

#include "reader/ScrollReveal.h"

#include <QObject>
#include <QPointer>

class QPropertyAnimation;
class QScrollArea;

// Keeps the reader's active sentence in view: 0.32 s after the text view reports where the
// sentence lies, it scrolls the area when the sentence is not comfortably visible, with the
// standard spring (a jump under Reduce Motion). Every report gets its own reveal, each reading
// the scroll geometry afresh after its wait.
namespace vesk::reader::ui {

class ReadingTextView;

class SentenceRevealer : public QObject
{
    Q_OBJECT
public:
    SentenceRevealer(QScrollArea *area, ReadingTextView *text, QObject *parent = nullptr);

    ScrollMetrics metrics() const;
    double textTop() const; // the text view's top in the visible area's coordinates
    void reveal(const QRectF &sentence);

Q_SIGNALS:
    void scrolled(int offset); // after a reveal decided to scroll (the animation may still run)

private:
    void scrollTo(int offset);

    QPointer<QScrollArea> m_area;
    QPointer<ReadingTextView> m_text;
    QPropertyAnimation *m_animation = nullptr;
};

} // namespace vesk::reader::ui
