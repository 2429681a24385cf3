#pragma once
// Run-time errors of the reader. Bad script input raises the error number the
// original runtime gave for it (the numbers below, which authors know from
// the error box); the step, the interpreter and the renderer turn it into the
// error report and end the program.
#include <stdexcept>
#include <string>

namespace tova {

namespace err {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int Subscript = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
// The reader stopped a scenario that ran in a circle without a stop.
inline constexpr int Interrupted = 18;
// Something failed that the story cannot cause (a library, the machine).
inline constexpr int Internal = 51;
inline constexpr int BadFileName = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIo = 57;
inline constexpr int DiskFull = 61;
inline constexpr int PastEndOfFile = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidProperty = 380;
inline constexpr int InvalidPicture = 481;
// Every number the reader raises: each has its meaning in the error boxes.
inline constexpr int kAll[] = {InvalidCall,  Overflow,         OutOfMemory,  Subscript,        DivisionByZero,
                               TypeMismatch, Interrupted,      Internal,     BadFileName,      FileNotFound,
                               DeviceIo,     DiskFull,         PastEndOfFile, PermissionDenied, PathAccess,
                               PathNotFound, InvalidProperty,  InvalidPicture};
}  // namespace err

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number, std::string detail = {})
      : std::runtime_error("run-time error " + std::to_string(number) +
                           (detail.empty() ? std::string() : ": " + detail)),
        number_(number),
        detail_(std::move(detail)) {}
  int number() const { return number_; }
  // What went wrong in the author's terms (a file name, a line); shown only
  // where the fixed report text leaves room for it.
  const std::string& detail() const { return detail_; }
  // The same in the words of the reader's boxes (Japanese), where one is
  // known; a box shows no English beside its Japanese text.
  const std::u16string& boxDetail() const { return boxDetail_; }
  RuntimeError& inBoxes(std::u16string words) {
    boxDetail_ = std::move(words);
    return *this;
  }
  // The scenario line where it happened, when known (0: none).
  long scenarioLine() const { return scenarioLine_; }
  void setScenarioLine(long line) { scenarioLine_ = line; }
  // The line of the scenario file, header counted, when the error lies
  // outside the body (the loader's header) or before the body is indexed
  // (0: none).
  long fileLine() const { return fileLine_; }
  RuntimeError& atFileLine(long line) {
    fileLine_ = line;
    return *this;
  }

 private:
  int number_;
  std::string detail_;
  std::u16string boxDetail_;
  long scenarioLine_ = 0;
  long fileLine_ = 0;
};

// Thrown by EndProgram after the closing handlers have run: it unwinds the
// engine to the top of the event dispatch so that every destructor runs.
// Deliberately not a std::exception, so that no generic handler swallows it.
struct ProgramEnd {
  int exitCode = 0;
};

}  // namespace tova
