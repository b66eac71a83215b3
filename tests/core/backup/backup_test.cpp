/*
 * Tests export and import of node backups against a real store in a temporary data folder. A
 * typical test writes nodes straight into the store, exports them to a file, switches to an empty
 * store as if on another computer, and imports the file there. The backup file lies outside both
 * stores' data, so it survives the switch. The failure tests compare the node list before and
 * after, because an import must either apply as a whole or change nothing.
 */
#include "backup/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/store/storeFixture.h"
#include "nodeOps/nodeOps.h"
#include "store/serverDb.h"
#include "store/store.h"
#include "zum/zumSqlite3/rawDb.h"
#include "zumFile/zumFile.h"

namespace store {
// Readable failures: the fields, not the bytes. Static, so each test file may have its own.
[[maybe_unused]] static void PrintTo(const NodeModel& n, std::ostream* os) {
    *os << "{" << n.ManagerKey << " | " << n.NodeKey << " | " << n.NodeName << " | " << n.NodeIp
        << " | " << n.Public << n.Active << n.IsSelected << " | " << n.UpdateTime << " | "
        << n.CreateTime << "}";
}
}  // namespace store

namespace {

using store::NodeModel;

// Cheap enough for many tests; the product's cost is the default argument.
constexpr zumSealedFile::KdfParams kQuick{10, 8, 1};
// 27 characters, well above the minimum of 10 that export asks for.
const std::string kPassphrase = "a passphrase of some length";

// The connection key is derived from the server key, so a test can tell after an import whether a
// record still belongs to its server.
NodeModel Node(std::string key, std::string name, bool selected = false) {
    NodeModel n;
    n.ManagerKey = std::move(key);
    n.NodeKey = "connection-key-of-" + n.ManagerKey;
    n.NodeName = std::move(name);
    n.NodeIp = "192.0.2.1";
    n.IsSelected = selected;
    return n;
}

// Distinct for each i, since quotient and remainder by 250 together give i back: KeyOf(300) has
// the address 10.1.1.50. The remainder keeps the last part of the address below 250.
std::string KeyOf(int i) {
    return "vmnm://?ip=10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) +
           "&k=psk-" + std::to_string(i * 7919);
}

// Nodes that differ in every field, as the store lists them.
std::vector<NodeModel> ManyNodes(int n) {
    std::vector<NodeModel> nodes;
    for (int i = 0; i < n; ++i) {
        // Every third name, starting with 0, ends in an emoji, so both three-byte and four-byte
        // UTF-8 pass through the backup.
        NodeModel node = Node(KeyOf(i), "节点 " + std::to_string(i) + (i % 3 ? "" : " 🚀"));
        node.NodeKey = "vmkey-" + std::to_string(i * 31);
        node.NodeIp = "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250);
        node.Public = i % 2;
        node.Active = i % 3 == 1;
        // 1 + i % 9 stays within 1 to 9, so the month keeps its two digits.
        node.UpdateTime = "2021-0" + std::to_string(1 + i % 9) + "-01 10:00 (UTC+08:00)";
        node.CreateTime = "2020-03-14 18:05 (UTC+08:00)";
        // Exactly one node is selected when n is above 0: number 300 of 600.
        node.IsSelected = i == n / 2;
        nodes.push_back(node);
    }
    return nodes;
}

// Holds the path of the backup file and the steps the tests share. Store goes past the checks of
// the normal way to add a node, so a test can set up repeated names or two selections.
class BackupTest : public StoreTest {
  protected:
    // As the store writes them, in one statement a few hundred.
    static void Store(const std::vector<NodeModel>& nodes) {
        std::vector<zumSqlite3::KeyValuePair> pairs;
        for (const NodeModel& n : nodes)
            pairs.push_back({n.ManagerKey, zumJsonLib::MustMarshalToString(n)});
        // A key that exists already is overwritten, which the merge test relies on to rename a
        // node.
        store::ServerDb()->MustMulitSet(store::k1ServerRecord, std::move(pairs));
    }
    // Starts over with an empty store in another data folder.
    void MoveToAnotherComputer() {
        ::setenv("XDG_DATA_HOME", (dir / "other").c_str(), 1);
        // The variable has to change first, so that the store is next opened in the new folder.
        store::ResetServerDbForTest();
    }
    // Only export is given the cheap cost. ImportNodes gets no such argument, so it has to open a
    // file made with kQuick without being told.
    backup::ExportResult Export(const std::string& passphrase = kPassphrase) {
        return backup::ExportNodes(file, passphrase, kQuick);
    }
    // dir belongs to the base class, which is constructed before this member is set.
    std::string file = dir / "nodes.vmbackup";
};

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. If
// stat fails, the test is marked failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

TEST_F(BackupTest, ManyNodesComeBackWithEveryFieldIntoAnEmptyStore) {
    const std::vector<NodeModel> nodes = ManyNodes(600);  // more than one bulk statement
    Store(nodes);
    // The reference is what the store lists, not nodes, so the test does not depend on the listing
    // order being the order of creation.
    const std::vector<NodeModel> listed = nodeOps::GetNodeList();
    ASSERT_EQ(listed.size(), nodes.size());

    backup::ExportResult exported = Export();
    EXPECT_EQ(exported.Msg, "");
    EXPECT_EQ(exported.Exported, 600);

    MoveToAnotherComputer();
    // Proves that the switch worked; without it, nodes left over from the first store could pass
    // for imported ones.
    ASSERT_TRUE(nodeOps::GetNodeList().empty());
    backup::ImportResult imported = backup::ImportNodes(file, kPassphrase);
    EXPECT_EQ(imported.Msg, "");
    EXPECT_EQ(imported.Added, 600);
    EXPECT_EQ(imported.Skipped, 0);
    EXPECT_EQ(nodeOps::GetNodeList(), listed);
    ASSERT_TRUE(nodeOps::GetSelectedNode());
    // ManyNodes(600) selects number 600 / 2.
    EXPECT_EQ(nodeOps::GetSelectedNode()->ManagerKey, KeyOf(300));

    // A second import of the same backup adds nothing.
    imported = backup::ImportNodes(file, kPassphrase);
    EXPECT_EQ(imported.Msg, "");
    EXPECT_EQ(imported.Added, 0);
    // Nodes are matched by server key, and by now each of the 600 keys is stored.
    EXPECT_EQ(imported.Skipped, 600);
}

TEST_F(BackupTest, TheFileIsTheOwnersOnlyAndShowsNothingOfANode) {
    const std::vector<NodeModel> nodes = ManyNodes(20);
    Store(nodes);
    // The old file was not created by export, so its permissions must not carry over to the
    // backup.
    zumFile::MustWriteFile(file, "an older file that is replaced");
    // With an empty mask no permission bit is removed for the exporter, so 0600 has to come from
    // its own code. The mask belongs to the whole process and is put back before the ASSERT, which
    // could leave the test early.
    const mode_t oldMask = ::umask(0);
    backup::ExportResult exported = Export();
    ::umask(oldMask);
    ASSERT_EQ(exported.Msg, "");

    EXPECT_EQ(ModeOf(file), 0600u);
    const std::string bytes = zumFile::MustReadFile(file);
    EXPECT_TRUE(bytes.starts_with("VMNMBKUP"));
    // Searches the raw bytes for each value as it was stored. The values are not empty, as an
    // empty one would be found at position 0.
    for (const NodeModel& n : nodes) {
        for (const std::string& secret : {n.ManagerKey, n.NodeKey, n.NodeName, n.NodeIp})
            EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
    }
    // Fragments shared by many values, and a JSON field name, would show content that was stored
    // only in part or split up.
    for (std::string_view piece : {"vmnm", "psk-", "vmkey", "10.1.", "ManagerKey", "节点"})
        EXPECT_EQ(bytes.find(piece), std::string::npos) << piece;
}

TEST_F(BackupTest, MergesIntoAStoreThatSharesSomeNodesAndNames) {
    Store({Node(KeyOf(1), "Home"), Node(KeyOf(2), "Office", true)});
    const std::vector<NodeModel> backedUp = {
        Node(KeyOf(1), "Home renamed elsewhere"),  // same server: skipped
        Node(KeyOf(3), "Home", true),              // name taken; selection taken
        Node(KeyOf(4), "Office"),                  // name taken
        Node(KeyOf(5), "Lab"),
    };
    // Adds to the two nodes above and renames the first, so the backup holds five nodes, two of
    // them selected and two called Office.
    Store(backedUp);
    ASSERT_EQ(Export().Msg, "");
    MoveToAnotherComputer();
    // The receiving store has its own Home (2), so the incoming Home has to move on to Home (3).
    Store({Node(KeyOf(1), "Home"), Node(KeyOf(2), "Office", true), Node(KeyOf(6), "Home (2)")});

    backup::ImportResult imported = backup::ImportNodes(file, kPassphrase);
    EXPECT_EQ(imported.Msg, "");
    EXPECT_EQ(imported.Added, 3);
    EXPECT_EQ(imported.Skipped, 2);  // KeyOf(1) and KeyOf(2), stored already

    std::map<std::string, std::string> names;
    // Keyed by server key, so the order of the list does not matter.
    for (const NodeModel& n : nodeOps::GetNodeList())
        names[n.ManagerKey] = n.NodeName;
    EXPECT_EQ(names, (std::map<std::string, std::string>{{KeyOf(1), "Home"},
                                                         {KeyOf(2), "Office"},
                                                         {KeyOf(3), "Home (3)"},
                                                         {KeyOf(4), "Office (2)"},
                                                         {KeyOf(5), "Lab"},
                                                         {KeyOf(6), "Home (2)"}}));
    // The local selection wins, although the backup marks KeyOf(3) as selected too.
    EXPECT_EQ(nodeOps::GetSelectedNode()->ManagerKey, KeyOf(2));
    int selected = 0;
    for (const NodeModel& n : nodeOps::GetNodeList())
        selected += n.IsSelected;
    EXPECT_EQ(selected, 1);
    // Renaming on import changes the name only; the rest of the record stays with its server.
    EXPECT_EQ(store::SdbGetNodeByKey(KeyOf(3)).Node.NodeKey, "connection-key-of-" + KeyOf(3));
}

// Each row spoils one thing about an otherwise good import and expects the exact message. The
// store starts with one node, so that an emptied store would be noticed as well as an added node.
TEST_F(BackupTest, EveryBadInputGivesItsOneLineAndChangesNothing) {
    Store(ManyNodes(5));
    ASSERT_EQ(Export().Msg, "");
    // Kept in memory, as the rows below write changed copies of it to another file.
    const std::string good = zumFile::MustReadFile(file);
    MoveToAnotherComputer();
    Store({Node(KeyOf(100), "Stays", true)});
    const std::vector<NodeModel> before = nodeOps::GetNodeList();

    std::string flipped = good;
    // Flips one bit near the end and leaves the length as it is, so the file must be reported as
    // damaged, not as incomplete.
    flipped[good.size() - 30] ^= 0x20;
    std::string newer = good;
    // Index 8 is the first byte after the eight-character marker VMNMBKUP. The message repeats the
    // value as the format number.
    newer[8] = 2;
    const std::string huge = dir / "huge";
    {
        // The file starts with the right marker, so it is refused for its size and not as a
        // foreign file. The block closes the stream, and so writes the marker out, before truncate
        // extends the file.
        std::ofstream out(huge);
        out << "VMNMBKUP";
    }
    // One byte above the limit, the smallest size that has to be refused.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(backup::kMaxBackupBytes) + 1), 0);  // sparse
    const std::string folder = dir / "a folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);

    const struct {
        const char* what;
        std::string bytes;  // written to the file unless path is set
        std::string path;
        std::string passphrase;
        std::string msg;
    } cases[] = {
        {"wrong passphrase", good, "", "a passphrase of some lengtH", "Wrong passphrase."},
        {"truncated", good.substr(0, good.size() - 1), "", kPassphrase,
         "The backup file is incomplete: it ends too early."},
        {"cut in the header", good.substr(0, 40), "", kPassphrase,
         "The backup file is incomplete: it ends too early."},
        {"a flipped byte", flipped, "", kPassphrase, "The backup file is damaged."},
        {"unknown version", newer, "", kPassphrase,
         "This backup was made by a newer version of Velmora (format 2); update Velmora to "
         "import it."},
        {"not ours", "SQLite format 3\0 and so on", "", kPassphrase,
         "This is not a Velmora node backup file."},
        {"empty", "", "", kPassphrase, "The backup file is empty."},
        {"huge", "", huge, kPassphrase,
         "The file is too large to be a node backup (more than 64 MiB)."},
        {"missing", "", dir / "missing", kPassphrase,
         "The backup file could not be read: " + dir / "missing" + ": No such file or directory"},
        {"a folder", "", folder, kPassphrase,
         "The backup file could not be read: " + folder + " is not a regular file."},
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        // An empty path means that the row brings its own bytes. The row called "empty" has
        // neither and so gets a file of zero length.
        if (path.empty()) {
            path = dir / "bad";
            zumFile::MustWriteFile(path, c.bytes);
        }
        backup::ImportResult got = backup::ImportNodes(path, c.passphrase);
        EXPECT_EQ(got.Msg, c.msg) << c.what;
        // The message has to fit on one line, even where it includes a path or a system error.
        EXPECT_EQ(got.Msg.find('\n'), std::string::npos) << c.what;
        EXPECT_EQ(got.Added, 0) << c.what;
        EXPECT_EQ(got.Skipped, 0) << c.what;
        EXPECT_EQ(nodeOps::GetNodeList(), before) << c.what;
    }
}

TEST_F(BackupTest, AStoreFailureHalfWayThroughLeavesTheStoreAsItWas) {
    const std::vector<NodeModel> nodes = ManyNodes(1200);  // three bulk statements on import
    Store(nodes);
    ASSERT_EQ(Export().Msg, "");
    MoveToAnotherComputer();
    // Number 5000 is outside the 1200 imported nodes, so this node is neither skipped nor
    // overwritten.
    Store({Node(KeyOf(5000), "Stays", true)});
    const std::vector<NodeModel> before = nodeOps::GetNodeList();
    // The engine refuses the last record of the last statement, after the first two ran.
    std::string last;
    for (const NodeModel& n : nodes)
        last = std::max(last, n.ManagerKey);
    {
        // A trigger is part of the database file's schema, so it also fires for the import's own
        // connection. The key is cast because SQLite never treats a text value as equal to a blob.
        RawDb raw(store::MustGetServerDbPath());
        raw.Exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON zum_6b315365727665725265636f7264 "
            "WHEN NEW.k = CAST('" +
            KeyOf(999) +
            "' AS BLOB) "
            "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
    }

    backup::ImportResult got = backup::ImportNodes(file, kPassphrase);
    EXPECT_TRUE(got.Msg.starts_with("The nodes could not be stored, nothing was imported: "))
        << got.Msg;
    // The engine's own text has to reach the user behind the general sentence.
    EXPECT_NE(got.Msg.find("refused for the test"), std::string::npos) << got.Msg;
    EXPECT_EQ(got.Added, 0);
    // Records inserted before the refusal must be undone as well, which needs one transaction
    // around all the bulk statements.
    EXPECT_EQ(nodeOps::GetNodeList(), before);
}

TEST_F(BackupTest, ExportRefusesAShortPassphraseAnEmptyStoreAndAFolderThatIsNotThere) {
    // The passphrase is long enough here, so the refusal can only come from the empty store.
    EXPECT_EQ(Export().Msg, "There are no nodes to export.");
    Store(ManyNodes(2));
    // Characters, not bytes: nine accented letters are eighteen bytes.
    for (const std::string& shortOne : {std::string("123456789"), std::string("ééééééééé")}) {
        backup::ExportResult got = Export(shortOne);
        EXPECT_EQ(got.Msg, "The passphrase needs at least 10 characters.") << shortOne;
        EXPECT_EQ(got.Exported, 0);
    }
    // Checked before the first export that succeeds: refused ones must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
    // Ten characters in twenty bytes: exactly the minimum is accepted.
    EXPECT_EQ(Export("éééééééééé").Msg, "");

    // Export does not create missing folders; it reports the failed create and counts no node as
    // exported.
    backup::ExportResult nowhere = backup::ExportNodes(dir / "no folder/x", kPassphrase, kQuick);
    EXPECT_TRUE(nowhere.Msg.starts_with("The backup could not be written: create ")) << nowhere.Msg;
    EXPECT_EQ(nowhere.Exported, 0);
}

// The last string has 2 + 3 + 4 = 9 bytes in UTF-8 and counts as 3.
TEST(BackupPassphrase, CountsCharactersNotBytes) {
    EXPECT_EQ(backup::CharacterCount(""), 0u);
    EXPECT_EQ(backup::CharacterCount("abc"), 3u);
    EXPECT_EQ(backup::CharacterCount("é节🚀"), 3u);
}
