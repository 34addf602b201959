/*
 * Checks the time bar's drawing and mouse handling through the pixels of its image and its grab
 * and drag state. The bar is 480 by 40 pixels and 20 pixels stand for one hour, so splitters {6,
 * 18, ...} put boundary lines at x 119-120 and 359-360. OpenWith sets the splitters and switches
 * slots on through the window, and the mouse helpers send synthetic events at the bar's middle
 * row, so hover, press, drag and release all run through the bar's own event handlers.
 */
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>

#include "TimeBandBar.h"
#include "WindowHarness.h"

namespace lumivane::test {
namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
// Band colours of slots 1, 3, 4 and 5, compared against the image pixel by pixel.
const QRgb kSlot1 = qRgb(176, 241, 171);
const QRgb kSlot3 = qRgb(255, 119, 119);
const QRgb kSlot4 = qRgb(255, 164, 119);
const QRgb kSlot5 = qRgb(111, 183, 255);

// Sends a mouse event straight to the target at height 20, the bar's middle row, with the global
// position mapped from the local one; held gives the buttons down during the event, button the one
// that changed.
void SendMouse(QWidget* target, QEvent::Type type, int x, Qt::MouseButtons held,
               Qt::MouseButton button = Qt::NoButton) {
    const QPointF local(x, 20);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Hover(TimeBandBar* bar, int x) {
    SendMouse(bar, QEvent::MouseMove, x, Qt::NoButton);
}

void Press(TimeBandBar* bar, int x) {
    SendMouse(bar, QEvent::MouseButtonPress, x, Qt::LeftButton, Qt::LeftButton);
}

void DragTo(TimeBandBar* bar, int x) {
    SendMouse(bar, QEvent::MouseMove, x, Qt::LeftButton);
}

void Release(TimeBandBar* bar, int x) {
    // On release the left button is the one that changed and none is held any more.
    SendMouse(bar, QEvent::MouseButtonRelease, x, Qt::NoButton, Qt::LeftButton);
}

// Forces the alpha byte to 255 so image pixels compare equal to the opaque qRgb constants whatever
// alpha the image stores.
QRgb Pixel(const TimeBandBar* bar, int x, int y) {
    return bar->image().pixel(x, y) | 0xFF000000u;
}

// A window with the given slots switched on by their check boxes and the boundaries set before.
TimeBandBar* OpenWith(WindowHarness& h, std::initializer_list<int> slots, std::array<int32_t, 4> splitters) {
    // Splitters are written straight into the form's settings before any slot is switched on.
    TForm1& form = h.open();
    form.bandState().splitters = splitters;
    for (int n : slots) {
        h.get<QCheckBox>("chkPict" + QString::number(n))->setChecked(true);
    }
    return form.timeBar();
}

TEST(TimeBandBar, EmptyBarShowsFrameTicksAndMessage) {
    WindowHarness h;
    TForm1& form = h.open();
    const TimeBandBar* bar = form.timeBar();
    EXPECT_EQ(bar->image().size(), QSize(480, 40));
    // Loaded from no file: the defaults 0 .. 3 stand until the next normalisation.
    EXPECT_EQ(form.bandState().splitters, (std::array<int32_t, 4>{0, 1, 2, 3}));
    form.redrawTime();
    // Normalisation lifts each splitter above the one before and the first to at least 1: 0, 1, 2,
    // 3 become 1, 2, 3, 4.
    EXPECT_EQ(form.bandState().splitters, (std::array<int32_t, 4>{1, 2, 3, 4}));
    // Frame: the outer columns 0 and 479 and the rows 0 and 39 are black.
    for (const QPoint& p : {QPoint(0, 20), QPoint(479, 20), QPoint(240, 0), QPoint(240, 39)}) {
        EXPECT_EQ(Pixel(bar, p.x(), p.y()), kBlack) << p.x() << "," << p.y();
    }
    EXPECT_EQ(Pixel(bar, 477, 20), kWhite) << "no blue mark on an empty bar";
    // Hour ticks at multiples of 20 run from row 0 to row 7: black at (20, 7), white at (20, 8),
    // and column 21 between ticks stays white.
    EXPECT_EQ(Pixel(bar, 20, 7), kBlack);
    EXPECT_EQ(Pixel(bar, 20, 8), kWhite);
    EXPECT_EQ(Pixel(bar, 460, 3), kBlack);
    EXPECT_EQ(Pixel(bar, 21, 3), kWhite);

    int textPixels = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 1; x < 479; ++x) {
            // The message may darken only the region from x 170 and y 15; any other dark pixel
            // that is neither frame nor tick fails the test.
            const bool inText = x >= 170 && y >= 15;
            const bool dark = qGray(Pixel(bar, x, y)) < 128;
            const bool tick = x % 20 == 0 && y < 8;
            if (dark && !tick && y > 0 && y < 39) {
                EXPECT_TRUE(inText) << "stray pixel at " << x << "," << y;
                ++textPixels;
            }
        }
    }
    EXPECT_GT(textPixels, 50) << "the message is drawn";
}

