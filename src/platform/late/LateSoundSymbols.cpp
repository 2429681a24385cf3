// Stand-ins for the functions of the sound libraries that the reader calls,
// in the program that loads those libraries late (LateSoundLibraries.cpp).
// Each has the name and the signature of the library's own (the libraries'
// headers are included, so a signature that differs does not compile) and
// forwards to the real function, which it looks up on its first call.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <cstdarg>
#include <cstdio>

#include "platform/late/LateSoundLibraries.h"

#define TOVA_LATE(ret, name, params, args)                                                        \
  ret name params {                                                                              \
    static const auto real = reinterpret_cast<decltype(&name)>(tova::late::soundSymbol(#name)); \
    return real args;                                                                            \
  }

// SDL: the game controllers, the audio device, errors and hints.
TOVA_LATE(void, SDL_Delay, (Uint32 ms), (ms))
TOVA_LATE(void, SDL_FlushEvents, (Uint32 minType, Uint32 maxType), (minType, maxType))
TOVA_LATE(void, SDL_GameControllerClose, (SDL_GameController * c), (c))
TOVA_LATE(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * c, SDL_GameControllerAxis axis), (c, axis))
TOVA_LATE(SDL_GameController*, SDL_GameControllerOpen, (int index), (index))
TOVA_LATE(const char*, SDL_GameControllerPath, (SDL_GameController * c), (c))
TOVA_LATE(const char*, SDL_GetCurrentAudioDriver, (void), ())
TOVA_LATE(const char*, SDL_GetError, (void), ())
TOVA_LATE(int, SDL_InitSubSystem, (Uint32 flags), (flags))
TOVA_LATE(SDL_bool, SDL_IsGameController, (int index), (index))
TOVA_LATE(int, SDL_JoystickAttachVirtualEx, (const SDL_VirtualJoystickDesc* desc), (desc))
TOVA_LATE(void, SDL_JoystickClose, (SDL_Joystick * j), (j))
TOVA_LATE(int, SDL_JoystickDetachVirtual, (int index), (index))
TOVA_LATE(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int index), (index))
TOVA_LATE(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * j), (j))
TOVA_LATE(SDL_Joystick*, SDL_JoystickOpen, (int index), (index))
TOVA_LATE(int, SDL_JoystickSetVirtualAxis, (SDL_Joystick * j, int axis, Sint16 value), (j, axis, value))
TOVA_LATE(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * j, int button, Uint8 value), (j, button, value))
TOVA_LATE(int, SDL_NumJoysticks, (void), ())
TOVA_LATE(int, SDL_PeepEvents, (SDL_Event * events, int n, SDL_eventaction action, Uint32 minType, Uint32 maxType),
          (events, n, action, minType, maxType))
TOVA_LATE(void, SDL_PumpEvents, (void), ())
TOVA_LATE(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
TOVA_LATE(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size))
TOVA_LATE(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
TOVA_LATE(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
          (name, value, priority))
TOVA_LATE(void*, SDL_memset, (void* dst, int c, size_t len), (dst, c, len))

// A format and its arguments cannot be passed on: the message is made here.
int SDL_SetError(const char* fmt, ...) {
  static const auto real = reinterpret_cast<decltype(&SDL_SetError)>(tova::late::soundSymbol("SDL_SetError"));
  char message[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(message, sizeof message, fmt, args);
  va_end(args);
  return real("%s", message);
}

// SDL_mixer: the device and the wave sounds.
TOVA_LATE(void, Mix_CloseAudio, (void), ())
TOVA_LATE(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
TOVA_LATE(int, Mix_HaltChannel, (int channel), (channel))
TOVA_LATE(void, Mix_HookMusic, (void (*mix)(void* udata, Uint8* stream, int len), void* arg), (mix, arg))
TOVA_LATE(Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc))
TOVA_LATE(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
          (frequency, format, channels, chunksize))
TOVA_LATE(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops))
TOVA_LATE(int, Mix_Playing, (int channel), (channel))
TOVA_LATE(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels))
TOVA_LATE(int, Mix_Volume, (int channel, int volume), (channel, volume))

