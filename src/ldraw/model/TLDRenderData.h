// The render data an upper layer builds for a subfile (its render mesh and what goes with
// it). The subfile owns it and knows nothing of it but how to delete it.
#pragma once

class TSnapInfoList;

class TLDRenderData {
public:
    virtual ~TLDRenderData() = default;
    // The snap points collected with the render data; null when the content has none.
    virtual const TSnapInfoList* snapInfoList() const { return nullptr; }
    // Lets go of what the GL side made of it (buffer objects); the data itself stays, so it is
    // uploaded again when next drawn. Any thread: names go to the GL side's orphan queue.
    virtual void releaseGL() {}
};