TEST(TimeBandBar, BandsInSlotColoursWithFramesAndTheBlueEndMark) {
    WindowHarness h;
    // Slots 1, 3 and 5 make three bands, so only splitters 0 and 1, hours 6 and 18, draw
    // boundaries.
    TimeBandBar* bar = OpenWith(h, {1, 3, 5}, {6, 18, 19, 20});
    const WallpaperSettings& state = h.form->bandState();
    ASSERT_EQ(state.enabledCount, 3);
    EXPECT_EQ(state.bands[0].caption, "画像１");
    EXPECT_EQ(state.bands[1].caption, "画像３");
    EXPECT_EQ(state.bands[2].slotNumber, "5");

    struct Probe {
        int x, y;
        QRgb colour;
    };
    // Slot 1 fills x 1-118, hour 6 is the black pair 119-120, slot 3 runs 121-358, hour 18 gives
    // 359-360 and slot 5 runs to 476; the blue end mark fills columns 477-478 between the frame
    // rows, and the tick at x 140 stops at row 7.
    const Probe probes[] = {
        {0, 20, kBlack},   {1, 20, kSlot1},   {118, 20, kSlot1}, {119, 20, kBlack}, {120, 20, kBlack},
        {121, 20, kSlot3}, {358, 20, kSlot3}, {359, 20, kBlack}, {360, 20, kBlack}, {361, 20, kSlot5},
        {476, 20, kSlot5}, {477, 20, kBlue},  {478, 20, kBlue},  {479, 20, kBlack}, {477, 1, kBlue},
        {477, 0, kBlack},  {477, 38, kBlue},  {477, 39, kBlack}, {140, 7, kBlack},  {140, 8, kSlot3},
        {141, 3, kSlot3},  {200, 39, kBlack},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(Pixel(bar, p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(TimeBandBar, HoverOverABoundaryMarksItInRed) {
    WindowHarness h;
    TimeBandBar* bar = OpenWith(h, {1, 3, 5}, {6, 18, 19, 20});

    // At 20 pixels an hour, x 115 lies nearest hour 6, splitter 0, which is grabbed and marked.
    Hover(bar, 115);
    EXPECT_EQ(bar->grabbedSplitter(), 0);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    // The mark paints both boundary columns red from row 1 to 38, leaving the bands and the frame
    // row alone.
    for (const QPoint& p : {QPoint(119, 1), QPoint(120, 1), QPoint(119, 38), QPoint(120, 20)}) {
        EXPECT_EQ(Pixel(bar, p.x(), p.y()), kRed) << p.x() << "," << p.y();
    }
    EXPECT_EQ(Pixel(bar, 118, 20), kSlot1);
    EXPECT_EQ(Pixel(bar, 121, 20), kSlot3);
    EXPECT_EQ(Pixel(bar, 119, 39), kBlack);

    // x 100 is hour 5, where no splitter sits, so the grab is dropped and the cursor reset.
    Hover(bar, 100);
    EXPECT_EQ(bar->grabbedSplitter(), -1);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Pixel(bar, 120, 20), kBlack) << "the mark goes with the next redraw";
}

TEST(TimeBandBar, PointerNearTheEndsIsIgnored) {
    struct Case {
        int x;
        int grabbed; // after hovering there, having first hovered at x = 100 (nothing)
        bool marked;
    };
    // x 11 lies nearest hour 1, splitter 0, and x 469 nearest hour 23, splitter 3, which is
    // grabbed but unused with two slots and so unmarked; x 10 and 470 grab nothing.
    const Case cases[] = {{10, -1, false}, {11, 0, true}, {469, 3, false}, {470, -1, false}};
    for (const Case& c : cases) {
        WindowHarness h;
        TimeBandBar* bar = OpenWith(h, {1, 2}, {1, 20, 21, 23});
        // Hovering at 100 first clears any earlier grab, so each case starts from none.
        Hover(bar, 100);
        Hover(bar, c.x);
        EXPECT_EQ(bar->grabbedSplitter(), c.grabbed) << c.x;
        EXPECT_EQ(Pixel(bar, 19, 20) == kRed, c.marked) << c.x;
    }
}

TEST(TimeBandBar, DraggingABoundaryMovesItAndTheNextRedrawNormalises) {
    WindowHarness h;
    TimeBandBar* bar = OpenWith(h, {1, 3, 5}, {6, 18, 19, 20});
    auto& s = h.form->bandState().splitters;

    Hover(bar, 355); // h = 18: boundary 1
    ASSERT_EQ(bar->grabbedSplitter(), 1);
    Press(bar, 355);
    EXPECT_TRUE(bar->dragging());
    // 75 lies nearest hour 4; the splitter is set to 4 though it now sits below splitter 0 at 6.
    DragTo(bar, 75); // h = 4
    EXPECT_EQ(s[1], 4) << "set as dragged, not yet normalised";
    DragTo(bar, -200); // outside the bar: redraw, nothing else
    // The redraw lifts splitter 1 to 7, one above splitter 0, so slot 3 covers hours 6 to 7 and
    // slot 5 begins right after x 140.
    EXPECT_EQ(s[1], 7);
    EXPECT_EQ(Pixel(bar, 130, 20), kSlot3);
    EXPECT_EQ(Pixel(bar, 141, 20), kSlot5);
    Release(bar, -200);
    EXPECT_FALSE(bar->dragging());

    // Past the next boundaries: each is pushed along and held at its limit (22 and 23 for three).
    Hover(bar, 115);
    ASSERT_EQ(bar->grabbedSplitter(), 0);
    Press(bar, 115);
    // Splitter 0 goes from 6 to 20, and splitter 1 is pushed to 21 to stay above it.
    DragTo(bar, 400); // h = 20
    DragTo(bar, 400);
    Release(bar, 400);
    EXPECT_EQ(s[0], 20);
    EXPECT_EQ(s[1], 21);
}

TEST(TimeBandBar, UnusedBoundaryIsGrabbedWithoutAMark) {
    WindowHarness h;
    // Two slots use only splitter 0 at hour 5; splitter 1 at hour 10 (x 200) can still be grabbed
    // and dragged to hour 15 (x 300), but shows no mark and keeps the arrow cursor.
    TimeBandBar* bar = OpenWith(h, {1, 2}, {5, 10, 11, 12});
    Hover(bar, 200); // h = 10, boundary 1 is not in use with two slots
    EXPECT_EQ(bar->grabbedSplitter(), 1);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
    EXPECT_NE(Pixel(bar, 200, 20), kRed);
    Press(bar, 200);
    DragTo(bar, 300);
    Release(bar, 300);
    EXPECT_EQ(h.form->bandState().splitters[1], 15);
    EXPECT_EQ(h.form->bandState().splitters[0], 5);
}

TEST(TimeBandBar, DragStartedAwayFromABoundaryMovesNothing) {
    WindowHarness h;
    TimeBandBar* bar = OpenWith(h, {1, 3, 5}, {6, 18, 19, 20});
    // The press at hour 10 has no splitter under it, so the later moves over hour 6 (x 115) grab
    // nothing and every splitter keeps its value.
    Hover(bar, 200);
    Press(bar, 200);
    DragTo(bar, 115);
    DragTo(bar, 30);
    Release(bar, 30);
    EXPECT_EQ(h.form->bandState().splitters, (std::array<int32_t, 4>{6, 18, 19, 20}));
}

TEST(TimeBandBar, OneSlotFillsTheBarAndIsNeverGrabbed) {
    WindowHarness h;
    // With one slot its colour fills x 1 to 476; hovering over hour 6 leaves the grab as it was
    // and draws no mark, though the cursor still takes the split shape.
    TimeBandBar* bar = OpenWith(h, {4}, {6, 18, 19, 20});
    EXPECT_EQ(Pixel(bar, 1, 20), kSlot4);
    EXPECT_EQ(Pixel(bar, 476, 20), kSlot4);
    EXPECT_EQ(Pixel(bar, 477, 20), kBlue);
    const int grabbedBefore = bar->grabbedSplitter();
    Hover(bar, 115);
    EXPECT_EQ(bar->grabbedSplitter(), grabbedBefore);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(Pixel(bar, 120, 20), kSlot4);
}

} // namespace
} // namespace lumivane::test
