/*
 * Builds the manual page as one roff string from the same Command records that drive parsing and
 * --help. Text from the records passes through Roff exactly once, while the fixed parts already
 * carry their own escapes and are written directly. Escaping either of them again would show the
 * backslashes to the reader.
 */
#include "manPage.h"

#include <sstream>

namespace velmoraCli {
namespace {

// Roff reads a backslash as an escape and a line that starts with "." or "'"
// as a request; "-" is written "\-" so that options stay plain hyphens.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            // The line start is recognised from the output so far. The zero-width "\&" goes in
            // front: ".x" becomes "\&.x", while the dot in "a.x" stays as it is.
            if ((c == '.' || c == '\'') && (out.empty() || out.back() == '\n')) out += "\\&";
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ManPage(const std::vector<Command>& commands, const std::string& version) {
    std::ostringstream page;
    page << ".TH VELMORA 1 \"\" \"velmora " << Roff(version) << "\" \"User Commands\"\n"
         << ".SH NAME\nvelmora \\- command-line client of Velmora Node Manager\n"
         << ".SH SYNOPSIS\n.B velmora\n.I COMMAND\n.RI [ ARGS ]\n"
         << ".br\n.B velmora\n.I COMMAND\n.B \\-\\-help\n"
         << ".br\n.B velmora \\-\\-version\n"
         << ".SH DESCRIPTION\n"
         << Roff(kDescription) << "\n.PP\n"
         << "It uses the node database of the window program, so the two see the same "
            "nodes.\n"
         << ".SH COMMANDS\n";
    for (const Command& c : commands) {
        page << ".TP\n.B velmora " << Roff(c.Name) << (c.Usage.empty() ? "" : " ") << Roff(c.Usage)
             << "\n"
             << Roff(c.Summary) << "\n";
        // .nf turns off line filling, so the option columns aligned with spaces in the help keep
        // their line breaks; .RS indents them below the command.
        if (!c.Help.empty()) page << ".RS\n.nf\n" << Roff(c.Help) << "\n.fi\n.RE\n";
    }
    page << ".SH EXIT STATUS\n" << Roff(kExitStatus) << "\n";
    page << ".SH FILES\n.TP\n.I $XDG_DATA_HOME/VelmoraServer/DB/vm.db\n"
         << "The node database, shared with the window program "
            "(\\fI~/.local/share/VelmoraServer/DB/vm.db\\fR when XDG_DATA_HOME is not set).\n";
    return page.str();
}

}  // namespace velmoraCli
