#pragma once

#include <QImage>
#include <QWidget>

#include "lumivane/WallpaperSettings.h"

namespace lumivane {

// Pixel colour of a colour value (red in bits 0-7, green in 8-15, blue in 16-23).
QColor ToQColor(ColorValue value);
ColorValue FromQColor(const QColor& color);

// The time band bar `imgTime`: 24 hours on 480 x 40 pixels, 20 pixels an hour, one band per enabled
// slot. It keeps the band state of the settings it is given (boundaries, enabled count, band
// records) and lets the user drag the boundaries. The surface keeps what was drawn on it; the bar
// draws only in redrawTime() and when the pointer is over a boundary.
class TimeBandBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 40;

    TimeBandBar(WallpaperSettings& settings, QWidget* parent = nullptr);

    // The rectangle drawn on the fresh surface at start-up: black outline, white inside.
    void drawStartRectangle();
    // Normalises the boundaries, recounts the enabled slots, rewrites the band records and repaints.
    void redrawTime();
    // Repaints from the band state as it stands (after the model already ran its redraws).
    void paintBands();

    void imgTimeMouseDown();
    void imgTimeMouseMove(int x);
    void imgTimeMouseUp();

    const QImage& image() const { return m_image; }
    bool dragging() const { return m_dragging; }
    int grabbedSplitter() const { return m_grabbedSplitter; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WallpaperSettings& m_settings;
    QImage m_image;
    bool m_dragging = false;
    int m_grabbedSplitter = 0;
};

} // namespace lumivane
