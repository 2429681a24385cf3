#pragma once
// The pictures that come with the program rather than with a story: the
// dither tiles and the ragged wipe masks of the transitions, the read-back
// control strip, and the window icon. Each is built by code on demand, the
// same pixels every time, so nothing has to be shipped as a file.
//
// All pictures are QImage::Format_RGB32. The two-colour ones use exactly pure
// white (0xFFFFFFFF) and pure black (0xFF000000), because the transitions
// combine them with AND / OR / inverted copies: any other shade would leak
// into the picture being revealed.
#include <QImage>
#include <QRect>

namespace tova::qtp {

// Size of the dither tiles.
inline constexpr int kPattern1Size = 24;
// Number of dither tiles, 1 (almost all white) to 9 (almost all black).
inline constexpr int kPattern1Count = 9;

// Size of the wipe masks.
inline constexpr int kPattern2Width = 300;
inline constexpr int kPattern2Height = 190;

// Dither tile n (1..9), 24 x 24. White where the tile's rule says so,
// black elsewhere; white counts from 504 (n = 1) down to 18 (n = 9).
// Returns a null image for n outside 1..9.
QImage makePattern1(int n);

// A wipe mask, 300 x 190. Every row has one colour change, at its "cut":
// the cut column is the first column of the row's second colour.
//  - second = false (the mask for left-to-right wipes): white for x < cut,
//    black for x >= cut; cuts lie in 126..298.
//  - second = true (the mask for right-to-left wipes): black for x < cut,
//    white for x >= cut; cuts lie in 2..174.
// The cuts vary irregularly from row to row, in streaks, so the wipe's edge
// looks soft and torn rather than straight.
QImage makePattern2(bool second);

// The read-back control strip, 362 x 66: three oval blue buttons labelled
// 前ページ, 戻る and 先ページ from left to right on a dark panel, and a plain
// grey box at the right end where the page numbers are printed.
inline constexpr int kStripWidth = 362;
inline constexpr int kStripHeight = 66;
// The drawn ovals (their bounding rectangles, strip pixels). The read-back
// input tells the buttons apart by the click's distance from the text margin,
// where the strip's left edge sits: 10..75, 75..130 and 130..200 points, that
// is 13.3..100, 100..173.3 and 173.3..266.7 pixels (bounds excluded). Each
// oval lies inside its region, so a click on a drawn button is always taken
// as that button.
inline constexpr QRect kStripPrevButton{20, 12, 72, 42};   // 前ページ
inline constexpr QRect kStripBackButton{101, 12, 72, 42};  // 戻る
inline constexpr QRect kStripNextButton{182, 12, 72, 42};  // 先ページ
// The grey box: read-back prints the page shown over the current page into
// it (from about 273 pixels in, at about 12 and 39 pixels down).
inline constexpr QRect kStripPageBox{268, 4, 90, 58};

QImage makeReadBackStrip();

// The main window's icon, 32 x 32, drawn only in the 16 colours of the
// standard VGA palette: a crescent moon and stars over an open book.
inline constexpr int kIconSize = 32;
QImage makeWindowIcon();

// The 16 colours of the standard VGA palette, as 0xFFRRGGBB.
inline constexpr QRgb kVgaPalette[16] = {
    0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
    0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
    0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
    0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF,
};

}  // namespace tova::qtp
