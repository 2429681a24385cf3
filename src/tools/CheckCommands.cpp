// The checker's rules for command lines: every operand converted as the
// command converts it, so that what would stop the reader with a run-time
// error is reported here with its line, and where each command lets the
// story go next.
#include <cmath>
#include <optional>

#include "core/Numbers.h"
#include "core/TextCodec.h"
#include "persist/Endings.h"
#include "script/CommandTable.h"
#include "script/ReadDate.h"
#include "tools/CheckLine.h"

namespace tova::tools {

namespace {

enum class Kind { Int16, Int32, Number };

std::string quoted(const Text& t) { return "\"" + toUtf8(t) + "\""; }

// The operand as the command converts it, or nothing (and an error) when the
// conversion would stop the reader.
std::optional<double> convert(LineCheck& c, const Text& field, Kind kind, const std::string& what,
                              bool emptyIsZero = true) {
  // Left out, it reads as 0: allowed, but seldom meant.
  if (emptyIsZero && field.find_first_not_of(u" ") == Text::npos) {
    c.warning(what + " is missing; the reader reads it as 0");
    return 0.0;
  }
  try {
    switch (kind) {
      case Kind::Int16: return toInt16(field, emptyIsZero);
      case Kind::Int32: return toInt32(field, emptyIsZero);
      case Kind::Number: return toNumber(field, emptyIsZero);
    }
  } catch (const RuntimeError& e) {
    if (field.find_first_not_of(u" ") == Text::npos)
      c.error(what + " is missing (run-time error " + std::to_string(e.number()) + ")");
    else if (e.number() == err::Overflow)
      c.error(what + " " + quoted(field) + " is too large (run-time error 6)");
    else
      c.error(what + " must be a number, not " + quoted(field) + " (run-time error 13)");
  }
  return std::nullopt;
}

// A number that must lie in lo..hi, or the command fails with error 9.
void inRange(LineCheck& c, const Text& field, Kind kind, const std::string& what, long lo, long hi,
             bool emptyIsZero = true) {
  auto v = convert(c, field, kind, what, emptyIsZero);
  if (v && (*v < lo || *v > hi))
    c.error(what + " " + toUtf8(numberText(*v)) + " is outside " + std::to_string(lo) + ".." +
            std::to_string(hi) + " (run-time error 9)");
}

// The fields of a list operand; more than 30 fields stops the reader.
bool split(LineCheck& c, const Text& text, Args& a, long& count) {
  try {
    ReadDate(text, a);
  } catch (const RuntimeError&) {
    c.error("more than 30 operands (run-time error 9)");
    return false;
  }
  count = 0;
  for (long k = 1; k <= 30 && !a(k).empty(); ++k) count = k;
  return true;
}

// A relative jump of d lines from this line.
void jumpBy(LineCheck& c, double d, const std::string& what) {
  const long lines = std::lround(d);
  if (lines == 0) {
    c.error(what + " of 0 lines would run its own line for ever (run-time error 5)");
    return;
  }
  const long target = c.body + lines;
  if (target < 1 || target > c.bodyCount) {
    c.error(what + " of " + std::to_string(lines) + " lines leads to body line " + std::to_string(target) +
            ", outside the scenario's " + std::to_string(c.bodyCount) + " lines");
    return;
  }
  c.flow.lines.push_back(target);
}

void jumpToLabel(LineCheck& c, double n, const std::string& what) {
  const long label = std::lround(n);
  if (label < 0 || label > kMaxLabels) {
    c.error(what + " names label " + std::to_string(label) + "; labels are 0..800 (run-time error 9)");
    return;
  }
  c.flow.labels.push_back(label);
}

// A choice or branch target: t >= 1 lines ahead, else label t x 1000.
void choiceTarget(LineCheck& c, double t, const std::string& what) {
  if (t >= 1) jumpBy(c, t, what);
  else jumpToLabel(c, static_cast<double>(static_cast<float>(t) * 1000.0f), what);
}

void pictureSlot(LineCheck& c, const Text& field, const std::string& what, long lowest = 1) {
  inRange(c, field, Kind::Int16, what, lowest, 11);
}

void effect(LineCheck& c, const Text& field) {
  auto v = convert(c, field, Kind::Int32, "the transition");
  if (v && (*v < 0 || *v > 14))
    c.warning("transition " + toUtf8(numberText(*v)) +
              " does not exist (0..14): the new picture shows only when the page is next drawn");
}

// The one-character key digit of ":h" and the style digit of ":st".
std::optional<double> digitAt(LineCheck& c, std::size_t column, const std::string& what) {
  const Text d = c.line.size() >= column ? Text(1, c.line[column - 1]) : Text();
  return convert(c, d, Kind::Int16, what, false);
}

void checkPicture(LineCheck& c, char16_t sub) {
  Args a;
  long n = 0;
  switch (sub) {
    case u'c': {
      auto d = digitAt(c, 4, "the slot digit of \":pc\"");
      const Text name = argText(c.line, 6);
      if (!d) return;
      if (name.size() >= 2 && name[0] == u'&' && (name[1] == u'h' || name[1] == u'H')) {
        convert(c, name, Kind::Int32, "the colour");
        return;
      }
      if (*d < 0 || *d > 9) c.error("the slot digit of \":pc\" must be 0..9 (run-time error 9)");
      if (name.empty()) c.error("\":pc\" names no picture file (run-time error 53)");
      else if (!c.files.exists(name)) c.error(c.files.missing(name) + " (run-time error 53)");
      else if (!c.files.looksLikePicture(name)) c.error(quoted(name) + " is neither a bitmap nor a JPEG (run-time error 481)");
      return;
    }
    case u'l':
      if (!split(c, argText(c.line, 4), a, n)) return;
      pictureSlot(c, a(1), "the picture slot");
      convert(c, a(2), Kind::Int32, "x");
      convert(c, a(3), Kind::Int32, "y");
      return effect(c, a(4));
    case u's':
      if (!split(c, argText(c.line, 4), a, n)) return;
      pictureSlot(c, a(1), "the picture slot");
      for (long i = 2; i <= 5; ++i) convert(c, a(i), Kind::Int32, "the position or size");
      return effect(c, a(6));
    case u'r':
    case u'a': {
      if (!split(c, argText(c.line, 4), a, n)) return;
      auto count = convert(c, a(1), Kind::Int16, "the sprite count");
      if (!count) return;
      const long first = sub == u'r' ? 2 : 3;
      if (sub == u'a') pictureSlot(c, a(2), "the background slot");
      if (*count < 0 || 4 * *count + first > 30) {
        c.error("a sprite count of " + toUtf8(numberText(*count)) + " does not fit the 30 operands (run-time error 9)");
        return;
      }
      for (long i = 0; i < *count; ++i) {
        pictureSlot(c, a(first + 4 * i), "the mask slot");
        pictureSlot(c, a(first + 4 * i + 1), "the sprite slot");
        convert(c, a(first + 4 * i + 2), Kind::Int32, "x");
        convert(c, a(first + 4 * i + 3), Kind::Int32, "y");
      }
      if (n > first + 4 * *count) c.warning("operands after the transition are ignored");
      return effect(c, a(first + 4 * static_cast<long>(*count)));
    }
    default:
      if (!split(c, argText(c.line, 3), a, n)) return;
      pictureSlot(c, a(1), "the picture slot", 0);
      return effect(c, a(2));
  }
}

void checkEffect(LineCheck& c, char16_t sub) {
  Text rest = argText(c.line, 4);
  Args a;
  long n = 0;
  int needed = 0;
  switch (sub) {
    case u'm': needed = 8; break;
    case u's': needed = 6; break;
    case u'g': needed = 9; break;
    case u't': needed = 3; break;
    case u'c': needed = 0; break;
    default:
      c.warning("\":o" + toUtf8(Text(1, sub)) + "\" is no screen effect (m, s, g, t, c): the line does nothing");
      return;
  }
  if (sub == u'm' || sub == u's' || sub == u'g') {
    const std::size_t comma = rest.size() > 1 ? rest.find(u',', 1) : Text::npos;
    if (comma == Text::npos) {
      c.error("the word of \":o" + toUtf8(Text(1, sub)) +
              "\" must be followed by a comma and its numbers (run-time error 5)");
      return;
    }
    rest = rest.substr(comma + 1);
  }
  if (!split(c, rest, a, n)) return;
  if (sub == u't') {
    convert(c, a(1), Kind::Int32, "the amplitude");
    convert(c, a(2), Kind::Number, "the count");
    convert(c, a(3), Kind::Int32, "the hold");
    return;
  }
  for (int i = 1; i <= needed; ++i) convert(c, a(i), Kind::Number, "number " + std::to_string(i));
  if (sub == u'c') convert(c, a(1), Kind::Number, "the operand");
  if (sub == u's') {
    try {
      if (toNumber(a(5)) == 0) c.error("a slide of 0 steps divides by zero (run-time error 11)");
    } catch (const RuntimeError&) {
      // Already reported as a number that is not one.
    }
  }
}

void checkEngine(LineCheck& c, char16_t sub) {
  switch (sub) {
    case u'j': case u'w': case u'n': case u'f': case u'p': case u'l': return;
    case u'r':
      c.flow.titleReturn = true;
      c.flow.next = false;
      return;
    case u'g':
      if (!c.files.exists(u"jpcheck.dat"))
        c.error("\":dg\" needs the calibration picture \"jpcheck.dat\" in the data folder (run-time error 53)");
      return;
    case u'c': {
      Args a;
      long n = 0;
      if (!split(c, argText(c.line, 4), a, n)) return;
      // The endings record "ch.dat" need not be there: the reader makes it.
      auto kind = convert(c, a(1), Kind::Int16, "the ending operation");
      if (kind && *kind == 2) {
        auto group = convert(c, a(2), Kind::Int16, "the ending group");
        auto digit = convert(c, a(3), Kind::Int16, "the ending digit");
        if (group && (*group < 0 || *group > 3)) c.error("ending group must be 1..3 (run-time error 9)");
        if (group && *group >= 1 && *group <= 3 && digit && *digit < 1)
          c.warning("no ending digit 1.." + std::to_string(kEndingGroupSize[static_cast<int>(*group) - 1]) + " given: the line records nothing");
      }
      return;
    }
    default:
      c.warning("\":d" + toUtf8(Text(1, sub)) + "\" is no engine command: the line does nothing");
  }
}

void checkJumps(LineCheck& c, char16_t letter, char16_t sub) {
  Args a;
  long n = 0;
  if (letter == u'g') {
    if (sub == u'c') return;
    if (sub == u'r') {
      if (auto v = convert(c, argText(c.line, 4), Kind::Int16, "the label of \":gr\"", false)) jumpToLabel(c, *v, "\":gr\"");
    } else if (auto v = convert(c, argText(c.line, 3), Kind::Int16, "the distance of \":g\"", false)) {
      jumpBy(c, *v, "the jump");
    }
    c.flow.next = false;
    return;
  }
  if (letter == u'h') {
    if (sub == u'f') {
      const Text list = argText(c.line, 4);
      if (!split(c, list, a, n)) return;
      auto count = convert(c, a(1), Kind::Int16, "the number of choices");
      c.flow.next = false;
      if (!count) return;
      if (*count < 1 || *count > kMaxChoices) {
        c.error("a choice list holds 1..10 choices, not " + toUtf8(numberText(*count)) + (*count > 10 ? " (run-time error 9)" : ""));
        return;
      }
      if (n < 2 * *count + 1) c.error("\":hf\" names " + toUtf8(numberText(*count)) + " choices but gives " +
                                      std::to_string((n - 1) / 2) + " text and target pairs");
      for (long i = 1; i <= *count; ++i)
        if (auto t = convert(c, a(2 * i + 1), Kind::Number, "the target of choice " + std::to_string(i)))
          choiceTarget(c, *t, "choice " + std::to_string(i));
      return;
    }
    const bool label = sub == u'r';
    auto key = digitAt(c, label ? 4 : 3, "the key digit");
    if (key && (*key < 0 || *key > 9)) c.warning("key digit outside 0..9: the branch is never taken");
    const Text operand = argText(c.line, label ? 6 : 5);
    if (label) {
      if (auto v = convert(c, operand, Kind::Int32, "the label")) jumpToLabel(c, *v, "the key branch");
    } else if (auto v = convert(c, operand, Kind::Number, "the distance")) {
      jumpBy(c, *v, "the key branch");
    }
    return;
  }
  // ":a" flags.
  switch (sub) {
    case u'n': case u'f': case u't':
      inRange(c, argText(c.line, 4), Kind::Int16, "the flag", 0, kMaxVars, false);
      return;
    case u'g': case u'r':
      if (!split(c, argText(c.line, 4), a, n)) return;
      inRange(c, a(1), Kind::Int32, "the flag", 0, kMaxVars);
      if (sub == u'g') {
        if (auto d = convert(c, a(2), Kind::Number, "the distance")) jumpBy(c, *d, "the flag branch");
      } else if (auto l = convert(c, a(2), Kind::Int32, "the label")) {
        jumpToLabel(c, *l, "the flag branch");
      }
      return;
    default:
      c.warning("\":a" + toUtf8(Text(1, sub)) + "\" is no flag command (n, f, t, g, r): the line does nothing");
  }
}

void checkSound(LineCheck& c, char16_t letter, char16_t sub) {
  Args a;
  long n = 0;
  const bool loop = sub == u'r';
  const int listed = letter == u'm' ? c.midiCount : c.waveCount;
  const char* kind = letter == u'm' ? "MIDI" : "wave";
  std::optional<double> number;
  if (letter == u'm') {
    if (!split(c, argText(c.line, loop ? 4 : 3), a, n)) return;
    number = convert(c, a(1), Kind::Int16, "the MIDI number");
    // ":m0" stops the music: it needs no position.
    if (!(number && *number == 0 && !loop))
      for (long i = 2; i <= (loop ? 3 : 2); ++i) convert(c, a(i), Kind::Number, "the position");
  } else {
    number = convert(c, argText(c.line, loop ? 4 : 3), Kind::Int16, "the wave number");
  }
  if (!number) return;
  if (*number < 0 || *number > 50) {
    c.error(std::string(kind) + " number " + toUtf8(numberText(*number)) + " is outside 0..50 (run-time error 9)");
  } else if (*number > listed) {
    c.error(std::string(kind) + " number " + toUtf8(numberText(*number)) + " is not in the header's list of " +
            std::to_string(listed) + " " + kind + " files");
  } else if (*number == 0 && loop) {
    c.warning(std::string("looping ") + kind + " number 0 plays nothing");
  }
}

// The pen, colour, style, font and timing operands, one rule each.
void checkNothing(LineCheck&, char16_t) {}

void checkPenX(LineCheck& c, char16_t sub) {
  if (sub != u'c') convert(c, argText(c.line, 3), Kind::Int16, "the pen x of \":x\"", false);
}

void checkPenY(LineCheck& c, char16_t) { convert(c, argText(c.line, 3), Kind::Int16, "the pen y of \":y\"", false); }

void checkTextColour(LineCheck& c, char16_t) {
  convert(c, argText(c.line, 3), Kind::Int32, "the colour of \":c\"", false);
}

void checkBackColour(LineCheck& c, char16_t sub) {
  if (sub != u'g') convert(c, argText(c.line, 3), Kind::Int32, "the colour of \":b\"");
}

void checkStyle(LineCheck& c, char16_t sub) {
  if (sub == u'k') {
    convert(c, argText(c.line, 4), Kind::Int16, "the shadow offset", false);
  } else if (sub == u't' || sub == u'f') {
    auto d = digitAt(c, 4, "the style digit");
    if (d && (*d < 1 || *d > 4)) c.warning("style digit outside 1..4: the line does nothing");
  } else if (sub != u'c') {
    c.warning("\":s" + toUtf8(Text(1, sub)) + "\" is no style command (k, c, t, f)");
  }
}

void checkFontSize(LineCheck& c, char16_t) {
  auto size = convert(c, argText(c.line, 3), Kind::Int16, "the font size");
  if (size && *size <= 0) c.warning("font size " + toUtf8(numberText(*size)) + " draws no letters");
}

void checkWait(LineCheck& c, char16_t sub) {
  if (sub == u'c' || sub == u'd') {
    inRange(c, argText(c.line, 4), Kind::Int16, "the stopwatch", 0, 10);
  } else if (sub == u't') {
    Args a;
    long n = 0;
    if (!split(c, argText(c.line, 4), a, n)) return;
    inRange(c, a(1), Kind::Int32, "the stopwatch", 0, 10);
    convert(c, a(2), Kind::Int32, "the time");
  } else {
    convert(c, argText(c.line, 3), Kind::Int16, "the wait of \":w\"");
  }
}

void checkLetterDelay(LineCheck& c, char16_t) {
  convert(c, argText(c.line, 3), Kind::Int16, "the letter delay of \":t\"");
}

void checkMusic(LineCheck& c, char16_t sub) { checkSound(c, u'm', sub); }
void checkWave(LineCheck& c, char16_t sub) { checkSound(c, u'v', sub); }
void checkJump(LineCheck& c, char16_t sub) { checkJumps(c, u'g', sub); }
void checkKeyJump(LineCheck& c, char16_t sub) { checkJumps(c, u'h', sub); }
void checkFlag(LineCheck& c, char16_t sub) { checkJumps(c, u'a', sub); }

void checkEnd(LineCheck& c, char16_t) {
  c.flow.next = false;
  c.flow.end = true;
}

// The checker's rule for each command letter of the interpreter's table
// (script/CommandTable.cpp); a test holds the two lists equal.
struct CheckRule {
  char16_t letter;
  void (*check)(LineCheck& c, char16_t sub);
};
const CheckRule kRules[] = {
    {u' ', checkNothing},   {u'　', checkNothing},    {u'@', checkNothing},     {u'x', checkPenX},
    {u'y', checkPenY},      {u'd', checkEngine},      {u'k', checkNothing},     {u'p', checkPicture},
    {u'c', checkTextColour}, {u'b', checkBackColour}, {u'o', checkEffect},      {u's', checkStyle},
    {u'f', checkFontSize},  {u'j', checkNothing},     {u'w', checkWait},        {u't', checkLetterDelay},
    {u'm', checkMusic},     {u'r', checkNothing},     {u'v', checkWave},        {u'g', checkJump},
    {u'h', checkKeyJump},   {u'a', checkFlag},        {u'e', checkEnd},
};

}  // namespace

std::vector<char16_t> CheckedCommandLetters() {
  std::vector<char16_t> letters;
  for (const CheckRule& r : kRules) letters.push_back(r.letter);
  return letters;
}

void checkCommand(LineCheck& c) {
  const char16_t letter = letterAt(c.line, 2);
  // A line is a command when the interpreter's table has its letter.
  if (!FindCommand(letter)) {
    c.warning("\":" + toUtf8(Text(1, c.line.size() >= 2 ? c.line[1] : u' ')) +
              "\" is no command letter: the reader shows this line as text");
    return;
  }
  for (const CheckRule& r : kRules) {
    if (r.letter == letter) {
      r.check(c, letterAt(c.line, 3));
      return;
    }
  }
}

}  // namespace tova::tools
