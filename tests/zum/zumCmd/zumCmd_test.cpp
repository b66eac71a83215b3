/*
 * Runs real programs through CmdSlice and checks the echoed command line, the program's output and
 * the text of each failure. RunCaptured returns the error together with everything written to
 * standard output, and EnvGuard and WriteScript set up a private PATH with a probe program. The
 * tests change state of the whole process (standard output, PATH, the current folder), so each
 * puts it back before it ends, and they must not run in parallel threads.
 */
#include "zumCmd/zumCmd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/TempDir.h"
#include "zumFile/zumFile.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
  public:
    // Keeps the name as a pointer, so it must outlive the guard; the callers pass literals. The
    // old value is copied before setenv, which may invalidate the pointer from getenv.
    EnvGuard(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        // An unset variable and an empty one are different states, so a variable that did not
        // exist is removed again instead of being set to "".
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs the command with this process's standard output captured; the child
// writes to the same descriptor, so its output is captured too.
std::pair<zumErr::Err, std::string> RunCaptured(const zumCmd::Cmd& cmd) {
    testing::internal::CaptureStdout();
    // The command has to finish before the capture is collected, or its output would be cut off.
    zumErr::Err err = cmd.Run();
    return {err, testing::internal::GetCapturedStdout()};
}

void WriteScript(const std::string& path, const std::string& body) {
    zumFile::MustWriteFile(path, "#!/bin/sh\n" + body + "\n");
    // Without the execute bit the script could not be started as a program.
    zumFile::MustChmod(path, 0755);
}

}  // namespace

TEST(CmdSlice, RefusesAnEmptyList) {
    try {
        zumCmd::CmdSlice({});
        FAIL();
    } catch (const zumErr::Error& e) {
        EXPECT_STREQ(e.what(), "[CmdSlice] need the path of the command");
    }
}

TEST(CmdRun, EchoesTheCommandLineBeforeTheProgramsOwnOutput) {
    auto [err, out] = RunCaptured(zumCmd::CmdSlice({"echo", "hello", "world"}));
    EXPECT_FALSE(err) << err->Text();
    // The echoed line must reach the descriptor before the child starts; left in a buffer, it
    // would show up after the child's output.
    EXPECT_EQ(out, "> echo hello world\nhello world\n");
}

TEST(CmdRun, PassesArgumentsLiterallyWithoutAShell) {
    // A shell would split this at the semicolon, run the substitutions and open a pipe. Here
    // printf gets it as one argument and prints it unchanged, without a newline at the end.
    const std::string tricky = "a;b $(touch pwned) `x` * | > 'q' \"d\"";
    auto [err, out] = RunCaptured(zumCmd::CmdSlice({"printf", "%s", tricky}));
    EXPECT_FALSE(err);
    EXPECT_EQ(out, "> printf %s " + tricky + "\n" + tricky);
}

TEST(CmdRun, ReportsNonZeroExitsAndSignals) {
    struct Case {
        std::string script;
        std::string want;
    };
    // In the last script $$ is the shell's own process id, so the shell dies by a signal instead
    // of exiting with a status. An empty want means no error.
    for (const Case& c : {Case{"exit 0", ""}, Case{"exit 3", "exit status 3"},
                          Case{"kill -KILL $$", "signal: Killed"}}) {
        auto [err, out] = RunCaptured(zumCmd::CmdSlice({"/bin/sh", "-c", c.script}));
        EXPECT_EQ(err ? err->Text() : "", c.want) << c.script;
    }
}

TEST(CmdRun, ReportsAProgramThatCannotStart) {
    // A name with a slash is used as it stands, so the failure comes from starting it, after the
    // line was echoed. The bare name further down fails in the PATH search and gets a different
    // text.
    auto [missing, out1] = RunCaptured(zumCmd::CmdSlice({"/nonexistent/prog", "x"}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->Text(), "fork/exec /nonexistent/prog: No such file or directory");
    EXPECT_EQ(out1, "> /nonexistent/prog x\n");

    auto [unknown, out2] = RunCaptured(zumCmd::CmdSlice({"velmora-no-such-program"}));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->Text(),
              "exec: \"velmora-no-such-program\": executable file not found in $PATH");
}

TEST(CmdRun, FindsABareNameOnlyInAbsolutePathFolders) {
    TempDir bin;
    WriteScript(bin / "velmora-probe", "echo found");
    {
        // The first entry does not exist, so the search has to go on to the second.
        EnvGuard path("PATH", "/nonexistent:" + bin.path());
        zumCmd::Cmd cmd = zumCmd::CmdSlice({"velmora-probe"});
        EXPECT_EQ(cmd.Path(), bin / "velmora-probe");
        auto [err, out] = RunCaptured(cmd);
        EXPECT_FALSE(err);
        EXPECT_EQ(out, "> velmora-probe\nfound\n");
    }
    // An empty PATH entry means the current folder; a program planted there is not run.
    char cwd[4096];
    // Remembers the current folder, which belongs to the whole process, so that it can be restored
    // before bin goes away.
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(bin.path().c_str()), 0);
    {
        // Both the empty first entry and "." mean the current folder, which now holds
        // velmora-probe. Run must still return an error.
        EnvGuard path("PATH", ":.:/nonexistent");
        EXPECT_TRUE(zumCmd::CmdSlice({"velmora-probe"}).Run());
    }
    ASSERT_EQ(::chdir(cwd), 0);
}

TEST(CmdMustRun, ThrowsTheFailure) {
    // Every path below ends this capture, since GoogleTest allows just one capture of standard
    // output at a time.
    testing::internal::CaptureStdout();
    try {
        zumCmd::CmdSlice({"/bin/sh", "-c", "exit 7"}).MustRun();
        testing::internal::GetCapturedStdout();
        FAIL();
    } catch (const zumErr::Error& e) {
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(e.what(), "exit status 7");
    }
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(zumCmd::CmdSlice({"true"}).MustRun());
    testing::internal::GetCapturedStdout();
}
