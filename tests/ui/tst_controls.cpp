/*
 * Checks the UI controls from the outside: it paints them into images and reads single pixels,
 * sends clicks and keys, and compares sizes, accessible names and signals. The tests do not build
 * on one another; what they share is the pixel helper and init(), which fixes the appearance so
 * that painted colours can be compared with theme tokens. Behaviour that depends on time is driven
 * either by the real event loop, with waiting checks, or by a virtual clock that is moved by hand.
 */
#include "core/time/Clock.h"
#include "ui/PaintHold.h"
#include "ui/BarButton.h"
#include "ui/Buttons.h"
#include "ui/Card.h"
#include "ui/CardSection.h"
#include "ui/ClampedLabel.h"
#include "ui/CopyButton.h"
#include "ui/FilterChip.h"
#include "ui/FontWarmup.h"
#include "ui/GlassButton.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Pill.h"
#include "ui/PlainToolTip.h"
#include "PlaceholderScreen.h"
#include "ui/ProgressStrip.h"
#include "ui/Row.h"
#include "ui/ScreenBar.h"
#include "ui/Sheets.h"
#include "ui/SystemFont.h"
#include "ui/Theme.h"
#include "ui/VQField.h"
#include "ui/WordProgressRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

using namespace vesk;
using namespace vesk::ui;

namespace {
// Renders `w` on the theme background and returns the colour at `at` (widget coordinates).
QColor pixelOf(QWidget *w, QPoint at)
{
    // grab() paints a hidden widget too, so callers need not show it first. Widget and image
    // coordinates agree only at a device pixel ratio of 1.
    return w->grab().toImage().pixelColor(at);
}
} // namespace

