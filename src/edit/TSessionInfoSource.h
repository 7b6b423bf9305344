// What the document-info panel shows of a session. The view layer's tables derive from
// TSessionInfoSource and install a maker for each content level they cover, so a session
// builds the table that fits its document without knowing the table classes.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

class TEditManagerSession;

class TSessionInfoSource {
public:
    virtual ~TSessionInfoSource() = default;
};

// Content levels of a session's subfile.
enum TContentLevel : int { clModel = 0, clPart = 1, clPathPart = 2, clSpringPart = 3, clUnknown = 4 };

using TInfoSourceMaker = std::function<std::unique_ptr<TSessionInfoSource>(TEditManagerSession&)>;
// An empty maker removes the level's one; levels outside 0..3 are ignored.
void setInfoSourceMaker(int contentLevel, TInfoSourceMaker maker);
