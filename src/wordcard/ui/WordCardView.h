#pragma once

#include "wordcard/ui/SectionServices.h"
#include "wordcard/WordCardContent.h"
#include "ui/Theme.h"
#include "wordcard/ui/WordScreenParts.h"

#include <QLabel>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

// The AI card of one term on the word screen: the term with its speak button, the saved word's
// origin, the detail chips with the pronunciation, the translation lines, the first example, the
// pronunciation tip, then the titled sections (other meanings, more examples, combinations,
// synonyms, common mistakes, explain like a child, plural, related forms, antonyms, idioms, the
// verb forms and false friends). Built only from its inputs; it never calls the back end. Every
// AI text is selectable, and a picked word goes to the word screen's add action.
namespace vesk::wordcard::ui {

class WordCardView : public QWidget, public UpdatableCard
{
    Q_OBJECT
public:
    WordCardView(WordCardInputs inputs, SectionServices services, QWidget *parent = nullptr);

    // A newer saved word or saved translation of the same chat: the origin section takes the
    // word in place and the translation lines are made again; everything else (the expanded
    // examples, an open origin editor or confirmation) stays as it is.
    void updateInputs(const WordCardInputs &inputs) override;

    bool showsAllExamples() const { return m_showAllExamples; }
    // What the more button does: all examples show and the button goes.
    void showAllExamples();

    // For tests and screenshots: an element by its name ("header", "origin", "details",
    // "translations", "firstExample", "pronunciationTip", "otherMeanings", "examples",
    // "commonCombinations", "synonyms", "commonMistakes", "explainLikeChild", "plural",
    // "relatedForms", "antonyms", "idioms", "forms", "falseFriends"); null when left out.
    QWidget *element(const QString &name) const;
    QStringList elementNames() const;
    QAbstractButton *speakButton() const { return m_speak; }
    QAbstractButton *listenButton() const { return m_listen; }
    QAbstractButton *moreExamplesButton() const { return m_more; }

private:
    void rebuild();
    void add(const QString &name, QWidget *element, int index = -1);
    QWidget *buildTranslations();
    QWidget *buildExamples();
    QWidget *buildHeader();
    QWidget *buildDetails();
    QWidget *buildFirstExample(const ExampleSentence &example);
    QWidget *section(const QString &title, QWidget *content);
    QWidget *meaningsContent(const QList<WordSense> &others);
    QWidget *examplesContent(const QList<ExampleSentence> &rest);
    QWidget *pairsContent(const QList<PairItem> &items);
    QWidget *formsContent();
    QWidget *selectable(const QString &text, qreal px, QFont::Weight weight, vesk::ui::ColorToken color, bool italic = false);

    WordCardInputs m_in;
    SectionServices m_services;
    bool m_showAllExamples = false;
    QVBoxLayout *m_column;
    QAbstractButton *m_speak = nullptr;
    QAbstractButton *m_listen = nullptr;
    QAbstractButton *m_more = nullptr;
};

} // namespace vesk::wordcard::ui
