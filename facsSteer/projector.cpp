/*
 * Paints a borrowed picture, scaled and centred, with two text lines below it, and passes input
 * on. PictureRect is the single source of the layout: painting, hit testing and PlatePoint all use
 * it, so the pixel under the mouse matches the one drawn. Show only stores its arguments and
 * requests a repaint, while keys go to the window and mouse events to the two callbacks.
 */
#include "projector.h"

#include "../platform/texts.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TProjector::TProjector(QWidget* window)
    : QWidget(window, Qt::Window), window_(window)
{
    setObjectName(QStringLiteral("Projector"));
    setWindowTitle(QString::fromStdString(Tx("window.title")));
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TProjector::Show(const TBitmap* picture, const QString& status, TColor statusColor, const QString& figures)
{
    // Only the pointer is kept and paintEvent reads it later, so the bitmap must outlive its use
    // here.
    picture_ = picture;
    status_ = status;
    statusColor_ = statusColor;
    figures_ = figures;
    update();
}

int TProjector::TextHeight() const
{
    return std::max(16, height() / 22);
}

QRect TProjector::PictureRect() const
{
    // Two lines of text below the picture; the picture as large as the rest allows.
    const int room = height() - 2 * TextHeight() * 3 / 2;
    // At 1920 by 1080 the text height is 49 and room is 1080 - 147 = 933. The height limits the
    // scale to about 2.07, giving a width of 1592 and a left edge of 164.
    const double scale = std::min(double(width()) / 770, double(room) / 451);
    const int w = int(770 * scale), h = int(451 * scale);
    return QRect((width() - w) / 2, std::max(0, (room - h) / 2), w, h);
}

QPoint TProjector::PlatePoint(const QPointF& at) const
{
    const QRect r = PictureRect();
    // Reverses the scaling: with that layout, x 960 gives (960 - 164) * 770 / 1592 = 385.
    return QPoint(int((at.x() - r.left()) * 770 / r.width()), int((at.y() - r.top()) * 451 / r.height()));
}

void TProjector::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QRect r = PictureRect();
    if (picture_) {
        // The image wraps the bitmap's memory without copying it.
        const QImage view(reinterpret_cast<const uchar*>(picture_->Bits()), picture_->Width(), picture_->Height(),
                          picture_->Width() * int(sizeof(uint32_t)), QImage::Format_RGB32);
        // Sharp at a whole factor, smooth in between.
        const bool whole = r.width() % 770 == 0;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
        painter.drawImage(r, view);
    }
    QFont font = painter.font();
    font.setPixelSize(TextHeight());
    painter.setFont(font);
    const int line = TextHeight() * 3 / 2;
    painter.setPen(QColor::fromRgb(QRgb(statusColor_)));
    painter.drawText(QRect(r.left(), r.bottom() + 4, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter, status_);
    painter.setPen(Qt::white);
    painter.drawText(QRect(r.left(), r.bottom() + 4 + line, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     figures_);
}

void TProjector::keyPressEvent(QKeyEvent* event)
{
    // The window answers every key as if it had been pressed there.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    // sendEvent returns after the window has handled the key, so a stack copy suffices and its
    // accepted flag can be read back.
    QApplication::sendEvent(window_, &copy);
    event->setAccepted(copy.isAccepted());
}

void TProjector::mouseMoveEvent(QMouseEvent* event)
{
    // Points on the black margin or the text are dropped, and an unset callback is not called.
    if (!OnMouseMove || !PictureRect().contains(event->position().toPoint()))
        return;
    const QPoint p = PlatePoint(event->position());
    OnMouseMove(p.x(), p.y());
}

void TProjector::mouseReleaseEvent(QMouseEvent* event)
{
    const int button = event->button() == Qt::LeftButton    ? 0
                       : event->button() == Qt::RightButton ? 1
                       : event->button() == Qt::MiddleButton ? 2
                                                              : -1;
    if (button < 0 || !OnMouseUp || !PictureRect().contains(event->position().toPoint()))
        return;
    const QPoint p = PlatePoint(event->position());
    OnMouseUp(button, p.x(), p.y());
}
