// The projector: the plate's picture enlarged to fill the whole screen, with
// the status, the node count and (with the search view on) the view's
// figures in large letters below it. Opt-in (F11, F11 again closes it); the
// designed window stays as it is behind it. Keys reach the window as if
// pressed there, and the mouse over the enlarged plate is the mouse over the
// plate image, at the plate pixel under it.
#pragma once

#include "../platform/canvas.h"

#include <QWidget>

#include <functional>

class TProjector : public QWidget {
public:
    explicit TProjector(QWidget* window);

    // What it shows: the picture the plate image shows (none: black), and
    // the lines below it, the first in statusColor.
    void Show(const TBitmap* picture, const QString& status, TColor statusColor, const QString& figures);

    // Where the picture stands on the screen, and the plate pixel under a point.
    QRect PictureRect() const;
    QPoint PlatePoint(const QPointF& at) const;

    std::function<void(int x, int y)> OnMouseMove;
    std::function<void(int button, int x, int y)> OnMouseUp; // 0 left, 1 right, 2 middle

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* window_;
    const TBitmap* picture_ = nullptr;
    QString status_, figures_;
    TColor statusColor_ = clWhite;
    int TextHeight() const; // pixels of one line of the large letters
};
