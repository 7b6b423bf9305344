// The undo check of the edit sessions (checked builds only, see TEditManagerSession): a line
// written directly inside an open change group that no item of the committed group targets logs
// "Should not happen". Off until every edit passes it; tests of the check turn it on.
#pragma once

void setUndoCheck(bool on);
bool undoCheck();
