velmora_fuzz(fuzz_rspReader SOURCES fuzz_rspReader.cpp DEPS velmoraCore)
