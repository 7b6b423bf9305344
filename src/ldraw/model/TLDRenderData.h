// The render data an upper layer builds for a subfile (its render mesh and what goes with
// it). The subfile owns it and knows nothing of it but how to delete it.
#pragma once

class TLDRenderData {
public:
    virtual ~TLDRenderData() = default;
};
