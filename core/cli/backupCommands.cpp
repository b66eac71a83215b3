// Subcommands that move the nodes to and from an encrypted backup file.
#include <string.h>

#include <iostream>

#include "backupCalls.h"
#include "cliCommand.h"
#include "passphrase.h"
#include "terminal.h"

namespace velmoraCli {
namespace {

// Empties the passphrase when the command ends, however it ends.
class Forget {
  public:
    // Holds a reference, not a copy, so the string must outlive this object. Both commands declare
    // it after the read that owns the passphrase, and locals are destroyed in reverse order.
    explicit Forget(std::string& secret) : secret_(secret) {}
    // The wipe comes before clear(), which sets the size to 0 and would leave it nothing to cover.
    // explicit_bzero is used because a plain memset of a string about to die may be optimized
    // away.
    ~Forget() {
        ::explicit_bzero(secret_.data(), secret_.size());
        secret_.clear();
    }
    // A copy would share the reference and empty the passphrase as soon as the first of the two
    // objects went away.
    Forget(const Forget&) = delete;
    Forget& operator=(const Forget&) = delete;

  private:
    std::string& secret_;
};

std::string Nodes(int64_t count) {
    return std::to_string(count) + (count == 1 ? " node" : " nodes");
}

int Export(const Args& args) {
    PassphraseRead read = ReadPassphrase(args, true);
    // Set up before the error check, so that the early return wipes whatever was read as well.
    Forget forget(read.Passphrase);
    if (!read.Err.empty()) {
        std::cerr << "velmora export: " << read.Err << "\n";
        return kRefused;
    }
    vmBridge::ExportNodesInfo done;
    {
        // The inner block ends the spinner's life before a message or a result is written.
        Spinner spinner("Encrypting the backup");
        done = vmBridge::ExportNodes(args.Positional[0], read.Passphrase);
    }
    if (!done.Msg.empty()) {
        std::cerr << done.Msg << "\n";
        return kRefused;
    }
    std::cout << "Exported " << Nodes(done.Exported) << " to " << args.Positional[0] << ".\n";
    return kSuccess;
}

// Takes the same steps as Export, with false instead of true for the read. Skipped nodes do not
// make it a failure: 3 added and 2 skipped print "Imported 3 nodes; 2 already stored, skipped."
// and exit with 0.
int Import(const Args& args) {
    PassphraseRead read = ReadPassphrase(args, false);
    Forget forget(read.Passphrase);
    if (!read.Err.empty()) {
        std::cerr << "velmora import: " << read.Err << "\n";
        return kRefused;
    }
    vmBridge::ImportNodesInfo done;
    {
        Spinner spinner("Decrypting the backup");
        done = vmBridge::ImportNodes(args.Positional[0], read.Passphrase);
    }
    if (!done.Msg.empty()) {
        std::cerr << done.Msg << "\n";
        return kRefused;
    }
    std::cout << "Imported " << Nodes(done.Added) << "; " << done.Skipped
              << " already stored, skipped.\n";
    return kSuccess;
}

const char* kPassphraseHelp =
    "The passphrase is asked on the terminal without echo; it is never taken from\n"
    "an argument.\n"
    "--passphrase-file F  read the passphrase from the first line of F (for scripts)";

}  // namespace

// Both rows set the least and the greatest number of positionals to 1. Export and Import rely on
// that when they read Positional[0] without a check of their own.
std::vector<Command> BackupCommands() {
    return {
        {"export",
         "FILE [--passphrase-file F]",
         "Write every node, encrypted under a passphrase, into FILE.",
         "FILE holds the nodes' server keys, Velmora keys, names, permissions and the\n"
         "selection, encrypted; only its owner can read it. The passphrase needs at\n"
         "least 10 characters and is asked twice.\n\n" +
             std::string(kPassphraseHelp),
         {"--passphrase-file"},
         {},
         1,
         1,
         Export},
        {"import",
         "FILE [--passphrase-file F]",
         "Add the nodes of the backup FILE that are not stored yet.",
         "A node whose server key is stored already is skipped; a name in use gets the\n"
         "next free \"name (2)\"; the selected node stays selected. Nothing is stored\n"
         "when anything fails.\n\n" +
             std::string(kPassphraseHelp),
         {"--passphrase-file"},
         {},
         1,
         1,
         Import},
    };
}

}  // namespace velmoraCli
