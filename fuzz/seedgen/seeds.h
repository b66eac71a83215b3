// The seed families, one per kind of outside input; each writes the seeds of
// the fuzz targets that read that input. Every one throws zumErr::Error (or
// the error of the project code it drives) when a sample cannot be made.
#pragma once

#include "seedWriter.h"

namespace fuzzSeeds {

// Calls every API of the watchdog simulator over loopback, well-behaved and
// misbehaving, and keeps what came back: answer streams (rpcResponse), answer
// envelopes and bodies (watchdogAnswer), and the JSON answer bodies
// (jsonReader).
void WriteWatchdogSeeds(SeedWriter& out);
// Server key texts and the website's addresses (queryOnlyUrl), and the JSON
// records the core stores and reads from the website (jsonReader).
void WriteTextSeeds(SeedWriter& out);
// Bridge blocks as the record packing writes them (rspReader).
void WriteRecordSeeds(SeedWriter& out);
// A signed update archive and archives with special and damaged entries (zip).
void WriteZipSeeds(SeedWriter& out);

}  // namespace fuzzSeeds
