// The image control: shows its own bitmap, made at the control's size on
// first use, and reports mouse moves and button releases in its pixels.
#pragma once

#include "canvas.h"
#include "controls.h"

#include <QWidget>

#include <functional>
#include <memory>

class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);

    // The canvas of the image's own bitmap. Drawing through it shows on the
    // screen at the next repaint, which asking for the canvas schedules.
    TCanvas& Canvas();
    const TBitmap* Picture() const { return picture_.get(); }

    std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)> OnMouseMove;
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<TBitmap> picture_;
};