class TstControls : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The warm-up takes one font a turn, never inside the call, and stops when told or when its
    // context goes.
    void fontWarmUpTakesOneFontATurnAndStops()
    {
        int asked = 0;
        auto context = std::make_unique<QObject>();
        // The callback is asked once a step and returns true for 1 and 2 and false for 3, so the
        // third call is the last one.
        vesk::ui::warmUpFonts(context.get(), vesk::ui::commonFonts(), [&asked] { return ++asked < 3; });
        QCOMPARE(asked, 0);
        // One pass of the event loop may run one step only; if the whole list were handled in one
        // go, asked would already be 3.
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        QTRY_COMPARE(asked, 3);
        // A step still scheduled would run before a zero timer started now.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(asked, 3);

        asked = 0;
        // This callback always returns true, so within these few turns only the end of the context
        // can stop the warm-up.
        vesk::ui::warmUpFonts(context.get(), vesk::ui::commonFonts(), [&asked] { return ++asked > 0; });
        QCoreApplication::processEvents();
        QCOMPARE(asked, 1);
        // Destroyed while a further step is still due; that step must not run, and asked stays at
        // 1.
        context.reset();
        later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(asked, 1);
    }
    // With the font database read on a pool thread, the warm-up starts once the reading is done
    // (never inside the call) and still takes its fonts; the reading can be waited for.
    void fontWarmUpFollowsTheFontDatabaseReading()
    {
        vesk::ui::prepareFontDatabase();
        int asked = 0;
        auto context = std::make_unique<QObject>();
        vesk::ui::warmUpFonts(context.get(), vesk::ui::commonFonts(), [&asked] { return ++asked < 3; });
        QCOMPARE(asked, 0);
        // Waits instead of counting turns, because the moment the pool thread finishes is not
        // fixed.
        QTRY_COMPARE(asked, 3);
        vesk::ui::prepareFontDatabase();
        // Preparing is asked for again just above, so this wait has to come before the font
        // families are read on this thread.
        vesk::ui::finishFontPreparation();
        QVERIFY(!QFontDatabase::families().isEmpty());
    }
    // The theme is one shared instance, so an appearance set elsewhere would carry over into the
    // next test without this.
    void init() { Theme::instance().setAppearance(Appearance::Light); }

    void secondaryLooksTheSameWhenDisabled()
    {
        SecondaryButton button(QStringLiteral("Later"));
        button.resize(200, 50);
        const QImage enabled = button.grab().toImage();
        button.setEnabled(false);
        // Compares the whole images, so a paler title or background in the disabled state would
        // fail. The next check rules out two equally blank pictures.
        QCOMPARE(button.grab().toImage(), enabled);
        QCOMPARE(enabled.pixelColor(40, 25).name(), Theme::fill().name());
    }

    void busyPrimaryIsDisabledAndHidesItsTitle()
    {
        PrimaryButton button(QStringLiteral("Sign in"));
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        button.resize(240, 50);
        button.show();
        button.setBusy(true);
        // A click on the busy button must be swallowed. The same click counts after
        // setBusy(false), which shows that the zero comes from the busy state and not from a click
        // that missed.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!button.isEnabled());
        button.setBusy(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(button.sizeHint().height(), 50);
    }

    void glassButtons()
    {
        // Icon only: a circle of the minimum height; with a text it grows with the text.
        GlassButton listen(QStringLiteral("speaker.wave.2"), QString());
        QCOMPARE(listen.sizeHint(), QSize(40, 40));
        GlassButton ask(QStringLiteral("sparkles"), QStringLiteral("Ask"), GlassKind::Prominent);
        GlassButton longer(QStringLiteral("sparkles"), QStringLiteral("Ask about this sentence"), GlassKind::Prominent);
        QVERIFY(longer.sizeHint().width() > ask.sizeHint().width());
        // Without a name of its own the button is announced by its text, and the name follows when
        // the text changes.
        QCOMPARE(ask.accessibleName(), QStringLiteral("Ask"));
        ask.setButtonText(QStringLiteral("Ask AI"));
        QCOMPARE(ask.accessibleName(), QStringLiteral("Ask AI"));
        // Set before the text changes, so the new text has a name that it could overwrite.
        listen.setAccessibleName(QStringLiteral("Listen"));
        listen.setButtonText(QStringLiteral("Play"));
        QCOMPARE(listen.accessibleName(), QStringLiteral("Listen")); // a name of its own stays

        // Prominent is the accent; the regular glass stays light on a light page and is see-through.
        ask.resize(160, 40);
        // The point is centred across the 160 × 40 button but 10 pixels above its lower edge,
        // where the label's strokes must not reach.
        QCOMPARE(pixelOf(&ask, {80, 30}).name(), Theme::accent().name());
        QVERIFY(GlassButton::fillColor(GlassKind::Regular, false).alpha() < 255);
        QCOMPARE(GlassButton::labelColor(GlassKind::Prominent), QColor(Qt::white));

        // Busy: no clicks until it is done.
        QSignalSpy clicks(&ask, &QAbstractButton::clicked);
        ask.show();
        ask.setBusy(true);
        QTest::mouseClick(&ask, Qt::LeftButton);
        QCOMPARE(clicks.size(), 0);
        ask.setBusy(false);
        QTest::mouseClick(&ask, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    void fieldVariants()
    {
        // The third argument makes the field secure: the echo is hidden, and the input method is
        // told that the text is sensitive.
        VQField secure(QStringLiteral("Password"), QStringLiteral("secret"), true);
        QCOMPARE(secure.lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(secure.lineEdit()->inputMethodHints() & Qt::ImhSensitiveData);

        VQField email(QStringLiteral("E-mail"), QStringLiteral("you@example.com"), false, PlatformKeyboardType::EmailAddress);
        QCOMPARE(email.lineEdit()->echoMode(), QLineEdit::Normal);
        QVERIFY(email.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText);
        QCOMPARE(email.lineEdit()->placeholderText(), QStringLiteral("you@example.com"));

        VQField plain(QStringLiteral("Name"), {}, false, PlatformKeyboardType::NumberPad);
        QVERIFY(!(plain.lineEdit()->inputMethodHints() & Qt::ImhNoPredictiveText)); // only e-mail turns correction off
        QSignalSpy changed(&plain, &VQField::textChanged);
        plain.show();
        QTest::keyClicks(plain.lineEdit(), QStringLiteral("Ann"));
        QCOMPARE(plain.text(), QStringLiteral("Ann"));
        // Three typed characters give three signals, so one keystroke must not report its change
        // twice.
        QCOMPARE(changed.size(), 3);
        // The inner editor must be able to shrink to 50 pixels or less, or it would force the
        // field to be taller than its design; the field itself asks for at least 50.
        QVERIFY(plain.lineEdit()->minimumSizeHint().height() <= 50);
        QVERIFY(plain.sizeHint().height() >= 50);
    }

    void progressRing_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("postponed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<ColorToken>("color");
        QTest::addColumn<bool>("arcAtTop");
        // Progress outside 0 to 100 is clamped: -5 is shown as 0% with no arc, and 150 in a later
        // row as 100%.
        QTest::addRow("-5") << -5 << false << "0%" << ColorToken::Accent << false;
        QTest::addRow("33") << 33 << false << "33%" << ColorToken::Accent << true;
        // 33 and 34 sit on both sides of the change from accent to warning, as 66 and 67 do for
        // warning to success, so a bound moved by one fails a row.
        QTest::addRow("34") << 34 << false << "34%" << ColorToken::Warning << true;
        QTest::addRow("66") << 66 << false << "66%" << ColorToken::Warning << true;
        QTest::addRow("67") << 67 << false << "67%" << ColorToken::Success << true;
        QTest::addRow("150") << 150 << false << "100%" << ColorToken::Success << true;
        // The progress of 80 would normally give a coloured arc; being postponed takes precedence
        // over it.
        QTest::addRow("postponed") << 80 << true << QString() << ColorToken::TextSecondary << false;
    }
    void progressRing()
    {
        QFETCH(int, progress);
        QFETCH(bool, postponed);
        QFETCH(QString, label);
        QFETCH(ColorToken, color);
        QFETCH(bool, arcAtTop);
        WordProgressRing ring(progress, postponed, 40);
        const QImage image = ring.grab().toImage();
        // A postponed ring has no arc or track to look at, so the label, colour and arc checks
        // below apply to the other rows only.
        if (postponed) {
            QCOMPARE(ring.accessibleName(), QStringLiteral("postponed"));
            QCOMPARE(image.pixelColor(20, 3).name(), Theme::fill().name()); // the filled disc, no ring
            return;
        }
        QCOMPARE(ring.label(), label);
        // colorFor() gets the raw progress, so it has to cope with -5 and 150 itself.
        QCOMPARE(WordProgressRing::colorFor(progress), color);
        // The top of the ring: the arc's colour when it has started, else the track.
        const QColor top = image.pixelColor(20, 1);
        // The arc starts at the top, so any progress above zero that is tested here already
        // colours this point.
        QCOMPARE(top.name(), (arcAtTop ? Theme::color(color) : Theme::border()).name());
        // Past half the arc covers the bottom too; below it only the track shows there.
        QCOMPARE(image.pixelColor(20, 38).name(), (progress > 50 ? Theme::color(color) : Theme::border()).name());
    }

    void pillGrowsToFitItsText()
    {
        Pill shortPill(QStringLiteral("Idiom"), ColorToken::Warning);
        Pill longPill(QStringLiteral("A very long category name that never wraps"), ColorToken::Warning);
        // The factor of 3 rules out a capped or shortened width, and the equal height below rules
        // out wrapping.
        QVERIFY(longPill.sizeHint().width() > shortPill.sizeHint().width() * 3);
        QCOMPARE(longPill.sizeHint().height(), shortPill.sizeHint().height());
    }

    void filterChipLeavesSelectionToItsOwner()
    {
        FilterChip chip(QStringLiteral("Learning"));
        QSignalSpy clicks(&chip, &QAbstractButton::clicked);
        chip.show();
        // Taken before the click, so that the look afterwards can be compared with the unselected
        // one.
        const QImage before = chip.grab().toImage();
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
        // A click only emits the signal; the chip changes state when its owner calls
        // setSelected().
        QVERIFY(!chip.isSelected());
        QCOMPARE(chip.grab().toImage().pixelColor(chip.width() / 2, 2), before.pixelColor(chip.width() / 2, 2));
        chip.setSelected(true);
        QCOMPARE(pixelOf(&chip, QPoint(chip.width() / 2, chip.height() - 3)).name(), Theme::accent().name());
    }

    void copyButtonCopiesAndRevertsAfterTheLastClick()
    {
        // The clock must outlive the scope that installs it, and the button is made after both so
        // that its timing runs on the virtual clock. Destruction goes in the reverse order.
        VirtualClock clock;
        ScopedClock scoped(clock);
        CopyButton button(QStringLiteral("serendipity"));
        button.show();
        // Puts known other text on the clipboard, so that finding the button's text there proves
        // the copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("old"));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("serendipity"));
        QVERIFY(button.isCopied());
        QCOMPARE(button.accessibleName(), QStringLiteral("Copied"));
        // The second click restarts the 1.5 s. It comes at 1000 ms, so the mark holds at 1500 and
        // 2499 ms and goes at 2500 ms.
        clock.advance(1000ms);
        QTest::mouseClick(&button, Qt::LeftButton);
        clock.advance(500ms); // 1.5 s after the first click: the second click's check mark stays
        QVERIFY(button.isCopied());
        clock.advance(999ms);
        QVERIFY(button.isCopied());
        clock.advance(1ms);
        QVERIFY(!button.isCopied());
        QCOMPARE(button.accessibleName(), QStringLiteral("Copy"));

        // The braces matter: with QString() in their place the line would declare a function
        // instead of a button. Copying an empty text still replaces the clipboard and shows the
        // check mark.
        CopyButton empty(QString{});
        empty.show();
        QTest::mouseClick(&empty, Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QVERIFY(empty.isCopied());
        // Lets the check mark of the second button run out before the button and the clock go.
        clock.advance(1500ms);
    }

    // A card paints its outline inside its bounds: the corner stays clear, a border keeps its
    // whole width, and the card widget's padding goes around its layout.
    void cardPaintsInsideItsBounds_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("bordered");
        QTest::addRow("filled") << true << false;
        QTest::addRow("filled and bordered") << true << true;
        QTest::addRow("outline only") << false << true;
    }
    void cardPaintsInsideItsBounds()
    {
        QFETCH(bool, filled);
        QFETCH(bool, bordered);
        CardStyle style{.radius = 12, .padding = QMargins(16, 12, 16, 12)};
        // An empty fill means that nothing is painted inside the outline, which the alpha check in
        // the middle relies on.
        if (!filled)
            style.fill.reset();
        if (bordered) {
            style.border = ColorToken::Accent;
            style.borderWidth = 2;
        }
        QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
        // Starts fully clear, so an alpha of 0 later means that the card did not paint there.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter p(&image);
            paintCard(p, QRectF(image.rect()), style);
            QCOMPARE(p.pen().style(), Qt::SolidLine); // the painter's state comes back as it was
        }
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // Without a border the fill itself runs to the edge, so the outermost rows show the
        // surface colour.
        const QColor edge = bordered ? Theme::accent() : Theme::surface();
        QCOMPARE(image.pixelColor(60, 0), edge);
        // Both rows of the 2-pixel border must be there. A stroke centred on the card's edge would
        // put half its width outside and leave the border colour on row 0 only.
        QCOMPARE(image.pixelColor(60, 1), edge);
        if (filled)
            QCOMPARE(image.pixelColor(60, 40), Theme::surface());
        else
            QCOMPARE(image.pixelColor(60, 40).alpha(), 0);

        Card card(style);
        auto *layout = new QVBoxLayout(&card);
        // The layout's own margins are cleared so that the offset measured below comes from the
        // card's padding alone.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *content = new QWidget(&card);
        layout->addWidget(content);
        card.resize(120, 80);
        card.show();
        // The padding leaves 120 - 16 - 16 = 88 by 80 - 12 - 12 = 56 for the content, starting at
        // (16, 12). The check waits because the layout may settle after show().
        QTRY_COMPARE(content->geometry(), QRect(16, 12, 88, 56));
        QCOMPARE(card.outline().boundingRect(), QRectF(image.rect()).adjusted(style.shapeInset(), style.shapeInset(),
                                                                              -style.shapeInset(), -style.shapeInset()));
    }

    // A dashed border leaves gaps along the straight edge; a solid one runs unbroken.
    void cardBorderDashes()
    {
        // Paints a card with a border but no fill and counts the clear pixels in row 1. With a
        // fill the gaps would not be clear.
        const auto gapsAlongTop = [](const QList<qreal> &dashes) {
            QImage image(120, 80, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            paintCard(p, QRectF(image.rect()),
                      {.radius = 12, .fill = std::nullopt, .border = ColorToken::Accent, .borderWidth = 2, .borderDashes = dashes});
            p.end();
            int gaps = 0;
            // Runs over the 80 columns from 20 to 99, which keeps clear of the corners with their
            // radius of 12.
            for (int x = 20; x < 100; ++x)
                gaps += image.pixelColor(x, 1).alpha() == 0 ? 1 : 0;
            return gaps;
        };
        QCOMPARE(gapsAlongTop({}), 0);
        // Dashes and gaps of equal length leave at most about half of the 80 columns clear. Partly
        // covered pixels do not count as gaps, so the bound is set well below that.
        QVERIFY(gapsAlongTop({3, 3}) > 10);
    }

    void cardSectionHeader_data()
    {
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<bool>("hasActionTitle");
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("button");
        QTest::addRow("neither") << false << false << false << false << false;
        // An action title alone is not enough for a button: with no function to call, only the
        // header's title is shown.
        QTest::addRow("action title without action") << true << true << false << true << false;
        QTest::addRow("title only") << true << false << false << true << false;
        QTest::addRow("everything") << true << true << true << true << true;
    }
    void cardSectionHeader()
    {
        QFETCH(bool, hasTitle);
        QFETCH(bool, hasActionTitle);
        QFETCH(bool, hasAction);
        QFETCH(bool, header);
        QFETCH(bool, button);
        int calls = 0;
        // Absent parts are passed as nullopt or as an empty std::function, and the section decides
        // from these what its header shows.
        CardSection section(hasTitle ? std::optional<QString>(QStringLiteral("Recent")) : std::nullopt,
                               hasActionTitle ? std::optional<QString>(QStringLiteral("Clear")) : std::nullopt,
                               hasAction ? std::function<void()>([&calls] { ++calls; }) : std::function<void()>());
        section.addRow(Row::withText(QStringLiteral("break down")));
        section.resize(400, 200);
        section.show();
        // isVisible() is true only when the parents are shown too, so the section has to be shown
        // before these checks.
        QCOMPARE(section.header()->isVisible(), header);
        QCOMPARE(section.actionButton()->isVisible(), button);
        if (!header)
            QCOMPARE(section.card()->y(), 0); // no header and no gap above the card
        if (button) {
            QTest::mouseClick(section.actionButton(), Qt::LeftButton);
            QCOMPARE(calls, 1);
        }
    }

    void rowHighlights_data()
    {
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QString>("expected"); // a token name or "surface" for no highlight
        QTest::addRow("rest") << false << false << "surface";
        QTest::addRow("hover") << true << false << "fill";
        QTest::addRow("pressed") << false << true << "border";
        // With both states set, the pressed look wins over the hover look.
        QTest::addRow("hovered and pressed") << true << true << "border";
    }
    void rowHighlights()
    {
        QFETCH(bool, hover);
        QFETCH(bool, pressed);
        QFETCH(QString, expected);
        CardSection section;
        auto *row = Row::withText(QStringLiteral("serendipity"));
        section.addRow(row);
        section.resize(400, 60);
        section.show();
        // Mouse moves are simulated on a window, so it has to be on screen before hovering is
        // tested.
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        if (hover) {
            QTest::mouseMove(row, QPoint(300, 10)); // the empty space after the label still counts
        } else {
            // The pointer may still lie over the row from an earlier data row, so the row is told
            // directly that it has left.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(row, &leave);
        }
        QTRY_COMPARE(row->isHovering(), hover);
        // Sets the pressed look without a mouse press, so no click is begun and the hover state
        // stays as arranged above.
        row->setDown(pressed);
        const QColor want = expected == QLatin1String("fill") ? Theme::fill()
            : expected == QLatin1String("border")             ? Theme::border()
                                                              : Theme::surface();
        // Grabs the whole section, not just the row, because a row without a highlight lets the
        // card's surface show through.
        QCOMPARE(pixelOf(&section, row->geometry().topLeft() + QPoint(200, 20)).name(), want.name());
        QSignalSpy clicks(row, &QAbstractButton::clicked);
        // setDown(false) emits no clicked signal, so the one click counted comes from the mouse
        // click. That click lands at x = 350, in the empty space beside the label.
        row->setDown(false);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(350, 10));
        QCOMPARE(clicks.size(), 1);
    }

    void barButton()
    {
        BarButton button(QStringLiteral("plus"), QStringLiteral("Add word"));
        QCOMPARE(button.toolTip(), QStringLiteral("Add word"));
        QCOMPARE(button.accessibleName(), QStringLiteral("Add word"));
        QCOMPARE(button.size(), QSize(40, 40));
        // Works out to (33, 6), inside the small dot near the top right corner of the 40 × 40
        // button.
        const QPoint dot(40 - 2 - 5, 2 + 4);
        // Must be checked while the button is inactive, since the same pixel turns to the accent
        // colour after setActive(true).
        QCOMPARE(pixelOf(&button, dot).name(), Theme::surface().name()); // no dot when inactive
        button.setActive(true);
        QCOMPARE(pixelOf(&button, dot).name(), Theme::accent().name());
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    // Text from outside reaches tool tips and the position label literally, never as markup.
    void outsideTextStaysLiteral_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("bold") << QStringLiteral("<b>x</b>");
        QTest::newRow("image") << QStringLiteral("<img src=\"/etc/hostname\"> & more");
        // Read as markup this would turn into a bare ampersand, so a text that already looks
        // escaped must be escaped once more.
        QTest::newRow("entity") << QStringLiteral("&amp; stays as typed");
        QTest::newRow("plain") << QStringLiteral("plain words");
    }

    void outsideTextStaysLiteral()
    {
        QFETCH(QString, text);
        QWidget widget;
        setPlainToolTip(&widget, text);
        // Reads the tool tip as rich text, as Qt would for markup, and expects the original
        // characters back.
        QCOMPARE(QTextDocumentFragment::fromHtml(widget.toolTip()).toPlainText(), text);
        // An empty text has to clear the tool tip and not leave empty markup behind, which would
        // still count as a tool tip.
        setPlainToolTip(&widget, QString());
        QVERIFY(widget.toolTip().isEmpty());

        QLabel *position = positionLabel(&widget, 14, text + QLatin1Char(' '));
        // The prefix brings its own trailing space, so "plain words " with 3 and 10 reads "plain
        // words 3 / 10".
        setPosition(position, 3, 10, text + QLatin1Char(' '));
        QCOMPARE(QTextDocumentFragment::fromHtml(position->text()).toPlainText(), text + QStringLiteral(" 3 / 10"));
        // Compared directly, without going through HTML: assistive tools get the name as plain
        // text, so it must not hold escapes.
        QCOMPARE(position->accessibleName(), text + QStringLiteral(" 3 / 10"));
    }

    // A label shapes only the start of a long text that its lines could show, cut between two
    // characters and marked with an ellipsis; a text that fits stays whole.
    void longTextsAreCutBeforeTheyAreShaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::addRow("short") << QStringLiteral("Short Stories for Rainy Days") << false;
        QTest::addRow("a megabyte of one word") << QString(1 << 20, QLatin1Char('W')) << true;
        // This emoji takes two UTF-16 code units, so a cut at a fixed number of units could leave
        // half a character.
        QTest::addRow("emoji across the cut") << QStringLiteral("😀").repeated(400'000) << true;
        // Here a cut between the e and its combining accent would be valid UTF-16 but would drop
        // the accent from the last letter.
        QTest::addRow("accents across the cut") << QStringLiteral("e\u0301").repeated(400'000) << true;
    }
    void longTextsAreCutBeforeTheyAreShaped()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const QString shown = textForLines(text, 300, 2);
        if (!cut) {
            QCOMPARE(shown, text);
            return;
        }
        // The limit is one code unit for each pixel of width on both lines, 2 × 300 = 600, and two
        // more for the ellipsis and the move to a character boundary.
        QVERIFY(shown.size() <= 2 * 300 + 2);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        const QString kept = shown.chopped(1);
        QVERIFY(text.startsWith(kept));
        // The finder gets only 8 code units past the cut: enough to see whether a character
        // continues there, without scanning the whole long text.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(kept.size() + 8));
        finder.setPosition(kept.size());
        QVERIFY(finder.isAtBoundary());

        // Over its two lines, the last one ending with the ellipsis.
        ClampedLabel label(systemFont(15), ColorToken::TextPrimary, 2);
        label.setText(text);
        const QStringList lines = label.lines(300);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        // The height is that of two lines rounded up once at the end; rounding each line first
        // could come out a pixel taller.
        QCOMPARE(label.heightForWidth(300), int(std::ceil(2 * QFontMetricsF(systemFont(15)).height())));
        // The accessible name is bounded as well, so a text of a megabyte is not handed on whole
        // to assistive tools.
        QVERIFY(label.accessibleName().size() < 2000);
    }

    // Every icon of the set fills its box the same way: the drawing's longer side spans about
    // four fifths of the box and sits in its middle (a question mark once drew at a third).
    void iconsFillTheirBox()
    {
        const QStringList files = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        // A missing resource folder gives an empty list, and the loop below would then pass
        // without checking a single icon.
        QVERIFY(files.size() > 30);
        for (const QString &file : files) {
            if (file == QLatin1String("app.svg"))
                continue;
            // Dropping the last 4 characters removes ".svg" and leaves the name that the icon
            // lookup takes.
            const QImage image = icons::pixmap(file.chopped(4), Qt::black, 48).toImage();
            // Starts as a null rectangle; uniting it with the first drawn pixel gives that pixel's
            // rectangle, and later ones widen it. Pixels with an alpha of 60 or less are ignored,
            // so faint smoothed edges do not enlarge the box.
            QRect drawn;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 60)
                        drawn |= QRect(x, y, 1, 1);
            const int longer = std::max(drawn.width(), drawn.height());
            // Four fifths of 48 is 38.4, and the range of 36 to 40 leaves room for rounding and
            // soft edges. The message names the icon, since one loop checks the whole set.
            QVERIFY2(longer >= 36 && longer <= 40, qPrintable(file + QStringLiteral(": ") + QString::number(longer)));
            // QRect::center() rounds down to whole pixels, so a drawing over columns 4 to 43 has
            // its centre at 23; the tolerance of 2 takes this in.
            QVERIFY2(qAbs(drawn.center().x() - 24) <= 2 && qAbs(drawn.center().y() - 24) <= 2, qPrintable(file));
        }
    }

    void placeholderCloses_data()
    {
        QTest::addColumn<bool>("ownDismiss");
        QTest::addRow("its own dismiss, with a Close button") << true;
        QTest::addRow("in a sheet, through the sheet") << false;
    }
    void placeholderCloses()
    {
        QFETCH(bool, ownDismiss);
        QWidget window;
        window.resize(800, 600);
        window.show();
        int dismissed = 0;
        // Whether a callback is passed decides the screen's behaviour: with one it has a Close
        // button and calls the callback, without one it has no button and leaves closing to the
        // sheet.
        auto *screen = new test::PlaceholderScreen(QStringLiteral("Train"),
                                                   ownDismiss ? std::function<void()>([&] { ++dismissed; }) : nullptr);
        // The guarded pointer becomes null when the sheet is deleted, which is how the second row
        // notices that it has closed.
        QPointer<Sheet> sheet = Sheet::present(&window, screen);
        QCOMPARE(screen->closeButton() != nullptr, ownDismiss);
        QTest::keyClick(screen, Qt::Key_Escape);
        if (ownDismiss) {
            QCOMPARE(dismissed, 1);
            QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
            // Escape and the Close button must both reach the same callback, once each.
            QCOMPARE(dismissed, 2);
        } else {
            // Waits, because the sheet may be deleted some time after the key press.
            QTRY_VERIFY(!sheet);
        }
    }

    void screenBarKeepsTheTitleCentred()
    {
        auto *trailing = new QWidget();
        // Wide enough to show the difference: a title centred in the space left beside it would
        // sit far to the left of the middle.
        trailing->setFixedSize(300, 40);
        ScreenBar bar(QStringLiteral("Words"), std::nullopt, trailing);
        bar.resize(800, 56);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // With no subtitle given, no label is made and the accessor returns null, so callers must
        // check it.
        QCOMPARE(bar.subtitleLabel(), nullptr);
        const QRect title = bar.titleLabel()->geometry();
        // The middle of the 800-pixel bar is 400; the tolerance of 2 covers rounding in the
        // layout.
        QVERIFY2(qAbs(title.center().x() - 400) <= 2, qPrintable(QString::number(title.center().x())));
        // QRect::right() is the last column inside the rectangle, so a margin of 24 gives 800 - 24
        // - 1 = 775.
        QCOMPARE(trailing->geometry().right(), 800 - 24 - 1);
        QVERIFY(bar.height() >= 56);
    }

    // A held window paints again once every hold on it has ended, by its call or its bound; a
    // call made twice ends one hold only once.
    void paintHoldsAddUp()
    {
        QWidget window;
        // The hour is far longer than the test, so this hold can end only by its call, while the
        // second one is left to end by its 20 ms bound.
        const std::function<void()> first = vesk::ui::holdPaint(&window, std::chrono::hours(1));
        const std::function<void()> second = vesk::ui::holdPaint(&window, std::chrono::milliseconds(20));
        QVERIFY(!window.updatesEnabled());
        first();
        // If the repeated call were counted again, it would use up the second hold and the window
        // would paint too early.
        first();
        // Nothing since the holds were taken has run the event loop, so a 20 ms timer cannot have
        // fired before these checks.
        QVERIFY(vesk::ui::isPaintHeld(&window));
        QVERIFY(!window.updatesEnabled());
        QTRY_VERIFY(window.updatesEnabled());
        QVERIFY(!vesk::ui::isPaintHeld(&window));
        // The hold has already ended by its bound, so this late call must change nothing.
        second();
        QVERIFY(window.updatesEnabled());
        // Painting turned off by someone else stays off.
        window.setUpdatesEnabled(false);
        // Takes a hold and ends it at once by calling the returned function. Ending it must
        // restore the state found before, not simply turn updates on.
        vesk::ui::holdPaint(&window, std::chrono::milliseconds(1))();
        QVERIFY(!window.updatesEnabled());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots. The moc include
// below is needed because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TstControls)
#include "tst_controls.moc"
