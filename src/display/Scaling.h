#pragma once
// Where the story's screen lies on the real one, and how large: the window
// zoom of the normal window and the virtual screen of the full-screen modes
// scaled to the monitor. All sizes here count device pixels, the pixels the
// monitor really has; a story pixel is one pixel of the story's own screen.
namespace tova::display {

// The story's screen shown at `scale` device pixels per story pixel, with its
// top left at (left, top) in device pixels.
struct View {
  double scale = 1;
  double left = 0, top = 0;

  // The story pixel under a device position: every device pixel of a story
  // pixel's square answers with that story pixel, so a click anywhere on it
  // lands where a click at scale 1 would.
  int storyX(double deviceX) const;
  int storyY(double deviceY) const;
  // The device position of a story position's top left.
  double deviceX(double storyX) const { return left + storyX * scale; }
  double deviceY(double storyY) const { return top + storyY * scale; }
  // Whole device pixels per story pixel: drawn sharp, without filtering.
  bool sharp() const;
};

// A virtual screen of width x height story pixels on a monitor of
// monitorWidth x monitorHeight device pixels: the largest size that fits with
// the aspect kept, centred, the rest black bars. A whole-number scale is taken
// instead when it reaches at least nine tenths of that largest scale, so the
// pixels stay sharp at a small cost in size. Left and top are whole device
// pixels.
View fitToMonitor(int width, int height, int monitorWidth, int monitorHeight);

// The zoom of the normal window at start: the largest of 1, 2 and 3 at which
// a window of windowWidth x windowHeight story pixels, zoomed, takes at most
// nine tenths of the available area (device pixels) each way, so there is
// room to spare around it. At least 1.
int startZoom(int availableWidth, int availableHeight, int windowWidth, int windowHeight);

// A zoom asked for by the player (1 to 3) as the available area allows it:
// the largest zoom up to `asked` at which the window, zoomed, fits whole into
// the area. At least 1.
int fittingZoom(int asked, int availableWidth, int availableHeight, int windowWidth, int windowHeight);

// The largest of 1, 2 and 3 at which that window fits the available area at
// all (the zoom menu's limit). At least 1.
int largestZoom(int availableWidth, int availableHeight, int windowWidth, int windowHeight);

// A zoom asked for by the player ("1", "2" or "3"); 0 for anything else.
int parseZoom(const char* text);

}  // namespace tova::display
