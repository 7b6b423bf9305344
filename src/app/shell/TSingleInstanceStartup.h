// The single-instance check in the start-up: before the log opens the names go to a running
// instance when there is one; once the log is open the hand-over's notes are written and the
// requests of later starts reach the target. Released first at shutdown.
#pragma once

#include <memory>

class TAppLifecycle;
class TIpcRequestTarget;
class TSingleInstance;

void installSingleInstance(TAppLifecycle& life, std::unique_ptr<TSingleInstance>& instance, TIpcRequestTarget& target);
