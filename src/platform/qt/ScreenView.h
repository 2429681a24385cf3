#pragma once
// Presenting the story's screen in the main window at a zoom or scaled to the
// monitor: where each surface goes, how it is painted there, and which story
// pixel a mouse position falls on. Positions in the client area are logical
// (Qt's) pixels; the view itself counts device pixels, so a zoom is whole
// device pixels per story pixel whatever ratio the platform applies.
#include <QPainter>
#include <QPoint>
#include <QRect>

#include "display/Scaling.h"
#include "platform/qt/ImageSurface.h"

namespace tova::qtp {

// The surface's rectangle in story pixels of the client area (border included).
QRect storyRectOf(const ImageSurface& s);

// The logical rectangle that a story rectangle covers under the view.
QRect logicalRect(const display::View& view, double dpr, const QRect& story);

// The story pixel (of the client area) under a logical position of the client area.
QPoint storyPoint(const display::View& view, double dpr, QPointF logical);

// A logical position of the client area in the surface's own scale, counted
// from its drawing area in whole story pixels: a click anywhere on a story
// pixel gives what a click on that pixel gives at scale 1.
QPointF surfacePoint(const display::View& view, double dpr, const ImageSurface& s, QPointF logical);

// Paints what the surface shows, inside its single-line border when it has
// one, filling `target`: sharp at whole-number scales, smoothly filtered
// otherwise.
void paintSurface(QPainter& p, const ImageSurface& s, const QRectF& target, bool smooth);

}  // namespace tova::qtp
