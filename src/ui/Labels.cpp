/*
 * Builds text labels whose colour follows a theme token. label goes through themedLabel and adds
 * word wrap; the widget made there sets its palette on construction and again whenever Theme
 * signals appearanceChanged.
 */
#include "ui/Labels.h"

#include "ui/SystemFont.h"

#include <QWidget>

namespace vesk::ui {

namespace {

class ThemedLabel : public QLabel
{
public:
    ThemedLabel(const QString &text, ColorToken token, QWidget *parent) : QLabel(text, parent), m_token(token)
    {
        // Markup in the text is shown literally instead of being interpreted.
        setTextFormat(Qt::PlainText);
        apply();
        connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { apply(); });
    }

private:
    void apply()
    {
        // Starts from the current palette so that the other colour roles are kept.
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Theme::color(m_token));
        setPalette(pal);
    }
    ColorToken m_token;
};

} // namespace

QLabel *themedLabel(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    auto *label = new ThemedLabel(text, color, parent);
    label->setFont(systemFont(pixelSize, weight));
    return label;
}

QLabel *label(const QString &text, qreal pixelSize, QFont::Weight weight, ColorToken color, QWidget *parent)
{
    QLabel *l = themedLabel(text, pixelSize, weight, color, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace vesk::ui
