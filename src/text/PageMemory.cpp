// The page snapshot: at every page change the style and start line of the
// new page, and the state a bookmark of it needs.
#include "core/Engine.h"

namespace tova {

void Engine::Page_memory() {
  if (st.ReplayMode != 0) return;
  if (st.PageNo + 1 > kMaxPages)
    throw RuntimeError(err::Subscript, "more than " + std::to_string(kMaxPages) +
                                           " pages without \":dp\", the most the reader records");
  PageStart& page = st.Pages(st.PageNo + 1);
  page.foreColor = Picture1->foreColor();
  page.fontSize = static_cast<float>(Picture1->fontSize());
  page.fontName = Picture1->fontName();
  page.textEffect = st.TextEffect;
  page.shadowColor = st.ShadowColor;
  page.setStyle(Picture1->fontStyle());
  page.startLine = st.LineNo;

  st.PageBranchLogCount = st.BranchLogCount;
  st.PageWaveNo = st.WaveNo;
  st.PageMidiPos = MidiPositionIfPlaying();
  st.PageLoopMidiNo = st.LoopMidiNo;
  st.PageLoopStartPos = st.LoopStartPos;
  st.PageLoopEndPos = st.LoopEndPos;
  for (long i = 1; i <= kPageVars; ++i) st.PageVars(i) = st.Vars(i);
  imag(11).setPicture(Picture_pool->currentImage());
}

}  // namespace tova
