velmora_fuzz(fuzz_jsonReader SOURCES fuzz_jsonReader.cpp DEPS zumJsonLib)
