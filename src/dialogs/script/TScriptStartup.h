// Scripting at start-up and shutdown: the script manager in its place of the creation order,
// its "main.cfg" group, its notifications once every manager exists, the console window, and
// at shutdown the console closed and the scripts stopped.
#pragma once

#include <functional>

class TAppLifecycle;
class TLDFileWatcher;

void installScripting(TAppLifecycle& life, std::function<TLDFileWatcher*()> watcher);
