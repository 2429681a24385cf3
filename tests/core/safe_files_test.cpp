// The reader's file rules: only regular files are read, each kind within its
// size; the reader's own files are never followed through a link; the one
// atomic writer never writes through a link nor over a read-only file, and
// what a killed writer leaves behind is cleared at the next start.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "core/DataFiles.h"
#include "core/Errors.h"
#include "core/TextCodec.h"
#include "support/Harness.h"

namespace tova {
namespace {

namespace fs = std::filesystem;

using test::namesIn;
using test::readRaw;

template <class F>
int errorOf(F&& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

class SafeFiles : public ::testing::Test {
 protected:
  std::string at(const std::string& name) { return (folder.data() / name).string(); }
  std::u16string enginePath(const std::string& name) { return fromUtf8(at(name)); }
  test::DataFolder folder;
  test::DataFolder outside;  // a folder the story has no business writing to
};

TEST_F(SafeFiles, OnlyRegularFilesAreReadAndAnythingElseIsMissing) {
  folder.writeBytes("plain.dat", "abc");
  ASSERT_EQ(::mkfifo(at("pipe.wav").c_str(), 0644), 0);
  fs::create_directory(at("folder.bmp"));
  fs::create_symlink("/dev/zero", at("endless.dat"));
  fs::create_symlink(at("plain.dat"), at("link.dat"));

  for (FileKind kind : {FileKind::Scenario, FileKind::Picture, FileKind::Midi, FileKind::Wave, FileKind::Record}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // A FIFO would block in open(), /dev/zero would grow memory for ever.
    EXPECT_EQ(errorOf([&] { readRegularFile(at("pipe.wav"), kind); }), err::FileNotFound);
    EXPECT_EQ(errorOf([&] { readRegularFile(at("endless.dat"), kind); }), err::FileNotFound);
    EXPECT_EQ(errorOf([&] { readRegularFile(at("folder.bmp"), kind); }), err::FileNotFound);
    EXPECT_FALSE(fileExists(enginePath("pipe.wav"), kind));
    EXPECT_FALSE(fileExists(enginePath("endless.dat"), kind));
    EXPECT_EQ(readRegularFile(at("plain.dat"), kind), "abc");
  }
  // A link to a regular file is fine for the story's own data...
  EXPECT_EQ(readFileBytes(enginePath("link.dat"), FileKind::Picture), "abc");
  EXPECT_TRUE(fileExists(enginePath("link.dat"), FileKind::Picture));
  // ...but never stands in for one of the reader's own files.
  EXPECT_EQ(errorOf([&] { readFileBytes(enginePath("link.dat"), FileKind::Record); }), err::FileNotFound);
  EXPECT_FALSE(fileExists(enginePath("link.dat"), FileKind::Bookmark));
}

TEST_F(SafeFiles, EachKindHasASizeLimit) {
  const std::size_t limit = sizeLimit(FileKind::Record);
  folder.writeBytes("big.dat", std::string(limit + 1, '\1'));
  folder.writeBytes("fits.dat", std::string(limit, '\1'));
  EXPECT_EQ(errorOf([&] { readRegularFile(at("big.dat"), FileKind::Record); }), err::FileNotFound);
  EXPECT_EQ(readRegularFile(at("fits.dat"), FileKind::Record).size(), limit);
  EXPECT_EQ(readRegularFile(at("big.dat"), FileKind::Scenario).size(), limit + 1);
  for (FileKind kind : {FileKind::Scenario, FileKind::Picture, FileKind::Midi, FileKind::Wave, FileKind::Bookmark})
    EXPECT_GE(sizeLimit(kind), limit);
}

TEST_F(SafeFiles, APlantedLinkUnderTheOldTemporaryNameIsNotWrittenThrough) {
  // The writer once used "<name>.tmp<pid>": a link of that name made it
  // overwrite whatever the link pointed at.
  outside.writeBytes("precious.txt", "keep me");
  const fs::path victim = outside.data() / "precious.txt";
  for (int pid = ::getpid() - 2; pid <= ::getpid() + 2; ++pid)
    fs::create_symlink(victim, at("Rech.dat.tmp" + std::to_string(pid)));
  for (const char* guess : {"Rech.dat.tmp", "Rech.dat.new", "Rech.dat~", ".Rech.dat.tmp"})
    fs::create_symlink(victim, at(guess));

  writeFileAtomically(enginePath("Rech.dat"), "marks");
  EXPECT_EQ(readRaw(at("Rech.dat")), "marks");
  EXPECT_EQ(readRaw(victim), "keep me");
  for (const auto& name : namesIn(folder.data()))
    EXPECT_NE(name.rfind(std::string(kTempPrefix), 0), 0u) << name << " left behind";
}

TEST_F(SafeFiles, ALinkOrAReadOnlyFileIsNeverReplaced) {
  outside.writeBytes("target.dat", "theirs");
  const fs::path target = outside.data() / "target.dat";
  fs::create_symlink(target, at("Rech.dat"));
  EXPECT_EQ(errorOf([&] { writeFileAtomically(enginePath("Rech.dat"), "ours"); }), err::PathAccess);
  EXPECT_TRUE(fs::is_symlink(at("Rech.dat")));
  EXPECT_EQ(readRaw(target), "theirs");

  folder.writeBytes("save1.dat", "old");
  fs::permissions(at("save1.dat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(errorOf([&] { writeFileAtomically(enginePath("save1.dat"), "new"); }), err::PermissionDenied);
  EXPECT_EQ(readRaw(at("save1.dat")), "old");

  fs::create_directory(at("ch.dat"));
  EXPECT_EQ(errorOf([&] { writeFileAtomically(enginePath("ch.dat"), "x"); }), err::PathAccess);
  EXPECT_EQ(errorOf([&] { writeFileAtomically(enginePath("nofolder\\x.dat"), "x"); }), err::PathNotFound);

  // Nothing half made stays behind from any of these.
  EXPECT_EQ(namesIn(folder.data()), (std::set<std::string>{"Rech.dat", "save1.dat", "ch.dat"}));
}

TEST_F(SafeFiles, AReplacedFileKeepsItsPermissions) {
  folder.writeBytes("save2.dat", "old");
  fs::permissions(at("save2.dat"), fs::perms::owner_read | fs::perms::owner_write);
  writeFileAtomically(enginePath("SAVE2.DAT"), "new");
  EXPECT_EQ(readRaw(at("save2.dat")), "new");
  EXPECT_EQ(fs::status(at("save2.dat")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SafeFiles, StaleTemporaryFilesAreRemovedButNothingElse) {
  const std::string prefix(kTempPrefix);
  folder.writeBytes(prefix + "killed1", "half");
  folder.writeBytes(prefix + "killed2", "");
  folder.writeBytes("Rech.dat", "marks");
  folder.writeBytes("tmp-not-ours", "x");
  outside.writeBytes("elsewhere", "x");
  fs::create_symlink(outside.data() / "elsewhere", at(prefix + "link"));
  // One that a running writer holds stays.
  folder.writeBytes(prefix + "busy", "");
  const int busy = ::open(at(prefix + "busy").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  EXPECT_EQ(removeStaleTemporaryFiles(folder.data().string()), 2);
  EXPECT_EQ(namesIn(folder.data()),
            (std::set<std::string>{"Rech.dat", "tmp-not-ours", prefix + "link", prefix + "busy"}));
  EXPECT_EQ(readRaw(outside.data() / "elsewhere"), "x");
  ::close(busy);
  EXPECT_EQ(removeStaleTemporaryFiles(folder.data().string()), 1);
}

TEST_F(SafeFiles, TheReaderClearsStaleTemporaryFilesAtStart) {
  folder.writeScenario(test::scenario({"あ。"}));
  const std::string stale = std::string(kTempPrefix) + "abcdefgh";
  folder.writeBytes(stale, "half a file");
  test::Reader r(folder);
  r.start();
  EXPECT_FALSE(fs::exists(at(stale)));
}

// Files replaced together: a refused target leaves every one as it was; a
// journal a killed writer committed is finished at the next start, one it
// never wrote leaves the old files.
TEST_F(SafeFiles, FilesWrittenTogetherAreAllOrNone) {
  folder.writeBytes("a.bmp", "old picture");
  folder.writeBytes("a.dat", "old state");
  fs::permissions(at("a.dat"), fs::perms::owner_read);
  EXPECT_EQ(errorOf([&] { writeFilesTogether({{at("a.bmp"), "new picture"}, {at("a.dat"), "new state"}}); }),
            err::PermissionDenied);
  EXPECT_EQ(readRaw(at("a.bmp")), "old picture");
  EXPECT_EQ(readRaw(at("a.dat")), "old state");
  EXPECT_EQ(namesIn(folder.data()), (std::set<std::string>{"a.bmp", "a.dat"}));
  fs::permissions(at("a.dat"), fs::perms::owner_all);
  writeFilesTogether({{at("a.bmp"), "new picture"}, {at("a.dat"), "new state"}});
  EXPECT_EQ(readRaw(at("a.bmp")), "new picture");
  EXPECT_EQ(readRaw(at("a.dat")), "new state");
  EXPECT_EQ(namesIn(folder.data()), (std::set<std::string>{"a.bmp", "a.dat"}));
}

TEST_F(SafeFiles, ACommittedWriteIsFinishedAtTheNextStartAndAnUncommittedOneDropped) {
  folder.writeScenario(test::scenario({"あ。"}));
  const std::string prefix(kTempPrefix);
  // Killed after the first rename: the picture is new, the state still old.
  folder.writeBytes("save1.bmp", "new picture");
  folder.writeBytes("save1.dat", "old state");
  folder.writeBytes(prefix + "state1", "new state");
  folder.writeBytes(std::string(kJournalPrefix) + "save1.dat",
                    prefix + "picture1/save1.bmp\n" + prefix + "state1/save1.dat\n");
  // Killed before its journal: the old pair stays.
  folder.writeBytes("save2.bmp", "old picture");
  folder.writeBytes("save2.dat", "old state");
  folder.writeBytes(prefix + "picture2", "new picture");
  folder.writeBytes(prefix + "state2", "new state");
  // A journal naming something other than our own temporary files does nothing.
  outside.writeBytes("elsewhere", "x");
  folder.writeBytes(std::string(kJournalPrefix) + "save3.dat", "../x/Rech.dat\nRech.dat/../../y\n");
  test::Reader r(folder);
  r.start();
  EXPECT_EQ(readRaw(at("save1.bmp")), "new picture");
  EXPECT_EQ(readRaw(at("save1.dat")), "new state");
  EXPECT_EQ(readRaw(at("save2.bmp")), "old picture");
  EXPECT_EQ(readRaw(at("save2.dat")), "old state");
  EXPECT_EQ(namesIn(folder.data()),
            (std::set<std::string>{"tovalune.dat", "save1.bmp", "save1.dat", "save2.bmp", "save2.dat"}));
}

// One reader per data folder: the second is refused and told the first's
// process; once the first has ended, the folder is free again.
TEST_F(SafeFiles, ASecondReaderOnTheFolderIsRefusedNamingTheFirst) {
  auto first = std::make_unique<FolderLock>();
  ASSERT_TRUE(first->take(folder.data().string()));
  EXPECT_EQ(readRaw(folder.data() / std::string(kFolderLockName)), std::to_string(::getpid()) + "\n");
  FolderLock second;
  EXPECT_FALSE(second.take(folder.data().string()));
  EXPECT_EQ(second.holder(), ::getpid());
  // Another folder is another reader's business.
  FolderLock elsewhere;
  EXPECT_TRUE(elsewhere.take(outside.data().string()));
  first.reset();
  EXPECT_TRUE(second.take(folder.data().string()));
}

TEST_F(SafeFiles, ALinkedReadMarksFileIsNeitherReadNorReplaced) {
  folder.writeScenario(test::scenario({"あ。", "い。"}));
  std::string marks(kMaxLines + 1, '\0');
  marks[1] = marks[2] = 1;
  outside.writeBytes("Rech.dat", marks);
  const fs::path target = outside.data() / "Rech.dat";
  fs::create_symlink(target, at("Rech.dat"));
  {
    test::Reader r(folder);
    r.start();
    EXPECT_EQ(r.st().ReadMarks(2), 0);  // not read through the link
    r.click();
    r.run([&] { r.engine->EndProgram(); });  // saves the marks on the way out
    EXPECT_TRUE(r.engine->ended());
  }
  EXPECT_TRUE(fs::is_symlink(at("Rech.dat")));
  EXPECT_EQ(readRaw(target), marks);
}

}  // namespace
}  // namespace tova
