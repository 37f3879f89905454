/*
 * Stacks a mascot, a bold title and an optional message in a padded column and keeps the text in
 * the theme's colours. The constructor builds the children and colours them once; after that each
 * appearance change of the theme runs the same colouring again.
 */
#include "ui/fox/FoxEmptyState.h"

#include "ui/Theme.h"
#include "ui/fox/FoxMascot.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk::ui {

namespace {
constexpr int foxSide = 120;
constexpr int padding = 24;
constexpr int spacing = 8;
constexpr int titlePixels = 18;
constexpr int messagePixels = 14;

QLabel *makeLabel(const QString &text, int pixels, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to itself QLabel guesses the format, and text that looks like HTML would be rendered as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

FoxEmptyState::FoxEmptyState(FoxMood mood, const QString &title, std::optional<QString> message, QWidget *parent)
    : QWidget(parent),
      m_mascot(new FoxMascot(mood, foxSide, mood == FoxMood::Idle, this)),
      m_title(makeLabel(title, titlePixels, true, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    layout->addWidget(m_mascot, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);
    if (message) {
        m_message = makeLabel(*message, messagePixels, false, this);
        layout->addWidget(m_message);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyColours();
    // With this as the context object the connection ends with the widget, so the lambda cannot
    // run on a destroyed one.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, [this] { applyColours(); });
}

void FoxEmptyState::applyColours()
{
    const auto paint = [](QLabel *label, const QColor &colour) {
        if (!label)
            return;
        // Starts from the label's own palette so that just the text role changes.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    };
    paint(m_title, Theme::textPrimary());
    paint(m_message, Theme::textSecondary());
}

} // namespace vesk::ui
