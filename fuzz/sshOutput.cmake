velmora_fuzz(fuzz_sshOutput SOURCES fuzz_sshOutput.cpp DEPS velmoraCore)
