#pragma once

#include "ui/HoverButton.h"
#include "ui/SystemFont.h"

#include <QFont>

// The two glass capsule buttons: "glass", a frosted translucent surface with a light rim and the
// label in Theme.textPrimary, and "prominent glass", the accent with a soft highlight and a white
// label. An icon of the set before an optional text; without a text, in a square, a circle.
// At least `minHeight` high; as wide as its content, or as wide as its layout gives it with
// `spansWidth` (a full-width button: never narrower than its content, unless it `wraps`). A button
// that `wraps` puts a text too long for its width on more lines, centred, and grows taller for
// them (height for width); it is never narrower than its longest word. Disabled it is drawn at
// 45 %, pressed at 80 %. While busy it shows a spinner in place of its icon and text and does not
// react.
namespace vesk::ui {

class Spinner;

enum class GlassKind { Regular, Prominent };

struct GlassStyle
{
    QFont font = systemFont(14, QFont::DemiBold);
    int minHeight = 40;
    int padX = 16;
    int spacing = 6;
    qreal iconSize = 15;
    bool spansWidth = false;
    bool wraps = false;
    static constexpr qreal disabledOpacity = 0.45;
    static constexpr qreal pressedOpacity = 0.8;
};

class GlassButton : public HoverButton
{
    Q_OBJECT
public:
    GlassButton(const QString &iconName, const QString &text, GlassKind kind = GlassKind::Regular,
                QWidget *parent = nullptr, GlassStyle style = {});
    GlassKind kind() const { return m_kind; }
    QString iconName() const { return m_icon; }
    void setIconName(const QString &iconName);
    // Changes the text (and the accessible name, unless it was given a name of its own).
    void setButtonText(const QString &text);
    const GlassStyle &style() const { return m_style; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // Whether the label is cut short at the button's present size (elided, or lines lost).
    bool cutsText() const;

    // The fill, the rim and the label colour of a kind in the current appearance.
    static QColor fillColor(GlassKind kind, bool hovered);
    static QColor rimColor(GlassKind kind);
    static QColor labelColor(GlassKind kind);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    // The room the label has beside the icon in a button `width` wide.
    qreal textRoom(int width) const;
    // The label's lines laid out in `room`: their bounding box.
    QRectF wrappedText(qreal room) const;

    QString m_icon;
    GlassKind m_kind;
    GlassStyle m_style;
    bool m_busy = false;
    Spinner *m_spinner = nullptr;
};

} // namespace vesk::ui
