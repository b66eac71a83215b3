// The command-line client as a person runs it: its own process, its own
// temporary home, standard input from a text.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "spawnedProgram.h"
#include "support/TempDir.h"

using CliRun = ProgramRun;

class Cli : public ::testing::Test {
  protected:
    std::vector<std::string> Argv(std::vector<std::string> args) const {
        args.insert(args.begin(), VELMORA_CLI);
        return args;
    }

    // Extra "NAME=value" entries come after the home's.
    std::vector<std::string> Env(std::vector<std::string> extra = {}) const {
        std::vector<std::string> env = {"XDG_DATA_HOME=" + home_ / "data",
                                        "XDG_CONFIG_HOME=" + home_ / "config",
                                        "HOME=" + home_.path(), "PATH=/usr/bin:/bin"};
        env.insert(env.end(), extra.begin(), extra.end());
        return env;
    }

    // Runs velmora with the arguments, standard input from `input`.
    CliRun Velmora(std::vector<std::string> args, const std::string& input = "",
                   std::vector<std::string> extraEnv = {}) {
        SpawnedProgram velmora(Argv(std::move(args)), Env(std::move(extraEnv)), home_.path(),
                               input);
        EXPECT_TRUE(velmora.Started()) << "cannot start " << VELMORA_CLI;
        return velmora.Finish();
    }

    nlohmann::json ListJson() {
        CliRun list = Velmora({"list", "--json", "--server-keys"});
        EXPECT_EQ(list.status, 0) << list.err;
        return nlohmann::json::parse(list.out);
    }

    TempDir home_;
};
