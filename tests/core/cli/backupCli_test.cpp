// velmora export and import: the passphrase asked on a terminal without echo
// (twice on export) or read from a file, never from an argument.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "cliFixture.h"
#include "core/exports/simNode.h"
#include "ptyProgram.h"
#include "zumFile/zumFile.h"

namespace {

// Long enough for export, and unlike anything the program prints, so finding it in the terminal's
// output means that it was echoed.
const std::string kPassphrase = "correct horse battery staple";

// Runs the real program against simulated nodes, either with plain input and captured output or on
// a pseudo-terminal. The simulators are held in sims_ and so live as long as the test, not just
// for the add command.
class BackupCli : public Cli {
  protected:
    void AddNode(const std::string& name) {
        sims_.push_back(StartSimOnRandomLoopback());
        // Guards the pointer used in the next step. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(sims_.back());
        CliRun added = Velmora({"add", sims_.back()->ServerKeyText(), "--name", name});
        ASSERT_EQ(added.status, 0) << added.err;
    }
    void RemoveAll() {
        // ListJson is called once, before the first pass, so removing nodes does not disturb the
        // loop.
        for (const auto& node : ListJson()) {
            CliRun removed =
                Velmora({"remove", node["ManagerKey"].get<std::string>(), "--local-only", "--yes"});
            ASSERT_EQ(removed.status, 0) << removed.err;
        }
    }
    std::unique_ptr<PtyProgram> OnTerminal(std::vector<std::string> args) {
        auto program = std::make_unique<PtyProgram>(Argv(std::move(args)), Env());
        // EXPECT and not ASSERT, since an ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(program->Started());
        return program;
    }

    std::string file_ = home_ / "nodes.vmbackup";
    std::vector<std::unique_ptr<watchdogSim::WatchdogSimulator>> sims_;
};

TEST_F(BackupCli, TheTerminalIsAskedWithoutEchoTwiceOnExportAndOnceOnImport) {
    AddNode("Tokyo");
    const nlohmann::json before = ListJson();

    auto exporting = OnTerminal({"export", file_});
    // Typing has to wait for the prompt: until the program turns echo off, the terminal itself
    // would show what is typed.
    ASSERT_TRUE(exporting->WaitFor("Passphrase: "));
    exporting->Type(kPassphrase + "\n");
    ASSERT_TRUE(exporting->WaitFor("Passphrase again: "));
    exporting->Type(kPassphrase + "\n");
    EXPECT_EQ(exporting->Finish(), 0) << exporting->Seen();
    EXPECT_NE(exporting->Seen().find("Exported 1 node to " + file_ + "."), std::string::npos)
        << exporting->Seen();
    EXPECT_EQ(exporting->Seen().find(kPassphrase), std::string::npos) << "echoed";

    RemoveAll();
    auto importing = OnTerminal({"import", file_});
    ASSERT_TRUE(importing->WaitFor("Passphrase: "));
    importing->Type(kPassphrase + "\n");
    EXPECT_EQ(importing->Finish(), 0) << importing->Seen();
    // A mistyped passphrase on import just fails to open the file, so one entry is enough; on
    // export it would lock the owner out of the backup.
    EXPECT_EQ(importing->Seen().find("Passphrase again"), std::string::npos);
    EXPECT_EQ(importing->Seen().find(kPassphrase), std::string::npos) << "echoed";
    EXPECT_NE(importing->Seen().find("Imported 1 node; 0 already stored, skipped."),
              std::string::npos)
        << importing->Seen();
    // The whole list is compared, so the node's other fields have to come back too, not only its
    // name.
    EXPECT_EQ(ListJson(), before);
}

TEST_F(BackupCli, TwoDifferentEntriesOnExportWriteNothing) {
    AddNode("Tokyo");
    auto exporting = OnTerminal({"export", file_});
    ASSERT_TRUE(exporting->WaitFor("Passphrase: "));
    exporting->Type(kPassphrase + "\n");
    ASSERT_TRUE(exporting->WaitFor("Passphrase again: "));
    // The second entry is the first with one character more, so comparing only a common prefix
    // would not notice.
    exporting->Type(kPassphrase + "!\n");
    EXPECT_EQ(exporting->Finish(), 1);
    EXPECT_NE(exporting->Seen().find("The passphrases do not match."), std::string::npos)
        << exporting->Seen();
    struct stat st {};
    // stat has to fail: not even an empty or partial file may remain.
    EXPECT_NE(::stat(file_.c_str(), &st), 0);
}

TEST_F(BackupCli, APassphraseFileGivesItsFirstLineAndArgumentsAndPipesAreRefused) {
    AddNode("Tokyo");
    AddNode("Osaka");
    const std::string right = home_ / "right.txt";
    const std::string wrong = home_ / "wrong.txt";
    const std::string empty = home_ / "empty.txt";
    // A Windows line ending: the carriage return must go too, or the import below, which uses the
    // same file, would only prove that export and import share the mistake.
    zumFile::MustWriteFile(right, kPassphrase + "\r\nsecond line is not read\n");
    // The trailing space belongs to the passphrase, so only the line ending is cut off and this
    // file is a wrong one.
    zumFile::MustWriteFile(wrong, kPassphrase + " \n");
    // An empty first line is an error; the reader must not move on to the next line.
    zumFile::MustWriteFile(empty, "\nnot the first line\n");

    CliRun exported = Velmora({"export", file_, "--passphrase-file", right});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "Exported 2 nodes to " + file_ + ".\n");

    struct Case {
        std::vector<std::string> args;
        std::string input;  // standard input, a file: no terminal
        int status;
        // The whole of standard error, compared exactly, so a successful run has to leave it
        // empty.
        std::string err;
    };
    const Case cases[] = {
        {{"import", file_, "--passphrase-file", wrong}, "", 1, "Wrong passphrase.\n"},
        {{"import", file_, "--passphrase-file", empty},
         "",
         1,
         "velmora import: the first line of " + empty + " is empty\n"},
        {{"import", file_, "--passphrase-file", home_ / "missing.txt"},
         "",
         1,
         "velmora import: cannot read the passphrase file " + home_ / "missing.txt" + "\n"},
        // Piped in, it would end up in shell histories and scripts' command lines.
        {{"import", file_},
         kPassphrase + "\n",
         1,
         "velmora import: no terminal to ask for the passphrase; give it with "
         "--passphrase-file FILE\n"},
        {{"export", file_, "--passphrase", kPassphrase},
         "",
         1,
         "velmora export: unknown option --passphrase\n"},
        {{"import", file_, "--passphrase-file", right}, "", 0, ""},
    };
    for (const Case& c : cases) {
        CliRun run = Velmora(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_EQ(run.err, c.err) << c.args.back();
    }
    // The table checks only status and errors, so the output needs a run of its own. Both nodes
    // are still stored, and importing none of them still counts as success.
    EXPECT_EQ(Velmora({"import", file_, "--passphrase-file", right}).out,
              "Imported 0 nodes; 2 already stored, skipped.\n");
}

}  // namespace
