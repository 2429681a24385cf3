// The page snapshot: at every page change the style and start line of the
// new page, and the state a bookmark of it needs.
#include "core/Engine.h"

namespace tova {

void Engine::Page_memory() {
  if (st.ReplayMode != 0) return;
  const int32 p = st.PageNo + 1;
  st.PageForeColor(p) = Picture1->foreColor();
  st.PageFontSize(p) = static_cast<float>(Picture1->fontSize());
  st.PageFontName(p) = Picture1->fontName();
  st.PageTextEffect(p) = st.TextEffect;
  st.PageShadowColor(p) = st.ShadowColor;
  const FontStyle style = Picture1->fontStyle();
  st.PageStrikethru(p) = style.strikethru;
  st.PageItalic(p) = style.italic;
  st.PageBold(p) = style.bold;
  st.PageUnderline(p) = style.underline;
  st.PageStartLine(p) = st.LineNo;

  st.PageBranchLogCount = st.BranchLogCount;
  st.PageWaveNo = st.WaveNo;
  st.PageMidiPos = MidiPositionIfPlaying();
  st.PageLoopMidiNo = st.LoopMidiNo;
  st.PageLoopStartPos = st.LoopStartPos;
  st.PageLoopEndPos = st.LoopEndPos;
  for (long i = 1; i <= 500; ++i) st.PageVars(i) = st.Vars(i);
  imag(11).setPicture(Picture_pool->currentImage());
}

}  // namespace tova
