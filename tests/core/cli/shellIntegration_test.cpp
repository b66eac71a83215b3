// The manual page and the bash completion as a person meets them: the page
// rendered by man, the completion function called the way bash calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cliFixture.h"
#include "core/exports/simNode.h"

namespace {

class Shell : public Cli {
  protected:
    // COMPREPLY, sorted as bash shows it, one a line, after the completion function
    // ran for the words following "velmora", the last one being the word completed.
    std::string Complete(const std::vector<std::string>& words) {
        std::vector<std::string> argv = {
            "/bin/bash",
            "-c",
            "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _velmora; "
            "((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash",
            VELMORA_COMPLETION,
            VELMORA_CLI};
        argv.insert(argv.end(), words.begin(), words.end());
        SpawnedProgram bash(argv, Env(), home_.path());
        ProgramRun run = bash.Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::vector<std::string> offered;
        for (size_t start = 0, end; (end = run.out.find('\n', start)) != std::string::npos;
             start = end + 1)
            offered.push_back(run.out.substr(start, end - start));
        std::sort(offered.begin(), offered.end());
        std::string sorted;
        for (const std::string& o : offered)
            sorted += o + "\n";
        return sorted;
    }
};

TEST_F(Shell, CompletionOffersCommandsOptionsAndNodeNamesWithSpaces) {
    auto tokyo = StartSimOnRandomLoopback();
    auto osaka = StartSimOnRandomLoopback();
    ASSERT_TRUE(tokyo && osaka);
    ASSERT_EQ(Velmora({"add", tokyo->ServerKeyText(), "--name", "Tokyo Bay"}).status, 0);
    ASSERT_EQ(Velmora({"add", osaka->ServerKeyText(), "--name", "Osaka"}).status, 0);

    struct Case {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"re"}, "refresh\nremove\nrename\nreset-key\n"},
        {{"ch"}, "check-interval\ncheck-update\n"},
        {{"refresh", ""}, "Osaka\nTokyo\\ Bay\n"},
        {{"refresh", "T"}, "Tokyo\\ Bay\n"},
        {{"share", "Tokyo\\ B"}, "Tokyo\\ Bay\n"},
        {{"select", "'Tok"}, "Tokyo Bay\n"},  // inside quotes the name goes in as it is
        {{"remove", "--yes", "O"}, "Osaka\n"},
        {{"remove", "--"}, "--local-only\n--yes\n"},
        {{"list", "--n"}, "--names\n"},
        {{"rename", "Osaka", ""}, ""},  // the new name is the user's own
        {{"add", ""}, ""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += " [" + w + "]";
        EXPECT_EQ(Complete(c.words), c.offered) << "velmora" << line;
    }
}

TEST_F(Shell, ManRendersTheManualPageWithEveryCommand) {
    SpawnedProgram man({"/usr/bin/man", "--warnings", "-l", VELMORA_MAN_PAGE},
                       Env({"MANWIDTH=200", "LANG=C.UTF-8"}), home_.path());
    ProgramRun page = man.Finish();
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.err, "");
    for (const char* expected :
         {"velmora - command-line client of Velmora Node Manager", "velmora list [--json",
          "velmora add SERVER-KEY-TEXT [--name NAME] [--public]", "velmora refresh NODE",
          "velmora remove NODE [--yes] [--local-only]", "velmora check-update",
          "--local-only  only remove NODE from this computer", "EXIT STATUS",
          "0 done, 1 refused, 2 network failure."}) {
        EXPECT_NE(page.out.find(expected), std::string::npos) << expected << "\n" << page.out;
    }
}

}  // namespace
