/*
 * Provides two small widgets: Bevel paints a two-pixel line, palette Dark then Light, along its
 * top or left edge and lets mouse input pass through; Panel is a centred label whose background is
 * its palette's Window colour and which emits clicked when a left press is followed by a left
 * release inside its rectangle.
 */
#include "Controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace lumivane {

Bevel::Bevel(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Bevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    if (m_orientation == Qt::Horizontal) {
        painter.fillRect(QRect(0, 0, width(), 1), shadow);
        painter.fillRect(QRect(0, 1, width(), 1), light);
    } else {
        painter.fillRect(QRect(0, 0, 1, height()), shadow);
        painter.fillRect(QRect(1, 0, 1, height()), light);
    }
}

Panel::Panel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void Panel::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

QColor Panel::color() const {
    return palette().color(QPalette::Window);
}

void Panel::mousePressEvent(QMouseEvent* event) {
    // Any other button's press clears the flag, so it cancels a pending left click.
    m_pressed = event->button() == Qt::LeftButton;
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    // The flag is cleared on every release, so each click needs its own press.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        Q_EMIT clicked();
    }
}

} // namespace lumivane
