// The image control: shows a bitmap that someone else owns and draws, and
// reports mouse moves and button releases in its pixels.
#pragma once

#include "canvas.h"
#include "controls.h"

#include <QWidget>

#include <functional>

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // Shows picture (none: the background) from the next repaint on, which
    // this schedules. Call it again after drawing on the picture.
    void Show(const TBitmap* picture);
    const TBitmap* Picture() const { return picture_; }

    // The colour shown while there is no picture; the window gives it its own.
    void SetBackground(TColor color);
    TColor Background() const { return background_; }

    std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)> OnMouseMove;
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const TBitmap* picture_ = nullptr;
    TColor background_ = clBlack;
};
