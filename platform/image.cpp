/*
 * Paints a borrowed bitmap unscaled from the widget's top left corner, so mouse positions are the
 * bitmap's own pixel coordinates. Qt's mouse events go on to the handlers through
 * Application.Dispatch; a handler that is not set is skipped.
 */
#include "image.h"

#include "application.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true); // moves without a button held count too
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::Show(const TBitmap* picture)
{
    // Only the pointer is kept, so the bitmap must live until another Show replaces it.
    picture_ = picture;
    update();
}

void TImage::SetBackground(TColor color)
{
    if (background_ == color)
        return;
    background_ = color;
    // The colour is painted only without a picture; otherwise nothing on screen changes.
    if (!picture_)
        update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!picture_) {
        painter.fillRect(rect(), QColor::fromRgb(QRgb(background_)));
        return;
    }
    // The QImage wraps the bitmap's pixels without copying them, which is enough for this one
    // paint.
    const QImage view(reinterpret_cast<const uchar*>(picture_->Bits()), picture_->Width(), picture_->Height(),
                      picture_->Width() * int(sizeof(uint32_t)), QImage::Format_RGB32);
    painter.drawImage(0, 0, view);
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!OnMouseMove)
        return;
    const QPoint p = event->position().toPoint();
    Application.Dispatch([&] { OnMouseMove(this, TShiftState(event->modifiers()), p.x(), p.y()); });
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton: button = TMouseButton::mbLeft; break;
    case Qt::RightButton: button = TMouseButton::mbRight; break;
    case Qt::MiddleButton: button = TMouseButton::mbMiddle; break;
    default: return;
    }
    if (!OnMouseUp)
        return;
    const QPoint p = event->position().toPoint();
    Application.Dispatch([&] { OnMouseUp(this, button, TShiftState(event->modifiers()), p.x(), p.y()); });
}
