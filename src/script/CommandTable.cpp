// The command letters and the file of each family's handler. Upper and lower
// case alike: the letter is compared as letterAt returns it, in lower case.
#include "script/CommandTable.h"

namespace tova {

namespace {
const CommandLetter kCommands[] = {
    {u' ', &Engine::Cmd_r, "comment (\": \"): nothing"},                     // script/TimingCommands.cpp
    {u'　', &Engine::Cmd_r, "comment (\":　\"): nothing"},                   // script/TimingCommands.cpp
    {u'@', &Engine::Cmd_PageBreak, "page break without a stop"},            // script/PenCommands.cpp
    {u'x', &Engine::Cmd_x, "pen x, centring"},                              // script/PenCommands.cpp
    {u'y', &Engine::Cmd_y, "pen y"},                                        // script/PenCommands.cpp
    {u'd', &Engine::Cmd_d, "engine commands"},                              // script/SystemCommands.cpp
    {u'k', &Engine::Cmd_k, "chapter marker"},                               // script/SystemCommands.cpp
    {u'p', &Engine::Cmd_p, "pictures"},                                     // picture/PictureCommands.cpp
    {u'c', &Engine::Cmd_c, "text colour"},                                  // script/StyleCommands.cpp
    {u'b', &Engine::Cmd_b, "background colour"},                            // picture/PictureCommands.cpp
    {u'o', &Engine::Cmd_o, "screen text effects"},                          // script/EffectCommands.cpp
    {u's', &Engine::Cmd_s, "text styles and shadow"},                       // script/StyleCommands.cpp
    {u'f', &Engine::Cmd_f, "font size"},                                    // script/TimingCommands.cpp
    {u'j', &Engine::Cmd_j, "font face"},                                    // script/TimingCommands.cpp
    {u'w', &Engine::Cmd_w, "waits and stopwatches"},                        // script/TimingCommands.cpp
    {u't', &Engine::Cmd_t, "letter delay"},                                 // script/TimingCommands.cpp
    {u'm', &Engine::Cmd_m, "MIDI music"},                                   // script/SoundCommands.cpp
    {u'r', &Engine::Cmd_r, "remark: nothing"},                              // script/TimingCommands.cpp
    {u'v', &Engine::Cmd_v, "wave sounds"},                                  // script/SoundCommands.cpp
    {u'g', &Engine::Cmd_g, "jumps and labels"},                             // script/JumpCommands.cpp
    {u'h', &Engine::Cmd_h, "key jumps; the choice list (\":hf\")"},         // script/JumpCommands.cpp, text/Choices.cpp
    {u'a', &Engine::Cmd_a, "flags"},                                        // script/JumpCommands.cpp
    {u'e', &Engine::Cmd_e, "the scenario's end"},                           // script/JumpCommands.cpp
};
}  // namespace

std::span<const CommandLetter> CommandTable() { return kCommands; }

const CommandLetter* FindCommand(char16_t letter) {
  for (const CommandLetter& c : kCommands)
    if (c.letter == letter) return &c;
  return nullptr;
}

}  // namespace tova
