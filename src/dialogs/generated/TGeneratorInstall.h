// The content generators of flexible parts in the start-up: installed in the renderer's slot,
// so the document's factory and the workers' mesh preparation are there before the library
// manager and gone after it (generated/path/TGeneratorStartup.h installs them at once).
#pragma once

class TAppLifecycle;

void installGenerators(TAppLifecycle& life);