// FluidSynth: the synthesizer and its SoundFont.
TOVA_LATE(fluid_settings_t*, new_fluid_settings, (void), ())
TOVA_LATE(void, delete_fluid_settings, (fluid_settings_t * s), (s))
TOVA_LATE(fluid_synth_t*, new_fluid_synth, (fluid_settings_t * s), (s))
TOVA_LATE(void, delete_fluid_synth, (fluid_synth_t * s), (s))
TOVA_LATE(fluid_log_function_t, fluid_set_log_function, (int level, fluid_log_function_t fun, void* data),
          (level, fun, data))
TOVA_LATE(int, fluid_settings_setint, (fluid_settings_t * s, const char* name, int val), (s, name, val))
TOVA_LATE(int, fluid_settings_setnum, (fluid_settings_t * s, const char* name, double val), (s, name, val))
TOVA_LATE(int, fluid_settings_setstr, (fluid_settings_t * s, const char* name, const char* str), (s, name, str))
TOVA_LATE(int, fluid_synth_all_sounds_off, (fluid_synth_t * s, int chan), (s, chan))
TOVA_LATE(int, fluid_synth_cc, (fluid_synth_t * s, int chan, int ctrl, int val), (s, chan, ctrl, val))
TOVA_LATE(int, fluid_synth_channel_pressure, (fluid_synth_t * s, int chan, int val), (s, chan, val))
TOVA_LATE(int, fluid_synth_get_active_voice_count, (fluid_synth_t * s), (s))
TOVA_LATE(int, fluid_synth_get_program, (fluid_synth_t * s, int chan, int* sfont, int* bank, int* preset),
          (s, chan, sfont, bank, preset))
TOVA_LATE(int, fluid_synth_key_pressure, (fluid_synth_t * s, int chan, int key, int val), (s, chan, key, val))
TOVA_LATE(int, fluid_synth_noteoff, (fluid_synth_t * s, int chan, int key), (s, chan, key))
TOVA_LATE(int, fluid_synth_noteon, (fluid_synth_t * s, int chan, int key, int vel), (s, chan, key, vel))
TOVA_LATE(int, fluid_synth_pin_preset, (fluid_synth_t * s, int sfont, int bank, int preset), (s, sfont, bank, preset))
TOVA_LATE(int, fluid_synth_unpin_preset, (fluid_synth_t * s, int sfont, int bank, int preset), (s, sfont, bank, preset))
TOVA_LATE(int, fluid_synth_pitch_bend, (fluid_synth_t * s, int chan, int val), (s, chan, val))
TOVA_LATE(int, fluid_synth_program_change, (fluid_synth_t * s, int chan, int program), (s, chan, program))
TOVA_LATE(int, fluid_synth_sfload, (fluid_synth_t * s, const char* file, int reset), (s, file, reset))
TOVA_LATE(int, fluid_synth_sysex,
          (fluid_synth_t * s, const char* data, int len, char* response, int* response_len, int* handled, int dryrun),
          (s, data, len, response, response_len, handled, dryrun))
TOVA_LATE(int, fluid_synth_system_reset, (fluid_synth_t * s), (s))
TOVA_LATE(int, fluid_synth_write_float,
          (fluid_synth_t * s, int len, void* lout, int loff, int lincr, void* rout, int roff, int rincr),
          (s, len, lout, loff, lincr, rout, roff, rincr))
TOVA_LATE(fluid_sfloader_t*, new_fluid_defsfloader, (fluid_settings_t * s), (s))
TOVA_LATE(int, fluid_sfloader_set_callbacks,
          (fluid_sfloader_t * loader, fluid_sfloader_callback_open_t open, fluid_sfloader_callback_read_t read,
           fluid_sfloader_callback_seek_t seek, fluid_sfloader_callback_tell_t tell,
           fluid_sfloader_callback_close_t close),
          (loader, open, read, seek, tell, close))
TOVA_LATE(void, fluid_synth_add_sfloader, (fluid_synth_t * s, fluid_sfloader_t * loader), (s, loader))
TOVA_LATE(int, fluid_synth_sfunload, (fluid_synth_t * s, int id, int reset), (s, id, reset))
TOVA_LATE(fluid_sfont_t*, fluid_synth_get_sfont_by_id, (fluid_synth_t * s, int id), (s, id))
TOVA_LATE(void, fluid_sfont_iteration_start, (fluid_sfont_t * sfont), (sfont))
TOVA_LATE(fluid_preset_t*, fluid_sfont_iteration_next, (fluid_sfont_t * sfont), (sfont))
