velmora_fuzz(fuzz_zip SOURCES fuzz_zip.cpp DEPS zumZip)
