// libzip is opened by the first archive unpacked, not at load: this program does not link it, so
// it is mapped only once unpacking opened it.
#include <gtest/gtest.h>

#include "support/MappedFiles.h"
#include "zumErr/zumErr.h"
#include "zumZip/zumZip.h"

TEST(ZipLibrary, OpenedByTheFirstArchiveUnpacked) {
    EXPECT_FALSE(IsMapped("libzip.so"));
    EXPECT_FALSE(IsMapped("libbz2.so"));
    // Refused before anything is read: nothing opened.
    EXPECT_THROW(zumZip::MustZipUnarchiveToFileList(""), zumErr::Error);
    EXPECT_FALSE(IsMapped("libzip.so"));

    try {
        zumZip::MustZipUnarchiveToFileList("not a zip archive");
        ADD_FAILURE() << "unpacked bytes that are no archive";
    } catch (const zumErr::Error& e) {
        EXPECT_EQ(e.Text(), "[MustZipUnarchiveToFileList] open: Not a zip archive");
    }
    EXPECT_TRUE(IsMapped("libzip.so"));
}
