#pragma once
// Pixel buffers for the surfaces' images, used again instead of given back.
//
// A surface that draws on an image it shares with a snapshot (a picture taken
// of it, the page memory, another surface's picture) needs a buffer of its
// own at that moment, and a picture change does that for several screen-sized
// images at once, right after the player's click. A fresh buffer costs a page
// fault per 4 KB on its first writes, which on some machines is several
// milliseconds per screen; a buffer that a surface let go of is already in
// memory. A few of them are kept for the next image of their size.
#include <QImage>
#include <cstddef>

namespace tova::qtp {

// A w x h RGB32 image on a reused buffer when one of its size is free; its
// pixels are not set.
QImage bufferedImage(int w, int h);
// A copy of `image` (RGB32) on a buffer of its own, reused when one is free.
QImage bufferedCopy(const QImage& image);
// Buffers kept for reuse now (tests).
int freeImageBuffers();
// How many let-go buffers are kept at most (3 in the reader). A program that
// makes and drops whole sets of surfaces over and over (the step fuzz target
// renews its engine for every input) keeps more.
void keepFreeImageBuffers(std::size_t count);

}  // namespace tova::qtp
