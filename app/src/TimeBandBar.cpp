/*
 * Draws the time bar into an off-screen image, 20 pixels per hour, split into coloured bands at
 * the hour boundaries held in the WallpaperSettings shared with the window, with hour ticks on
 * top; paintEvent only copies the image. Each mouse move redraws the bands, then either marks a
 * boundary under the pointer in red and remembers its index, or, while the button is held, writes
 * the pointer's hour into the remembered boundary. RedrawBandState normalises that value at the
 * start of the next move. ToQColor and FromQColor convert between ColorValue, with red in the low
 * byte, and QColor.
 */
#include "TimeBandBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>

#include "lumivane/BandLogic.h"

namespace lumivane {

namespace {

// Values use ToQColor's layout with red in the low byte: 255 is (255,0,0) and 16711680 is
// (0,0,255).
constexpr ColorValue kBlack = 0;
constexpr ColorValue kWhite = 16777215;
constexpr ColorValue kBlue = 16711680;
constexpr ColorValue kRed = 255;

// Draws as the Windows Rectangle call does: a one-pixel outline in the pen colour and the inside in
// the brush colour, covering x1 <= x < x2 and y1 <= y < y2 (reversed corners are swapped).
void DrawRectangle(QImage& image, int x1, int y1, int x2, int y2, ColorValue pen, ColorValue brush) {
    // The corners become an inclusive QRect one pixel smaller: (0,0,10,5) covers x 0 to 9 and y 0
    // to 4, and equal x values give an empty area that draws nothing.
    const QRect area = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)))
                           .adjusted(0, 0, -1, -1);
    if (area.isEmpty()) {
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, ToQColor(pen));
    // The outline comes from filling the whole area with the pen colour and then the area inset by
    // one pixel with the brush; at two pixels wide or less the inset is empty, so only the pen
    // shows.
    painter.fillRect(area.adjusted(1, 1, -1, -1), ToQColor(brush));
}

// A line from (x, y1) to (x, y2) in the pen colour, covering y1 <= y < y2.
void DrawVerticalLine(QImage& image, int x, int y1, int y2, ColorValue pen) {
    QPainter painter(&image);
    painter.fillRect(QRect(x, y1, 1, y2 - y1), ToQColor(pen));
}

} // namespace

QColor ToQColor(ColorValue value) {
    const auto v = static_cast<uint32_t>(value);
    // E.g. 0x0080FF gives red 255, green 128 and blue 0; FromQColor packs the same way back.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

ColorValue FromQColor(const QColor& color) {
    return static_cast<ColorValue>(static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
                                   (static_cast<uint32_t>(color.blue()) << 16));
}

TimeBandBar::TimeBandBar(WallpaperSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_image(kWidth, kHeight, QImage::Format_RGB32) {
    m_image.fill(Qt::white);
    setFixedSize(kWidth, kHeight);
    // Mouse tracking delivers moves without a button held, which the boundary highlight needs.
    setMouseTracking(true);
    setCursor(Qt::SplitHCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TimeBandBar::drawStartRectangle() {
    DrawRectangle(m_image, 0, 0, kWidth, kHeight, kBlack, kWhite);
    update();
}

void TimeBandBar::redrawTime() {
    // Normalises the shared band state before drawing it.
    RedrawBandState(m_settings);
    paintBands();
}

void TimeBandBar::paintBands() {
    const int n = m_settings.enabledCount;
    const auto& s = m_settings.splitters;
    if (n <= 0) {
        DrawRectangle(m_image, 0, 0, kWidth, kHeight, kBlack, kWhite);
        QPainter painter(&m_image);
        QFont textFont = font();
        textFont.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(textFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setBackground(Qt::white);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.drawText(QRect(170, 15, kWidth - 170, kHeight - 15), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         QStringLiteral("画像が設定されていません"));
    } else {
        for (int k = 0; k < n && k < kSlotCount; ++k) {
            // Band k runs from boundary k-1 to boundary k, the first from 0 and the last to
            // kWidth: with two bands and boundary 12, band 0 covers 0 to 240 and band 1 covers 240
            // to kWidth.
            const int x1 = k == 0 ? 0 : 20 * s[k - 1];
            const int x2 = k < n - 1 ? 20 * s[k] : kWidth;
            DrawRectangle(m_image, x1, 0, x2, kHeight, kBlack, m_settings.bands[k].color);
        }
        // A two-pixel blue strip at x 477 to 478, y 1 to 38.
        DrawRectangle(m_image, 477, 1, 479, 39, kBlue, kBlue);
    }
    for (int i = 0; i <= 24; ++i) {
        // Tick marks 8 pixels high at x 20, 40 and so on up to 500, drawn over whatever is
        // beneath.
        DrawVerticalLine(m_image, 20 * i + 20, 0, 8, kBlack);
    }
    update();
}

void TimeBandBar::imgTimeMouseDown() {
    m_dragging = true;
}

void TimeBandBar::imgTimeMouseUp() {
    m_dragging = false;
}

void TimeBandBar::imgTimeMouseMove(int x) {
    redrawTime();
    // E.g. x 245 gives hour 12 and x 229 gives hour 11.
    const int h = (x + 10) / 20; // truncates towards zero, as the hour nearest the pointer
    const int n = m_settings.enabledCount;
    // These moves stop after the redraw, so they neither highlight nor change the remembered
    // boundary.
    if (x <= 10 || x >= 470 || n < 2) {
        return;
    }
    auto& s = m_settings.splitters;
    if (m_dragging) {
        // The value is normalised and shown by the redraw at the start of the next move.
        if (m_grabbedSplitter >= 0 && m_grabbedSplitter < kSplitterCount) {
            // The index comes from the last move made without the button held.
            s[m_grabbedSplitter] = h;
        }
        return;
    }
    bool overBoundary = false;
    for (int j = 0; j <= n - 2 && j < kSplitterCount; ++j) {
        overBoundary = overBoundary || s[j] == h;
    }
    if (overBoundary) {
        // Marks the boundary at x 20h-1 to 20h in red on top of the freshly redrawn bands.
        DrawRectangle(m_image, 20 * h - 1, 1, 20 * h + 1, 39, kRed, kRed);
        update();
        setCursor(Qt::SplitHCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    // All four boundaries are compared, in use or not.
    m_grabbedSplitter = -1;
    for (int j = 0; j < kSplitterCount; ++j) {
        // The first matching boundary wins when several hold the same hour.
        if (s[j] == h) {
            m_grabbedSplitter = j;
            break;
        }
    }
}

void TimeBandBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

void TimeBandBar::mousePressEvent(QMouseEvent*) {
    imgTimeMouseDown();
}

void TimeBandBar::mouseMoveEvent(QMouseEvent* event) {
    // Fractional positions are floored so that the hour arithmetic gets whole pixels.
    imgTimeMouseMove(qFloor(event->position().x()));
}

void TimeBandBar::mouseReleaseEvent(QMouseEvent*) {
    imgTimeMouseUp();
}

} // namespace lumivane
