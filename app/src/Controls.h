#pragma once

#include <QLabel>
#include <QWidget>

namespace lumivane {

// A sunken line along the top edge (horizontal) or the left edge (vertical) of its rectangle. It
// takes no mouse input, so controls it overlaps stay usable.
class Bevel : public QWidget {
    Q_OBJECT
public:
    Bevel(Qt::Orientation orientation, QWidget* parent = nullptr);
    Qt::Orientation orientation() const { return m_orientation; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

// A panel with a centred caption and its own background colour; reports a click (press and release
// of the left button over it).
class Panel : public QLabel {
    Q_OBJECT
public:
    explicit Panel(const QString& caption, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace lumivane
